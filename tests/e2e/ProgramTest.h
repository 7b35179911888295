#pragma once
// The fixture every GUI scenario starts from: the program installed in the scenario's own
// prefix, and a way to start it and wait for its main dialog.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace kestrove::e2e
