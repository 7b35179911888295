#pragma once
// Recording stand-ins for the views the logic reports to: the log pane and progress bar of
// the check and the repair, and the user interface of start-up. Shared by the native tests
// and the in-process Win32 tests.

#include <cstdint>
#include <string>
#include <vector>

#include "app/ToolApp.h"
#include "runtime/LogView.h"

namespace kestrove::fakes {

struct RecordingLog : runtime::LogView {
    std::string text;
    std::vector<int> progress;
    void AppendLog(std::string t) override { text += t; }
    void ClearLog() override { text.clear(); }
    void SetProgress(int p) override { progress.push_back(p); }
};

class RecordingShell : public app::StartupShell {
  public:
    std::vector<std::string> errors;
    int dialogs = 0;
    std::uint32_t dialogMessage = 0;
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void RunMainDialog(std::uint32_t activationMessage) override {
        ++dialogs;
        dialogMessage = activationMessage;
    }
};

}  // namespace kestrove::fakes
