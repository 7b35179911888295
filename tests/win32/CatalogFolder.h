#pragma once
// In-process Win32 tests that show dialogs: a catalogue of their own on the real session,
// loading language 1033 from a scratch folder of its own, so each test decides whether there
// is a language file and what it says.

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "i18n/StringCatalog.h"
#include "platform/win32/DialogBase.h"
#include "platform/win32/Win32Machine.h"
#include "token/win32/CryptoApiCertificateDecoder.h"

namespace kestrove::testing {

inline platform::Win32Machine& TestMachine() {
    static platform::Win32Machine machine;
    return machine;
}

// The program's own certificate decoder, for the main dialogs the tests make.
inline const token::CertificateDecoder& TestDecoder() {
    static const token::CryptoApiCertificateDecoder decoder;
    return decoder;
}

class CatalogFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof(temp), temp);
        folder = std::string(temp) + "kestrove-lang-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        DeleteFileA((folder + "\\Kestrove_1033.lng").c_str());
        catalog.Load(folder, 1033);
    }
    void TearDown() override {
        DeleteFileA((folder + "\\Kestrove_1033.lng").c_str());
        RemoveDirectoryA(folder.c_str());
    }
    // The [strings] section of the language file, lines ending in "\r\n"; the catalogue is
    // loaded from it afresh.
    void WriteLanguageFile(const std::string& strings) {
        std::ofstream(folder + "\\Kestrove_1033.lng", std::ios::binary)
            << "[settings]\r\nCodePage=1252\r\nLanguage=English\r\n[strings]\r\n"
            << strings;
        catalog.Load(folder, 1033);
    }

    i18n::StringCatalog catalog{TestMachine().View().session};
    std::string folder;
};

// A plain top-level window standing in for the main dialog as the owner of the dialogs it
// opens, as in the program.
class OwnedDialogTest : public CatalogFolderTest {
  protected:
    void SetUp() override {
        CatalogFolderTest::SetUp();
        owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner);
        CatalogFolderTest::TearDown();
    }
    HWND owner = nullptr;
};

}  // namespace kestrove::testing
