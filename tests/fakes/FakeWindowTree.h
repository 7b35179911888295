#pragma once
// A small in-memory window tree: windows with an id, a class, a text and children, plus a
// log of every text set, so tests can see exactly which windows were re-texted.

#include <map>
#include <string>
#include <vector>

#include "platform/WindowTree.h"

namespace kestrove::fakes {

class FakeWindowTree : public platform::WindowTree {
  public:
    struct Window {
        std::int32_t id = 0;
        std::string className;
        std::string text;
        std::vector<platform::WindowRef> children;
    };

    // Adds a window (parent 0 for a top-level one) and returns its handle.
    platform::WindowRef Add(platform::WindowRef parent, std::int32_t id,
                            const std::string& className, const std::string& text);
    void Destroy(platform::WindowRef window) { windows.erase(window); }
    const Window& At(platform::WindowRef window) const { return windows.at(window); }

    std::vector<platform::WindowRef> textsSet;

    bool IsWindow(platform::WindowRef window) override;
    void SetText(platform::WindowRef window, const std::string& text) override;
    platform::WindowRef FirstChild(platform::WindowRef window) override;
    platform::WindowRef NextSibling(platform::WindowRef window) override;
    std::int32_t ControlId(platform::WindowRef window) override;
    std::string ClassName(platform::WindowRef window, std::size_t capacity) override;

  private:
    std::map<platform::WindowRef, Window> windows;
    std::map<platform::WindowRef, platform::WindowRef> parents;
    platform::WindowRef next = 0x100;
};

}  // namespace kestrove::fakes
