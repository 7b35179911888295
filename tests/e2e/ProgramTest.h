#pragma once
// The fixture every GUI scenario starts from: the program installed in the scenario's own
// prefix, and a way to start it and wait for its main dialog.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "res/resource.h"
#include "tests/e2e/GuiDriver.h"

namespace kestrove::e2e {

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = InstallProgram();
        ASSERT_FALSE(path.empty()) << "KESTROVE_EXE must name the program under test";
    }
    // Waits for the started tool's main dialog; nullptr (and a failure) if none appears.
    HWND Start(Program& program) {
        EXPECT_TRUE(program.Started());
        HWND dialog = program.WaitForDialog(20000);
        EXPECT_NE(dialog, nullptr) << "the main dialog did not appear";
        return dialog;
    }
    std::string path;
};

// What a person reads on the main dialog: its caption, then Exit, Repair and Initialize.
struct MainTexts {
    std::string caption, exit, repair, initialize;
    bool operator==(const MainTexts&) const = default;
    friend void PrintTo(const MainTexts& t, std::ostream* os) {
        *os << "{\"" << t.caption << "\", \"" << t.exit << "\", \"" << t.repair << "\", \""
            << t.initialize << "\"}";
    }
};
inline MainTexts MainTextsOf(HWND dialog) {
    return {Text(dialog), Text(GetDlgItem(dialog, IDC_EXIT)), Text(GetDlgItem(dialog, IDC_REPAIR)),
            Text(GetDlgItem(dialog, IDC_INITIALIZE))};
}
inline const MainTexts kTemplateTexts{"Kestrove", "&Exit", "&Repaire", "&Initialize"};

}  // namespace kestrove::e2e
