// The token's part of kestrove-check's reports, made from hand-made readings: the JSON member
// whole (hostile names escaped, an expired certificate's negative days left, one that did not
// decode, a token whose certificates could not be listed), each way a reading can end before
// a token is read, and the plain report's section with its two encodings kept apart.

#include <gtest/gtest.h>

#include "console/CheckJson.h"
#include "console/TokenJson.h"
#include "console/TokenReport.h"
#include "runtime/CheckStatus.h"
#include "tests/native/CatalogFixture.h"
#include "tests/native/RuntimeFixture.h"

namespace kestrove::console {
namespace {

using namespace std::chrono;
using token::BindResult;
using token::SlotListing;

// Noon of 2026-12-13, UTC.
const token::UtcTime kNow = sys_days{2026y / 12 / 13} + 12h;

// Builds a decoded entry; the fields go in the order subject, issuer, serial, start of validity
// and end of validity.
token::CertificateEntry Certificate(std::string label, std::string subject, std::string issuer,
                                    std::string serial, token::UtcTime from, token::UtcTime to) {
    token::CertificateEntry entry;
    entry.label = std::move(label);
    entry.decoded = token::DecodeResult::Decoded;
    entry.fields = {std::move(subject), std::move(issuer), std::move(serial), from, to};
    return entry;
}

// An entry with only a label; left as constructed it is not decoded, which the JSON shows as
// "decoded": false with no other member.
token::CertificateEntry Undecodable(std::string label) {
    token::CertificateEntry entry;
    entry.label = std::move(label);
    return entry;
}

// A token holding a certificate with a hostile name, an expired one and one that is not a
// certificate; and a blank token whose certificates could not be listed.
TokenCheck TwoTokens() {
    // Module ready, slots listed and readAt set to kNow, from which every certificate's days left
    // are counted.
    TokenCheck check;
    check.module = BindResult::Ready;
    check.slots = SlotListing::Listed;
    check.readAt = kNow;
    token::TokenDescription first;
    first.slot = 1;
    first.label = "Nimbo Token";
    first.manufacturer = "Kestrove developers";
    first.model = "p11sim";
    first.serial = "SIM1";
    // An initialised user PIN with a low count, which the JSON names count-low.
    first.flags = CKF_USER_PIN_INITIALIZED | CKF_USER_PIN_COUNT_LOW;
    first.certificates = {
        Certificate("Alice's \"work\" key", "Zo\xC3\xAB \"\\\" \xE7\x8E\x8B\t<b>\x01",
                    "Kestrove Test CA", "1001", sys_days{2024y / 3 / 1} + 8h,
                    sys_days{2034y / 3 / 1} + 7h + 59min + 59s),
        Certificate("old", "Expired", "Kestrove Test CA", "7F", sys_days{2019y / 1 / 1},
                    sys_days{2021y / 6 / 30} + 12h + 34min + 56s),
        Undecodable("not\\one"),
    };
    token::TokenDescription second;
    second.slot = 4;
    // The token is initialised but its user PIN is not, so the PIN state is not-initialized.
    second.flags = CKF_TOKEN_INITIALIZED;  // no user PIN
    // Opening a session failed, so certificatesRead is false and the array stays empty.
    second.listing = token::CertificateListing::SessionFailed;
    check.tokens = {first, second};
    return check;
}

TEST(TokenJson, TheMemberWhole) {
    EXPECT_EQ(TokenJson(TwoTokens()),
              "{\r\n"
              "    \"module\": \"ok\",\r\n"
              "    \"slots\": \"listed\",\r\n"
              "    \"tokens\": [\r\n"
              "      {\r\n"
              "        \"slot\": 1,\r\n"
              "        \"label\": \"Nimbo Token\",\r\n"
              "        \"manufacturer\": \"Kestrove developers\",\r\n"
              "        \"model\": \"p11sim\",\r\n"
              "        \"serial\": \"SIM1\",\r\n"
              "        \"pin\": \"count-low\",\r\n"
              "        \"certificatesRead\": true,\r\n"
              "        \"certificates\": [\r\n"
              "          {\"label\": \"Alice's \\\"work\\\" key\", \"decoded\": true, "
              "\"subject\": \"Zo\xC3\xAB \\\"\\\\\\\" \xE7\x8E\x8B\\t<b>\\u0001\", "
              "\"issuer\": \"Kestrove Test CA\", \"serial\": \"1001\", "
              "\"notBefore\": \"2024-03-01\", \"notAfter\": \"2034-03-01\", "
              "\"expired\": false, \"daysLeft\": 2634},\r\n"
              "          {\"label\": \"old\", \"decoded\": true, \"subject\": \"Expired\", "
              "\"issuer\": \"Kestrove Test CA\", \"serial\": \"7F\", "
              "\"notBefore\": \"2019-01-01\", \"notAfter\": \"2021-06-30\", "
              "\"expired\": true, \"daysLeft\": -1992},\r\n"
              "          {\"label\": \"not\\\\one\", \"decoded\": false}\r\n"
              "        ]\r\n"
              "      },\r\n"
              "      {\r\n"
              "        \"slot\": 4,\r\n"
              "        \"label\": \"\",\r\n"
              "        \"manufacturer\": \"\",\r\n"
              "        \"model\": \"\",\r\n"
              "        \"serial\": \"\",\r\n"
              "        \"pin\": \"not-initialized\",\r\n"
              "        \"certificatesRead\": false,\r\n"
              "        \"certificates\": []\r\n"
              "      }\r\n"
              "    ]\r\n"
              "  }");
}

// The days left of a certificate around its end, counted from noon: whole days, rounded down.
TEST(TokenJson, ExpiryAroundTheLastSecond) {
    struct ExpiryCase {
        seconds toEnd;  // from kNow to the certificate's last valid second
        const char* expired;
        int daysLeft;
    };
    // From noon, 49 hours to the end is 2 whole days and 11 hours is 0. An end at exactly kNow is
    // still valid with 0 days left, one second past it is expired with -1 because rounding goes
    // down, and 25 hours past gives -2.
    const ExpiryCase kCases[] = {
        {hours(24 * 2 + 1), "false", 2}, {hours(11), "false", 0},  {seconds(0), "false", 0},
        {seconds(-1), "true", -1},       {hours(-25), "true", -2},
    };
    for (const ExpiryCase& c : kCases) {
        SCOPED_TRACE(c.toEnd.count());
        // Each case replaces the first token's certificates with one ending at kNow plus toEnd,
        // and keeps the rest of TwoTokens.
        TokenCheck check = TwoTokens();
        check.tokens[0].certificates = {
            Certificate("c", "s", "i", "01", sys_days{2024y / 1 / 1}, kNow + c.toEnd)};
        const std::string json = TokenJson(check);
        // The two members searched for close the certificate's line, so the search matches this
        // certificate only.
        EXPECT_NE(json.find("\"expired\": " + std::string(c.expired) +
                            ", \"daysLeft\": " + std::to_string(c.daysLeft) + "}"),
                  std::string::npos)
            << json;
    }
}

struct OutcomeCase {
    const char* name;
    BindResult module;
    SlotListing slots;
    const char* json;    // the whole member
    const char* report;  // the whole section, in English
};

// A failed binding gives slots null, since no listing was tried, and the plain report's text is
// the catalogue's failure message without the Error prefix, ending in CRLF. TooMany reports the
// memory message, and Listed with no token left reads the same as no token.
const OutcomeCase kOutcomes[] = {
    {"module missing", BindResult::Missing, SlotListing::NoToken,
     "{\r\n    \"module\": \"missing\",\r\n    \"slots\": null,\r\n    \"tokens\": []\r\n  }",
     "Failed to load PKCS#11 library, please check your installation!\r\n"},
    {"no function list", BindResult::NoFunctionList, SlotListing::NoToken,
     "{\r\n    \"module\": \"no-function-list\",\r\n    \"slots\": null,\r\n    \"tokens\": "
     "[]\r\n  }",
     "Failed to get function list!\r\n"},
    {"initialize failed", BindResult::InitializeFailed, SlotListing::NoToken,
     "{\r\n    \"module\": \"initialize-failed\",\r\n    \"slots\": null,\r\n    \"tokens\": "
     "[]\r\n  }",
     "Failed to Initialize PKCS#11 library!\r\n"},
    {"no token", BindResult::Ready, SlotListing::NoToken,
     "{\r\n    \"module\": \"ok\",\r\n    \"slots\": \"no-token\",\r\n    \"tokens\": []\r\n  }",
     "Can't Connect to Token. Make Sure You have inserted Token.\r\n"},
    {"a count no list can be made for", BindResult::Ready, SlotListing::TooMany,
     "{\r\n    \"module\": \"ok\",\r\n    \"slots\": \"too-many\",\r\n    \"tokens\": []\r\n  }",
     "Can't allocate enough memory!\r\n"},
    // Listed, then taken out before it could be read.
    {"every token gone before it was read", BindResult::Ready, SlotListing::Listed,
     "{\r\n    \"module\": \"ok\",\r\n    \"slots\": \"listed\",\r\n    \"tokens\": []\r\n  }",
     "Can't Connect to Token. Make Sure You have inserted Token.\r\n"},
};

TEST(TokenReport, EachWayNoTokenIsRead) {
    for (const OutcomeCase& c : kOutcomes) {
        SCOPED_TRACE(c.name);
        // tokens stays empty, as it is in every way a reading ends early.
        TokenCheck check;
        check.module = c.module;
        check.slots = c.slots;
        EXPECT_EQ(TokenJson(check), c.json);
        // The whole section is one ANSI piece.
        const std::vector<ReportPiece> expected = {{TextEncoding::Ansi, c.report}};
        EXPECT_EQ(TokenReport(check, kestrove::testing::English()), expected);
    }
}

TEST(TokenReport, EveryTokenAndCertificateInEnglish) {
    // Catalogue words, field labels and the token's own fields go in ANSI pieces, while
    // certificate subjects, issuers and an undecoded certificate's label go in UTF-8 pieces, and
    // adjacent ANSI text is joined into one piece. A decoded certificate's label does not appear,
    // an expired one shows the word for expired instead of days, and a blank line separates the
    // tokens.
    const std::vector<ReportPiece> expected = {
        {TextEncoding::Ansi,
         "Label: Nimbo Token\r\n"
         "Manufacturer: Kestrove developers\r\n"
         "Model: p11sim\r\n"
         "Serial number: SIM1\r\n"
         "PIN: a wrong PIN was entered; few tries are left\r\n"
         "Certificates: 3\r\n"
         "  Issued to: "},
        {TextEncoding::Utf8, "Zo\xC3\xAB \"\\\" \xE7\x8E\x8B\t<b>\x01"},
        {TextEncoding::Ansi, "; Issued by: "},
        {TextEncoding::Utf8, "Kestrove Test CA"},
        {TextEncoding::Ansi, "; Valid to: 2034-03-01; Days left: 2634\r\n  Issued to: "},
        {TextEncoding::Utf8, "Expired"},
        {TextEncoding::Ansi, "; Issued by: "},
        {TextEncoding::Utf8, "Kestrove Test CA"},
        {TextEncoding::Ansi, "; Valid to: 2021-06-30; Expired\r\n  "},
        {TextEncoding::Utf8, "not\\one"},
        {TextEncoding::Ansi,
         ": (not a readable certificate)\r\n"
         "\r\n"
         "Label: \r\n"
         "Manufacturer: \r\n"
         "Model: \r\n"
         "Serial number: \r\n"
         "PIN: not set; only Initialize can set it\r\n"
         "Certificates: 0\r\n"
         "The certificates could not be read.\r\n"},
    };
    EXPECT_EQ(TokenReport(TwoTokens(), kestrove::testing::English()), expected);
}

// The certificates read before a search failed are shown, then the failure; an unlabelled
// certificate that did not decode is the text alone.
TEST(TokenReport, CertificatesReadBeforeTheSearchFailed) {
    TokenCheck check = TwoTokens();
    // Keeps only the first token, whose search failed after one unlabelled, undecoded certificate
    // was found.
    check.tokens.resize(1);
    check.tokens[0].listing = token::CertificateListing::SearchFailed;
    check.tokens[0].certificates = {Undecodable("")};
    const std::vector<ReportPiece> report = TokenReport(check, kestrove::testing::English());
    // One piece only: an empty label adds no UTF-8 piece and no ": " before the text.
    ASSERT_EQ(report.size(), 1u);
    EXPECT_TRUE(
        report[0].text.ends_with("Certificates: 1\r\n"
                                 "  (not a readable certificate)\r\n"
                                 "The certificates could not be read.\r\n"))
        << report[0].text;
}

// A catalogue in code page 1252 whose words hold bytes beyond ASCII: they stay the
// catalogue's bytes, while the names beside them stay UTF-8, each piece marked as what it is.
class TokenReportLanguage : public kestrove::testing::CatalogFixture {};

TEST_F(TokenReportLanguage, CatalogueBytesAndNamesKeepTheirEncodings) {
    // A file for 1031 whose texts 20019 to 20025 replace the report's words, with bytes above 0x7F
    // in its code page; 20025 holds a %s that the certificate count fills in.
    WriteLanguageFile(1031, std::string(kestrove::testing::kSettings) +
                                "[strings]\n"
                                "20019=Ausgestellt f\xFCr\n"
                                "20020=Aussteller\n"
                                "20021=G\xFCltig bis\n"
                                "20022=Tage\n"
                                "20023=Abgelaufen\n"
                                "20025=Zertifikate: %s\n");
    ASSERT_TRUE(UseFolder(1031));
    TokenCheck check = TwoTokens();
    check.tokens.resize(1);
    // Keeps the two decoded certificates and gives the first one a subject with a non-ASCII UTF-8
    // character.
    check.tokens[0].certificates.resize(2);
    check.tokens[0].certificates[0].fields.subject = "J\xC3\xBCrgen";
    const std::vector<ReportPiece> report = TokenReport(check, catalog);
    // One opening ANSI piece, then four per certificate (subject, ANSI, issuer, ANSI): 1 + 2 x 4 =
    // 9.
    ASSERT_EQ(report.size(), 9u);
    // The count 2 fills the catalogue's %s, so this catalogue text is used as a pattern, unlike
    // the fields DescribeToken inserts.
    EXPECT_TRUE(report[0].text.ends_with("Zertifikate: 2\r\n  Ausgestellt f\xFCr: "));
    EXPECT_EQ(report[1], (ReportPiece{TextEncoding::Utf8, "J\xC3\xBCrgen"}));
    EXPECT_EQ(report[4].text, "; G\xFCltig bis: 2034-03-01; Tage: 2634\r\n  Ausgestellt f\xFCr: ");
    // The expired certificate's closing piece ends the section with the catalogue's word for
    // expired, still marked ANSI.
    EXPECT_EQ(report[8],
              (ReportPiece{TextEncoding::Ansi, "; G\xFCltig bis: 2021-06-30; Abgelaufen\r\n"}));
}

// Without --token the JSON has no "token" member; with it, the member is the last one.
TEST(TokenJson, IsTheLastMemberOfTheReport) {
    kestrove::testing::RecordingLog log;
    // CheckJson runs over a healthy machine's status, once without and once with a token check.
    kestrove::testing::Machine machine = kestrove::testing::Machine::Healthy();
    const runtime::RuntimeState state =
        runtime::CheckStatus(machine.View(), kestrove::testing::English(), log);
    // A text conversion that returns its input unchanged, so the two reports differ only where the
    // token member goes.
    const auto same = [](std::string_view text) { return std::string(text); };
    const std::string without = CheckJson(state, std::nullopt, std::nullopt, same);
    EXPECT_EQ(without.find("\"token\""), std::string::npos);
    TokenCheck check;
    const std::string with = CheckJson(state, std::nullopt, check, same);
    // The token member follows a comma after the last other member, and the top-level brace closes
    // after it.
    const std::string tail = ",\r\n  \"token\": " + TokenJson(check) + "\r\n}\r\n";
    ASSERT_TRUE(with.ends_with(tail)) << with;
    // Removing the member and the closing brace leaves exactly the report without it, so adding
    // the member changes nothing before it.
    EXPECT_EQ(with.substr(0, with.size() - tail.size()),
              without.substr(0, without.size() - std::string("\r\n}\r\n").size()));
}

}  // namespace
}  // namespace kestrove::console
