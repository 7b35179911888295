#pragma once
// Text that must not outlive its use: a PIN. Its bytes are overwritten with zeros when it is
// wiped or destroyed, in a way the compiler may not drop. It is never copied implicitly, and
// it keeps its room fixed so that growing it never leaves an old copy behind in freed memory.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrove::common {

// Overwrites `size` bytes at `data` with zeros; the writes are not optimised away.
void WipeBytes(void* data, std::size_t size);

class Secret {
  public:
    // Room for the longest secret the tool takes; a longer one is cut there.
    static constexpr std::size_t kCapacity = 64;

    Secret() { text.reserve(kCapacity); }
    explicit Secret(std::string_view value) : Secret() { Assign(value); }
    ~Secret() { Wipe(); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    void Assign(std::string_view value);
    void Wipe();

    const std::string& Text() const { return text; }
    const char* CStr() const { return text.c_str(); }
    std::size_t Size() const { return text.size(); }
    bool Empty() const { return text.empty(); }

  private:
    std::string text;
};

}  // namespace kestrove::common
