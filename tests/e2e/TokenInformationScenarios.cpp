// Token information as a person sees it, end to end under Wine, against the token simulator
// in the scenario's own prefix: what the dialog says about the first token, every cell of its
// certificate list, and that nothing asks for a PIN or touches the token.

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/TokenCommandTest.h"
#include "tests/fixtures/certs/CertificateBytes.h"
#include "tools/driving/ListViews.h"

namespace kestrove::e2e {
namespace {

namespace certs = kestrove::testing::certs;

// Seconds since 1970-01-01T00:00:00Z by the clock the tool reads too.
std::int64_t UnixNow() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const std::int64_t ticks =
        (static_cast<std::int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return (ticks - 116444736000000000LL) / 10000000;
}

// Whole days from `now` to a certificate's last valid second, rounded down.
std::int64_t WholeDaysLeft(std::int64_t lastSecond, std::int64_t now) {
    const std::int64_t seconds = lastSecond - now;
    return seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
}

struct Certificate {
    const char* label;
    const char* file;
    std::string der;
};

template <std::size_t N>
std::string Der(const unsigned char (&bytes)[N]) {
    return {reinterpret_cast<const char*>(bytes), N};
}

// One row of the certificate list. Its days left are counted from the clock when `lastSecond`
// is set (the certificate's notAfter, seconds since 1970), else shown as `days`.
struct Row {
    const char* issuedTo;
    const char* issuedBy;
    const char* validTo;
    std::optional<std::int64_t> lastSecond;
    const char* days = "";
};

constexpr const char* kCa = "Kestrove Test CA";
// plain.der's notAfter, 2034-03-01T07:59:59Z.
constexpr std::int64_t kPlainLastSecond = 2024812799;

struct InformationCase {
    const char* name;
    std::vector<std::string> config;
    std::vector<std::string> state;
    std::vector<Certificate> certificates;
    const char* text;  // the description, whole
    std::vector<Row> rows;
    friend void PrintTo(const InformationCase& c, std::ostream* os) { *os << c.name; }
};

const InformationCase kInformationCases[] = {
    {"one_token_with_an_expired_and_a_valid_certificate",
     {"token_manufacturer=Harlow Secure", "token_model=HS-2 Mini", "token_serial=0042A7F3"},
     {"label=Nimbo Token", "user_pin=k3y9Qm"},
     {{"Old", "expired.der", Der(certs::expired)}, {"Alice", "plain.der", Der(certs::plain)}},
     "Label: Nimbo Token\r\nManufacturer: Harlow Secure\r\nModel: HS-2 Mini\r\n"
     "Serial number: 0042A7F3\r\nPIN: OK",
     {{"Expired", kCa, "2021-06-30", std::nullopt, "Expired"},
      {"Alice Example", kCa, "2034-03-01", kPlainLastSecond}}},
    // The first of two tokens (slot 7, listed first: its serial number says so), never
    // initialised, holding nothing.
    {"blank_token_first_of_two",
     {"slots=7,3"},
     {},
     {},
     "Label: \r\nManufacturer: Kestrove developers\r\nModel: p11sim\r\nSerial number: SIM7\r\n"
     "PIN: not set; only Initialize can set it\r\nThe token holds no certificates.\r\n"
     "Tokens connected besides this one: 1. Initialize and Change PIN act on this one.",
     {}},
    // An object that is not a certificate is listed by its label; one wrong PIN short of locking.
    {"unreadable_certificate_and_the_final_try",
     {},
     {"label=Nimbo Token", "user_pin=k3y9Qm", "user_pin_tries_left=1"},
     {{"Broken", "broken.der", std::string("\x30\x03\x02\x01\x05", 5)}},
     "Label: Nimbo Token\r\nManufacturer: Kestrove developers\r\nModel: p11sim\r\n"
     "Serial number: SIM1\r\nPIN: one try left before it locks",
     {{"Broken", "(not a readable certificate)", "", std::nullopt, ""}}},
};

class GuiTokenInformation : public TokenCommandTest,
                            public ::testing::WithParamInterface<InformationCase> {};

TEST_P(GuiTokenInformation, ShowsTheFirstTokenAndItsCertificatesWithoutAPin) {
    const InformationCase& c = GetParam();
    std::vector<std::string> config = c.config;
    for (const Certificate& certificate : c.certificates) {
        const std::string line =
            CertificateOnToken(certificate.label, certificate.file, certificate.der);
        ASSERT_FALSE(line.empty()) << certificate.file;
        config.push_back(line);
    }
    ASSERT_TRUE(InstallSimulator(config, c.state));
    const std::optional<std::string> stateBefore = SimulatorStateBytes();
    Program tool(path);
    ASSERT_NE(StartTool(tool), nullptr);

    const std::int64_t clicked = UnixNow();
    Choose(IDM_TOKEN_INFO);
    HWND information = AwaitInformation();
    ASSERT_NE(information, nullptr);
    HWND list = GetDlgItem(information, IDC_CERTIFICATES);
    const std::optional<ListViewContents> contents = ReadListView(list);
    const std::int64_t read = UnixNow();
    ASSERT_TRUE(contents.has_value()) << "the certificate list could not be read";

    EXPECT_EQ(Text(information), "Token information");
    EXPECT_EQ(GetWindow(information, GW_OWNER), main);
    EXPECT_FALSE(IsWindowEnabled(main)) << "the main dialog takes no input meanwhile";
    HWND description = GetDlgItem(information, IDC_TOKEN_TEXT);
    EXPECT_EQ(WholeText(description), c.text);
    const LONG editStyle = GetWindowLongA(description, GWL_STYLE);
    EXPECT_TRUE(editStyle & ES_READONLY);
    EXPECT_TRUE(editStyle & ES_MULTILINE);
    EXPECT_EQ(GetWindowLongA(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);

    EXPECT_EQ(contents->columns,
              (std::vector<std::string>{"Issued to", "Issued by", "Valid to", "Days left"}));
    ASSERT_EQ(contents->rows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        const Row& expected = c.rows[i];
        const std::vector<std::string>& cells = contents->rows[i];
        ASSERT_EQ(cells.size(), 4u) << "row " << i;
        EXPECT_EQ(cells[0], expected.issuedTo) << "row " << i;
        EXPECT_EQ(cells[1], expected.issuedBy) << "row " << i;
        EXPECT_EQ(cells[2], expected.validTo) << "row " << i;
        if (expected.lastSecond) {
            // The tool counts from the moment it took the click, somewhere between the two
            // readings of the clock; a day may have begun in between.
            const std::string fromClick =
                std::to_string(WholeDaysLeft(*expected.lastSecond, clicked));
            const std::string fromRead = std::to_string(WholeDaysLeft(*expected.lastSecond, read));
            EXPECT_TRUE(cells[3] == fromClick || cells[3] == fromRead)
                << "row " << i << ": " << cells[3] << ", expected " << fromClick << " or "
                << fromRead;
        } else {
            EXPECT_EQ(cells[3], expected.days) << "row " << i;
        }
    }

    // No PIN was asked for: the dialog is the only window besides the main one.
    for (HWND dialog : Dialogs(pid)) {
        EXPECT_TRUE(dialog == main || dialog == information) << "also open: " << Text(dialog);
    }
    Press(information, IDOK);
    EXPECT_TRUE(WaitFor(5000, [&] { return !IsWindow(information); }));
    EXPECT_TRUE(NothingFurtherOpens());
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(SimulatorStateBytes(), stateBefore) << "the token was written to";
}

INSTANTIATE_TEST_SUITE_P(GuiToken, GuiTokenInformation, ::testing::ValuesIn(kInformationCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrove::e2e
