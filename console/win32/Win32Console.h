#pragma once
// Standard output and error of a Windows console program.

#include "console/CheckCommand.h"

namespace kestrove::console {

class Win32Console final : public Console {
  public:
    // Redirected output gets the bytes as they are, in the ANSI code page, so that a file or
    // a pipe holds exactly what the log pane holds. A console window gets them through the
    // wide-character call, so that they show right whatever its own code page is.
    void Out(std::string_view bytes) override;
    void Error(std::string_view line) override;
    std::string Utf8FromAnsi(std::string_view ansi) override;
};

}  // namespace kestrove::console
