#pragma once
// Where the status check and the repair report: the log pane and the progress bar.

#include <string>

namespace kestrove::runtime {

class LogView {
  public:
    virtual ~LogView() = default;
    // Adds `text` at the very end of the log, nothing more.
    virtual void AppendLog(std::string text) = 0;
    virtual void ClearLog() = 0;
    // Position 0 to 100.
    virtual void SetProgress(int position) = 0;
};

}  // namespace kestrove::runtime
