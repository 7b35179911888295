// The token information dialog, in-process on real controls: the description it writes for a
// hand-made reading of the tokens (every note it adds, in order), and the certificates' list
// cell by cell, with names in a script the system's code page cannot hold, an expired
// certificate, one on its last day and values that are not certificates.

#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "platform/win32/CodePageText.h"
#include "res/resource.h"
#include "tests/win32/CatalogFolder.h"
#include "tests/win32/Probe.h"
#include "token/win32/TokenInformationDialog.h"
#include "tools/driving/Dialogs.h"

namespace kestrove::token {
namespace {

using namespace std::chrono;
using driving::Text;
using driving::WideText;
using Info = testing::Probed<TokenInformationDialog>;
using Row = std::array<std::wstring, 4>;

// Fixture for every test below; the list-view class is registered before any dialog is created,
// because the dialog holds a certificate list and a dialog whose template names an unregistered
// control class cannot be created.
class TokenInformationDialogTest : public testing::OwnedDialogTest {
  protected:
    void SetUp() override {
        OwnedDialogTest::SetUp();
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&controls));
    }
};

// When the tokens were read: every date below counts from here.
const UtcTime kReadAt = sys_days{2027y / June / 20} + 12h;

// "张三" and "测试根证书" in UTF-8, as a certificate's names reach the dialog.
const char kChineseName[] = "\xE5\xBC\xA0\xE4\xB8\x89";
// Kept as UTF-8 bytes, like the subject above; the expected rows compare against its UTF-16 form,
// so a cell that lost characters on the way fails to match.
const char kChineseIssuer[] = "\xE6\xB5\x8B\xE8\xAF\x95\xE6\xA0\xB9\xE8\xAF\x81\xE4\xB9\xA6";

// A readable certificate in which only subject, issuer and validTo vary. The label is a text that
// never appears in the expected rows, since a decoded entry shows its subject in the first column;
// serial and validFrom do not appear in the list's columns either.
CertificateEntry Decoded(const std::string& subject, const std::string& issuer, UtcTime validTo) {
    CertificateEntry entry;
    entry.label = "label not shown";
    entry.decoded = DecodeResult::Decoded;
    entry.fields.subject = subject;
    entry.fields.issuer = issuer;
    entry.fields.serial = "7F";
    entry.fields.validFrom = sys_days{2020y / January / 1};
    entry.fields.validTo = validTo;
    return entry;
}

// An entry the token held but that is not a certificate. The expected rows show its label in the
// first column, a fixed placeholder in the second and empty date and days cells. An empty label
// gives an empty first cell.
CertificateEntry Undecodable(const std::string& label) {
    CertificateEntry entry;
    entry.label = label;
    entry.decoded = DecodeResult::NotACertificate;
    return entry;
}

// A token with fixed identity fields that kDescription spells out. listing defaults to Read, so in
// most cases the note under the description depends only on the certificates and on how many
// tokens are passed.
TokenDescription Token(std::vector<CertificateEntry> certificates,
                       CertificateListing listing = CertificateListing::Read) {
    TokenDescription token;
    token.slot = 1;
    token.label = "Alice's key";
    token.manufacturer = "Tarn Systems";
    token.model = "TK-2";
    token.serial = "00A1B2";
    token.flags = CKF_USER_PIN_INITIALIZED | CKF_USER_PIN_COUNT_LOW;
    token.listing = listing;
    token.certificates = std::move(certificates);
    return token;
}

// Lines joined by CRLF with no trailing break; each test appends its note after a further CRLF.
const std::string kDescription =
    "Label: Alice's key\r\nManufacturer: Tarn Systems\r\nModel: TK-2\r\nSerial number: "
    "00A1B2\r\nPIN: a wrong PIN was entered; few tries are left";

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_CERTIFICATES); }

// Reads one cell through a 256-character buffer, which is enough for the short values these tests
// use. Column 0 is the item's own text and 1 to 3 its subitems.
std::wstring Cell(HWND list, int row, int column) {
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

// Every row in list order with four cells each, so a whole table compares in one EXPECT_EQ.
std::vector<Row> Rows(HWND list) {
    std::vector<Row> rows;
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        rows.push_back(
            {Cell(list, row, 0), Cell(list, row, 1), Cell(list, row, 2), Cell(list, row, 3)});
    }
    return rows;
}

// Returns "-" when LVM_GETCOLUMNW fails, so a missing column shows up as a mismatch and not as an
// empty heading.
std::wstring Heading(HWND list, int column) {
    wchar_t text[128] = {};
    LVCOLUMNW heading{};
    heading.mask = LVCF_TEXT;
    heading.pszText = text;
    heading.cchTextMax = 128;
    if (!SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&heading))) return L"-";
    return text;
}

// The column count, read from the header control that the report view owns.
int Columns(HWND list) {
    auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

// Pixel width of the text in the list's own font, used to judge whether a column shows a cell
// whole.
int StringWidth(HWND list, const std::wstring& text) {
    return static_cast<int>(
        SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// value() assumes the conversion succeeds, which holds for the well-formed constants passed here.
std::wstring Wide(const char* utf8) { return platform::WideFromUtf8(utf8).value(); }

// Of two tokens only the first token's entries are listed, in the order given; the second token
// only adds the count note to the description.
TEST_F(TokenInformationDialogTest, ListsTheFirstTokensCertificatesInTheTokensOrder) {
    const std::vector<TokenDescription> tokens{
        Token({Decoded(kChineseName, kChineseIssuer, kReadAt + days{10}),
               Decoded("Expired Person", "Old CA", sys_days{2025y / January / 31} + 23h),
               Undecodable("broken object"),
               Decoded("Last Day", "Some CA", kReadAt),  // valid to its very last second
               Undecodable("")}),
        Token({Decoded("Someone else", "Other CA", kReadAt + days{400})})};
    Info dialog(
        [&](Info& d) {
            HWND w = d.Handle();
            HWND list = List(w);
            // While the dialog is modal it is owned by `owner` and has disabled it; after DoModal
            // returns, the owner must be enabled again.
            EXPECT_EQ(GetWindow(w, GW_OWNER), owner);
            EXPECT_FALSE(IsWindowEnabled(owner));
            EXPECT_EQ(Text(w), "Token information");
            EXPECT_EQ(driving::WholeText(GetDlgItem(w, IDC_TOKEN_TEXT)),
                      kDescription +
                          "\r\nTokens connected besides this one: 1. Initialize and Change PIN "
                          "act on this one.");
            const LONG style = GetWindowLongW(list, GWL_STYLE);
            // A report view with one selection at a time, kept visible without focus and spanning
            // the whole row.
            EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
            EXPECT_NE(style & LVS_SINGLESEL, 0);
            EXPECT_NE(style & LVS_SHOWSELALWAYS, 0);
            EXPECT_NE(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT,
                      0);

            // ASSERT, because the heading and width loops below index four columns.
            ASSERT_EQ(Columns(list), 4);
            EXPECT_EQ(Heading(list, 0), L"Issued to");
            EXPECT_EQ(Heading(list, 1), L"Issued by");
            EXPECT_EQ(Heading(list, 2), L"Valid to");
            EXPECT_EQ(Heading(list, 3), L"Days left");
            // Days left counts whole days from kReadAt. An end ten days later gives 10. An end at
            // kReadAt itself still gives 0, not Expired. An end before kReadAt gives Expired.
            const std::vector<Row> expected{
                {Wide(kChineseName), Wide(kChineseIssuer), L"2027-06-30", L"10"},
                {L"Expired Person", L"Old CA", L"2025-01-31", L"Expired"},
                {L"broken object", L"(not a readable certificate)", L"", L""},
                {L"Last Day", L"Some CA", L"2027-06-20", L"0"},
                {L"", L"(not a readable certificate)", L"", L""},
            };
            const std::vector<Row> rows = Rows(list);
            EXPECT_EQ(rows, expected);

            // Each column shows its heading and its longest cell whole.
            for (int column = 0; column < 4; ++column) {
                // Starts from the heading's width, so a column whose cells are all narrower must
                // still show its heading. The check below is strict: the column must be wider than
                // its longest text.
                int longest = StringWidth(list, Heading(list, column));
                for (const Row& row : rows)
                    longest = std::max(longest, StringWidth(list, row[column]));
                EXPECT_GT(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0), longest)
                    << "column " << column;
            }
            // Focus starts on OK; pressing it ends the dialog, and DoModal returns IDOK.
            EXPECT_EQ(GetFocus(), GetDlgItem(w, IDOK));
            driving::Press(w, IDOK);
        },
        owner, catalog, tokens, kReadAt);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// The description and the note under it, for each way a token's listing can end.
TEST_F(TokenInformationDialogTest, SaysWhenThereAreNoCertificatesOrTheyCouldNotBeRead) {
    struct Case {
        const char* what;
        std::vector<TokenDescription> tokens;
        std::string text;
        std::size_t rows;
    };
    // Covers an empty listing, a search that failed after one certificate, and a session that
    // failed while other tokens were connected.
    const Case cases[] = {
        {"no certificates", {Token({})}, kDescription + "\r\nThe token holds no certificates.", 0},
        // Those read before the search failed are still listed.
        {"search failed after one",
         {Token({Decoded("Read first", "CA", kReadAt + days{1})},
                CertificateListing::SearchFailed)},
         kDescription + "\r\nThe certificates could not be read.",
         1},
        {"no session, three tokens",
         {Token({}, CertificateListing::SessionFailed), Token({}), Token({})},
         kDescription +
             "\r\nThe certificates could not be read.\r\nTokens connected besides this one: 2. "
             "Initialize and Change PIN act on this one.",
         0},
    };
    // Each case builds and closes its own dialog; no checks carry over from one case to the next.
    for (const Case& c : cases) {
        Info dialog(
            [&](Info& d) {
                EXPECT_EQ(driving::WholeText(d.Item(IDC_TOKEN_TEXT)), c.text) << c.what;
                EXPECT_EQ(Rows(List(d.Handle())).size(), c.rows) << c.what;
                // The four columns exist even when no row is listed.
                EXPECT_EQ(Columns(List(d.Handle())), 4) << c.what;
            },
            owner, catalog, c.tokens, kReadAt);
        dialog.DoModal();
    }
}

TEST_F(TokenInformationDialogTest, TextsFollowTheLanguageFileAndEscCloses) {
    // Only some keys are overridden: the title, PIN line, PIN state word, second heading, expired
    // marker, placeholder and the OK button's text. Texts for keys not listed here are not
    // checked.
    WriteLanguageFile(
        "20003=About the token\r\n20009=PIN state: %s\r\n20013=low\r\n20020=Issuer\r\n"
        "20023=Gone\r\n20024=(garbage)\r\n1=Close\r\n");
    const std::vector<TokenDescription> tokens{
        Token({Decoded("Expired Person", "Old CA", kReadAt - 1s), Undecodable("x")})};
    Info dialog(
        [&](Info& d) {
            HWND w = d.Handle();
            EXPECT_EQ(Text(w), "About the token") << "20003, not 136";
            EXPECT_EQ(Text(d.Item(IDOK)), "Close");
            const std::string text = driving::WholeText(d.Item(IDC_TOKEN_TEXT));
            // Only the last line is compared: the PIN line, built from 20009 with 20013 in place
            // of %s.
            EXPECT_EQ(text.substr(text.rfind("\r\n") + 2), "PIN state: low");
            EXPECT_EQ(Heading(List(w), 1), L"Issuer");
            // A certificate that ended one second before the reading shows the 20023 text instead
            // of a day count.
            EXPECT_EQ(Rows(List(w)), (std::vector<Row>{
                                         {L"Expired Person", L"Old CA", L"2027-06-20", L"Gone"},
                                         {L"x", L"(garbage)", L"", L""},
                                     }));
            // Esc posted to the focused control closes the dialog, so DoModal returns IDCANCEL.
            driving::PostKey(GetFocus(), VK_ESCAPE);
        },
        owner, catalog, tokens, kReadAt);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(TokenInformationDialogTest, TheDescriptionScrollsOnlyWhenItDoesNotFit) {
    const struct {
        const char* what;
        std::string moreTokens;
        bool scrolls;
    } cases[] = {
        {"the description alone", "", false},
        {"a note of 2,000 characters", std::string(1999, 'w') + "%s", true},
    };
    const std::vector<TokenDescription> tokens{Token({}), Token({})};
    for (const auto& c : cases) {
        // 20016 is emptied in both cases, so the two cases differ only in the length of the 20018
        // text.
        WriteLanguageFile("20016=\r\n20018=" + c.moreTokens + "\r\n");
        Info dialog(
            [&](Info& d) {
                const LONG style = GetWindowLongW(d.Item(IDC_TOKEN_TEXT), GWL_STYLE);
                // WS_VSCROLL on the description edit is the sign that the dialog made it scroll.
                EXPECT_EQ((style & WS_VSCROLL) != 0, c.scrolls) << c.what;
            },
            owner, catalog, tokens, kReadAt);
        dialog.DoModal();
    }
}

}  // namespace
}  // namespace kestrove::token
