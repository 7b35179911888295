#pragma once
// kestrove-check's console for the native tests: standard output as a redirected Windows
// program writes it, in one string, with Latin-1 standing in for the ANSI code page.

#include <string>
#include <string_view>
#include <vector>

#include "console/CheckCommand.h"

namespace kestrove::testing {

struct RecordingConsole : console::Console {
    std::string out;
    std::vector<std::string> errors;
    void Out(std::string_view bytes) override { out += bytes; }
    // UTF-8 to Latin-1, '?' for a character beyond it, as the ANSI code page takes what it can.
    void OutUtf8(std::string_view utf8) override {
        for (std::size_t i = 0; i < utf8.size();) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (length == 1) {
                out += utf8[i];
            } else if (length == 2 && lead < 0xC4 && i + 1 < utf8.size()) {
                out += static_cast<char>(((lead & 0x03) << 6) | (utf8[i + 1] & 0x3F));
            } else {
                out += '?';
            }
            i += length;
        }
    }
    void OutJson(std::string_view utf8) override { out += utf8; }
    void Error(std::string_view line) override { errors.emplace_back(line); }
    // Latin-1 to UTF-8: enough to see that every path goes through the conversion.
    std::string Utf8FromAnsi(std::string_view ansi) override {
        std::string utf8;
        for (const char c : ansi) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                utf8 += c;
            } else {
                utf8 += static_cast<char>(0xC0 | (byte >> 6));
                utf8 += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
        return utf8;
    }
};

}  // namespace kestrove::testing
