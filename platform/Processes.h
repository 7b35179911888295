#pragma once
// The process list and starting a program.

#include <string>
#include <vector>

namespace kestrove::platform {

class Processes {
  public:
    virtual ~Processes() = default;
    // The executable file names (no folder) of every process, from a Toolhelp snapshot.
    // False when the snapshot cannot be taken.
    virtual bool ListExecutableNames(std::vector<std::string>& names) = 0;
    // Starts exactly the program at `path`, shown normally, without waiting for it. The path
    // is never split at blanks, so "C:\Program Files\x.exe" cannot start "C:\Program.exe".
    virtual bool Start(const std::string& path) = 0;
};

}  // namespace kestrove::platform
