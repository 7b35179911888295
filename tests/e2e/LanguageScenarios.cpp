// The tool speaking a language file, end to end: which file it picks (the user's language,
// or the machine-wide "LanguageId"), what the file changes, and that a broken file changes
// nothing. The Chinese scenarios run under a Chinese locale (set by the test's environment)
// and read the window texts back as the shipped files spell them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "i18n/LanguageFile.h"
#include "res/resource.h"
#include "tests/e2e/GuiDriver.h"
#include "tests/e2e/ProgramTest.h"
#include "tests/e2e/TokenCommandTest.h"
#include "tests/e2e/TokenTest.h"
#include "tests/fixtures/certs/CertificateBytes.h"
#include "tools/driving/ListViews.h"

namespace kestrove::e2e {
namespace {

const std::string kSettings = "[settings]\r\nCodePage=1252\r\nLanguage=Test\r\n";

std::string UserLanguageFile() {
    return "Kestrove_" + std::to_string(GetUserDefaultLangID()) + ".lng";
}

bool SetLanguageId(const std::string& value) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vaultmark\\TARN", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const bool ok =
        RegSetValueExA(key, "LanguageId", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

using GuiLanguage = ProgramTest;
using GuiLanguageToken = TokenTest;

TEST_F(GuiLanguage, FileInLangFolderChangesCaptionExitAndAboutItem) {
    ASSERT_TRUE(InstallLanguageFile(
        UserLanguageFile(),
        kSettings + "[strings]\r\n102=Token tool\r\n1001=Quit\r\n100=About the token tool\r\n"));
    Program tool(path);
    HWND dialog = Start(tool);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(MainTextsOf(dialog), (MainTexts{"Token tool", "Quit", "&Repaire", "&Initialize"}));
    const std::string menu = SystemMenuItems(dialog);
    EXPECT_NE(menu.find("-\n16\tAbout the token tool\n"), std::string::npos) << menu;
}

TEST_F(GuiLanguage, RejectedFileLeavesEveryTemplateText) {
    // A header with no closing bracket rejects the whole file.
    ASSERT_TRUE(InstallLanguageFile(UserLanguageFile(),
                                    kSettings + "[strings\r\n102=Token tool\r\n1001=Quit\r\n"));
    Program tool(path);
    HWND dialog = Start(tool);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(MainTextsOf(dialog), kTemplateTexts);
    EXPECT_TRUE(tool.Running()) << "a broken file never stops the tool";
}

TEST_F(GuiLanguage, LanguageIdInTheRegistryPicksTheFile) {
    ASSERT_TRUE(SetLanguageId("1041"));
    ASSERT_TRUE(
        InstallLanguageFile("Kestrove_1041.lng", kSettings + "[strings]\r\n1001=Owari\r\n"));
    ASSERT_TRUE(InstallLanguageFile(UserLanguageFile(), kSettings + "[strings]\r\n1001=Quit\r\n"));
    Program tool(path);
    HWND dialog = Start(tool);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Text(GetDlgItem(dialog, IDC_EXIT)), "Owari");
}

// A language file re-texts every dialog of the initialisation; the tool's caption (102) wins
// over the confirmation's and the PIN dialog's own keys (132, 133).
TEST_F(GuiLanguageToken, FileRetextsTheInitialisationDialogs) {
    ASSERT_TRUE(InstallLanguageFile(
        UserLanguageFile(),
        kSettings +
            "[strings]\r\n102=Token tool\r\n132=Confirm it\r\n133=PIN entry\r\n"
            "1010=Careful: this wipes the token.\r\n1011=PIN:\r\n1012=Once more:\r\n1=Yes\r\n"
            "2=No\r\n10009=Please wait\r\n10010=Done.\r\n"));
    ASSERT_TRUE(InstallSimulator({"ext_init_delay_ms=3000"}));
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);

    Initialize();
    HWND confirmation = AwaitConfirmation();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(Text(confirmation), "Token tool");
    EXPECT_EQ(Text(GetDlgItem(confirmation, IDC_WARNING_TEXT)), "Careful: this wipes the token.");
    EXPECT_EQ(Text(GetDlgItem(confirmation, IDOK)), "Yes");
    EXPECT_EQ(Text(GetDlgItem(confirmation, IDCANCEL)), "No");
    Press(confirmation, IDOK);

    HWND pin = AwaitPinDialog();
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(Text(pin), "Token tool");
    EXPECT_EQ(Text(GetDlgItem(pin, IDC_NEW_PIN_LABEL)), "PIN:");
    EXPECT_EQ(Text(GetDlgItem(pin, IDC_CONFIRM_PIN_LABEL)), "Once more:");
    EXPECT_EQ(Text(GetDlgItem(pin, IDOK)), "Yes");
    ASSERT_TRUE(EnterPins(pin, "k3y9Qm", "k3y9Qm"));
    Press(pin, IDOK);

    HWND wait = AwaitWaitWindow();
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(StoredText(GetDlgItem(wait, IDC_WAIT_TEXT)), "Please wait");
    const MessageBoxView result = AwaitBox();
    EXPECT_EQ(result.caption, "Token tool");
    EXPECT_EQ(result.text, "Done.");
    Answer(result);
}

// GetModuleFileNameA spells every character outside the ANSI code page as "?", so an install
// folder named in Chinese and Arabic, which no single ANSI code page can spell, shows whether
// the tool finds its own folder and language file through the wide-character API.
TEST_F(GuiLanguage, FolderOutsideTheCodePageStillFindsItsFile) {
    const std::wstring folder = L"C:\\Bank \u94F6\u884C \u0623\u062F\u0627\u0629";
    BOOL lost = FALSE;
    ASSERT_GT(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, folder.c_str(), -1, nullptr, 0,
                                  nullptr, &lost),
              0);
    ASSERT_TRUE(lost) << "code page " << GetACP() << " spells the folder's name";
    const std::wstring exe = InstallProgramIn(folder);
    ASSERT_FALSE(exe.empty());
    const std::wstring file =
        folder + L"\\lang\\Kestrove_" + std::to_wstring(GetUserDefaultLangID()) + L".lng";
    ASSERT_TRUE(WriteBytes(file, kSettings + "[strings]\r\n102=Token tool\r\n1001=Quit\r\n"));
    Program tool(exe);
    HWND dialog = Start(tool);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(MainTextsOf(dialog), (MainTexts{"Token tool", "Quit", "&Repaire", "&Initialize"}));
}

// The shipped language files installed beside the program, and the one of the user's
// language, which must be in the locale's code page (KESTROVE_EXPECT_ACP): the texts a
// Chinese-locale scenario expects, byte for byte as the file spells them.
class ShippedTexts {
  public:
    void Load() {
        const char* expectedAcp = std::getenv("KESTROVE_EXPECT_ACP");
        ASSERT_NE(expectedAcp, nullptr)
            << "run under a Chinese locale with KESTROVE_EXPECT_ACP set";
        ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expectedAcp)))
            << "the locale did not reach Wine; is it generated?";
        const std::string folder = InstallShippedLanguages();
        ASSERT_FALSE(folder.empty());
        ASSERT_TRUE(shipped.Load(folder + "\\" + UserLanguageFile())) << UserLanguageFile();
        strings = shipped.FindSection("strings");
        ASSERT_NE(strings, nullptr);
        const std::optional<i18n::LanguageSettings> settings = i18n::ReadSettings(shipped);
        ASSERT_TRUE(settings.has_value());
        EXPECT_EQ(settings->codePage, static_cast<std::int32_t>(GetACP()));
    }
    // The file's text for `key`; a shipped file has every key.
    std::string operator()(const char* key) const {
        const std::optional<std::string> value = strings->Get(key);
        EXPECT_TRUE(value.has_value()) << UserLanguageFile() << " has no key " << key;
        return value.value_or("");
    }

  private:
    i18n::LanguageFile shipped;
    const i18n::LanguageSection* strings = nullptr;
};

// Under LANG=zh_CN.UTF-8 (or zh_TW.UTF-8) the tool picks the shipped 2052 (or 1028) file, and
// the window texts read back byte for byte as that file spells them in the locale's code page.
TEST_F(GuiLanguage, ShippedFileFollowsTheChineseLocale) {
    ShippedTexts fileText;
    ASSERT_NO_FATAL_FAILURE(fileText.Load());

    Program tool(path);
    HWND dialog = Start(tool);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(MainTextsOf(dialog),
              (MainTexts{fileText("102"), fileText("1001"), fileText("1004"), fileText("1005")}));
    const std::string menu = SystemMenuItems(dialog);
    EXPECT_NE(menu.find("16\t" + fileText("100") + "\n"), std::string::npos);
    EXPECT_NE(menu.find("\n32\t" + fileText("20001") + "\n48\t" + fileText("20002") + "\n"),
              std::string::npos)
        << "the token commands";
    // The About dialog takes the same text as its caption, and the file's OK.
    PostMessageA(dialog, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = WaitForDialogWith(tool.Id(), IDC_ABOUT_NAME, 10000);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(Text(about), fileText("100"));
    EXPECT_EQ(Text(GetDlgItem(about, IDOK)), fileText("1"));
    Press(about, IDOK);
    EXPECT_TRUE(WaitFor(5000, [&] { return !IsWindow(about); }));
    // The check reports in the language too.
    HWND log = GetDlgItem(dialog, IDC_LOG);
    EXPECT_TRUE(WaitFor(10000, [&] { return Text(log).rfind(fileText("11999"), 0) == 0; }))
        << "log: " << Text(log);
}

// `pattern` with its one %s replaced by `value`.
std::string Filled(std::string pattern, const std::string& value) {
    const std::size_t at = pattern.find("%s");
    return at == std::string::npos ? pattern : pattern.replace(at, 2, value);
}

using GuiLanguageTokenCommand = TokenCommandTest;

// Token information under a Chinese locale: its caption, the description's lines, the list's
// headings and an expired certificate's days left, each as the shipped file spells them.
TEST_F(GuiLanguageTokenCommand, TokenInformationFollowsTheChineseLocale) {
    ShippedTexts fileText;
    ASSERT_NO_FATAL_FAILURE(fileText.Load());
    namespace certs = kestrove::testing::certs;
    const std::string expired = CertificateOnToken(
        "Old", "expired.der",
        std::string(reinterpret_cast<const char*>(certs::expired), sizeof(certs::expired)));
    ASSERT_FALSE(expired.empty());
    ASSERT_TRUE(InstallSimulator({expired, "token_serial=0042A7F3"},
                                 {"label=Nimbo Token", "user_pin=k3y9Qm"}));
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);
    Choose(IDM_TOKEN_INFO);
    HWND information = AwaitInformation();
    ASSERT_NE(information, nullptr);

    EXPECT_EQ(Text(information), fileText("20003"));
    EXPECT_EQ(WholeText(GetDlgItem(information, IDC_TOKEN_TEXT)),
              Filled(fileText("20005"), "Nimbo Token") + "\r\n" +
                  Filled(fileText("20006"), "Kestrove developers") + "\r\n" +
                  Filled(fileText("20007"), "p11sim") + "\r\n" +
                  Filled(fileText("20008"), "0042A7F3") + "\r\n" +
                  Filled(fileText("20009"), fileText("20015")));
    const std::optional<ListViewContents> list =
        ReadListView(GetDlgItem(information, IDC_CERTIFICATES));
    ASSERT_TRUE(list.has_value()) << "the certificate list could not be read";
    EXPECT_EQ(list->columns, (std::vector<std::string>{fileText("20019"), fileText("20020"),
                                                       fileText("20021"), fileText("20022")}));
    EXPECT_EQ(list->rows, (std::vector<std::vector<std::string>>{
                              {"Expired", "Kestrove Test CA", "2021-06-30", fileText("20023")}}));
    Press(information, IDOK);
    EXPECT_TRUE(WaitFor(5000, [&] { return !IsWindow(information); }));
}

}  // namespace
}  // namespace kestrove::e2e
