// Windows code pages as the system decodes them, for the checker built for Windows.

#include <windows.h>

#include <climits>

#include "tools/lang/LanguageFileReview.h"

namespace kestrove::lang {

namespace {

class Win32CodePage final : public CodePage {
  public:
    Win32CodePage(UINT id, UINT longest) : id(id), longest(longest) {}

    std::optional<std::size_t> FirstInvalidByte(std::string_view bytes) override {
        if (Decodes(bytes)) return std::nullopt;
        // The system tells only that something is wrong; walk the characters to find where.
        // A character is the shortest run of bytes that decodes on its own.
        for (std::size_t at = 0; at < bytes.size();) {
            std::size_t size = 1;
            while (size <= longest && at + size <= bytes.size() &&
                   !Decodes(bytes.substr(at, size))) {
                ++size;
            }
            if (size > longest || at + size > bytes.size()) return at;
            at += size;
        }
        return std::nullopt;
    }

  private:
    bool Decodes(std::string_view bytes) const {
        if (bytes.empty()) return true;
        if (bytes.size() > INT_MAX) return false;
        return MultiByteToWideChar(id, MB_ERR_INVALID_CHARS, bytes.data(),
                                   static_cast<int>(bytes.size()), nullptr, 0) > 0;
    }

    UINT id;
    UINT longest;  // bytes in the longest character
};

}  // namespace

std::unique_ptr<CodePage> OpenSystemCodePage(std::int32_t id) {
    if (id <= 0 || !IsValidCodePage(static_cast<UINT>(id))) return nullptr;
    CPINFO info{};
    if (!GetCPInfo(static_cast<UINT>(id), &info) || info.MaxCharSize == 0) return nullptr;
    // A code page that takes no MB_ERR_INVALID_CHARS (the ISO 2022 family) cannot be checked.
    if (MultiByteToWideChar(static_cast<UINT>(id), MB_ERR_INVALID_CHARS, "a", 1, nullptr, 0) == 0)
        return nullptr;
    return std::make_unique<Win32CodePage>(static_cast<UINT>(id), info.MaxCharSize);
}

}  // namespace kestrove::lang
