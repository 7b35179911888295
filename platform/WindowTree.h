#pragma once
// The few window operations that re-texting a dialog needs, so the logic can run on a fake
// window tree. Handles are opaque; 0 means "no window". Texts are only ever written: reading
// one back through the ANSI code page could already have lost what that code page cannot hold.

#include <cstdint>
#include <string>

namespace kestrove::platform {

using WindowRef = std::uintptr_t;

class WindowTree {
  public:
    virtual ~WindowTree() = default;
    virtual bool IsWindow(WindowRef window) = 0;
    virtual void SetText(WindowRef window, const std::string& text) = 0;
    virtual WindowRef FirstChild(WindowRef window) = 0;
    virtual WindowRef NextSibling(WindowRef window) = 0;
    virtual std::int32_t ControlId(WindowRef window) = 0;
    // The window class name as GetClassNameA reads it into a buffer of `capacity` bytes.
    virtual std::string ClassName(WindowRef window, std::size_t capacity) = 0;
};

}  // namespace kestrove::platform
