/*
 * An in-memory window tree for tests that answers the platform::WindowTree calls from two maps:
 * one holds each window's id, class, text and children, and the other holds each window's parent.
 * Add gives out handles counting up from 0x100 and appends each new window to its parent's child
 * list. FirstChild and NextSibling walk those lists in the order the windows were added. SetText
 * records every call in textsSet.
 */
#include "tests/fakes/FakeWindowTree.h"

#include <algorithm>

namespace kestrove::fakes {

namespace {
// GetClassNameA copies at most capacity - 1 bytes.
std::string Bounded(const std::string& text, std::size_t capacity) {
    // A capacity of zero gives an empty string, because capacity - 1 would wrap around to the
    // largest size_t.
    if (capacity == 0) return {};
    return text.substr(0, capacity - 1);
}
}  // namespace

platform::WindowRef FakeWindowTree::Add(platform::WindowRef parent, std::int32_t id,
                                        const std::string& className, const std::string& text) {
    // Handles start at 0x100 and only grow, so no window ever gets 0, the value that means "none"
    // here.
    const platform::WindowRef window = next++;
    windows[window] = Window{id, className, text, {}};
    parents[window] = parent;
    // The parent must already have been added, because at() throws for an unknown handle.
    if (parent != 0) windows.at(parent).children.push_back(window);
    return window;
}

bool FakeWindowTree::IsWindow(platform::WindowRef window) { return windows.count(window) != 0; }

void FakeWindowTree::SetText(platform::WindowRef window, const std::string& text) {
    windows.at(window).text = text;
    // Every call is appended, including repeats on one window and texts equal to the old one.
    textsSet.push_back(window);
}

platform::WindowRef FakeWindowTree::FirstChild(platform::WindowRef window) {
    const auto& children = windows.at(window).children;
    return children.empty() ? 0 : children.front();
}

platform::WindowRef FakeWindowTree::NextSibling(platform::WindowRef window) {
    const platform::WindowRef parent = parents.at(window);
    // A top-level window is in no child list, so it has no next sibling.
    if (parent == 0) return 0;
    const auto& siblings = windows.at(parent).children;
    auto it = std::find(siblings.begin(), siblings.end(), window);
    // With children {a, b}, NextSibling(a) gives b, and NextSibling(b) gives 0 because the step
    // past b reaches the end.
    return (it == siblings.end() || ++it == siblings.end()) ? 0 : *it;
}

std::int32_t FakeWindowTree::ControlId(platform::WindowRef window) { return windows.at(window).id; }

std::string FakeWindowTree::ClassName(platform::WindowRef window, std::size_t capacity) {
    return Bounded(windows.at(window).className, capacity);
}

}  // namespace kestrove::fakes
