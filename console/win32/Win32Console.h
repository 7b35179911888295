#pragma once
// Standard output and error of a Windows console program.

#include "console/CheckCommand.h"

namespace kestrove::console {

class Win32Console final : public Console {
  public:
    // Redirected output gets the report's bytes in the ANSI code page, so that a file or a
    // pipe holds exactly what the log pane holds: the catalogue's texts as they are, UTF-8
    // text (a certificate's names) converted, '?' for a character the code page cannot hold.
    // The JSON goes out as the UTF-8 it is. A console window gets all of them through the
    // wide-character call, so that they show right whatever its own code page is.
    void Out(std::string_view ansi) override;
    void OutUtf8(std::string_view utf8) override;
    void OutJson(std::string_view utf8) override;
    void Error(std::string_view line) override;
    std::string Utf8FromAnsi(std::string_view ansi) override;
};

}  // namespace kestrove::console
