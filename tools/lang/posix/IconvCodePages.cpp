// Windows code pages through glibc's iconv, for the checker built on Linux. glibc's CP<n>
// tables follow Windows' own closely; where they part (the five bytes CP1252 leaves undefined,
// which Windows maps to control characters) the Linux build is the stricter one.

#include <errno.h>
#include <iconv.h>

#include <string>

#include "tools/lang/LanguageFileReview.h"

namespace kestrove::lang {

namespace {

class IconvCodePage final : public CodePage {
  public:
    explicit IconvCodePage(iconv_t converter) : converter(converter) {}
    ~IconvCodePage() override { iconv_close(converter); }
    IconvCodePage(const IconvCodePage&) = delete;
    IconvCodePage& operator=(const IconvCodePage&) = delete;

    std::optional<std::size_t> FirstInvalidByte(std::string_view bytes) override {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a fresh start for each text
        char* in = const_cast<char*>(bytes.data());
        std::size_t left = bytes.size();
        char buffer[512];
        while (left > 0) {
            char* out = buffer;
            std::size_t room = sizeof(buffer);
            if (iconv(converter, &in, &left, &out, &room) != static_cast<std::size_t>(-1)) break;
            // A full buffer only means more to come; anything else stops at the bad byte.
            if (errno != E2BIG) return static_cast<std::size_t>(in - bytes.data());
        }
        return std::nullopt;
    }

  private:
    iconv_t converter;
};

}  // namespace

std::unique_ptr<CodePage> OpenSystemCodePage(std::int32_t id) {
    if (id <= 0) return nullptr;
    const std::string name = id == 65001 ? "UTF-8" : "CP" + std::to_string(id);
    const iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::make_unique<IconvCodePage>(converter);
}

}  // namespace kestrove::lang
