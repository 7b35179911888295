#pragma once
// What a label's click opens goes through here, so that tests can see the link and the verb
// without a browser or a mail program starting.

#include <string>

namespace kestrove::controls {

class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    // Opens `target` with `verb` ("open"), or with the target's default action when `verb`
    // is null. Whether it worked is not reported: a label has nowhere to say so.
    virtual void Open(const std::string& target, const char* verb) = 0;
};

// Hands the target to the shell (ShellExecuteA, shown normally).
class ShellLinkOpener final : public LinkOpener {
  public:
    void Open(const std::string& target, const char* verb) override;
};

}  // namespace kestrove::controls
