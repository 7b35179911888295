#pragma once
// The real window tree behind platform::WindowTree.

#include "platform/WindowTree.h"

namespace kestrove::platform {

class Win32WindowTree final : public WindowTree {
  public:
    bool IsWindow(WindowRef window) override;
    // Image statics (bitmap, icon, metafile) interpret a new text as an image name; setting
    // the text they already have would only risk losing the picture, so that is skipped.
    void SetText(WindowRef window, const std::string& text) override;
    WindowRef FirstChild(WindowRef window) override;
    WindowRef NextSibling(WindowRef window) override;
    std::int32_t ControlId(WindowRef window) override;
    std::string ClassName(WindowRef window, std::size_t capacity) override;
};

}  // namespace kestrove::platform
