// Reading a token without a PIN on the fake module: what it says about itself, its
// certificate objects, and every hostile answer a module can give while it is read. Whatever
// happens, a session that was opened is closed and a search that began is ended.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/fixtures/certs/CertificateBytes.h"
#include "tests/native/TokenFixture.h"
#include "token/ReadToken.h"
#include "token/posix/GnuTlsCertificateDecoder.h"

namespace kestrove::token {
namespace {

using kestrove::testing::TokenFixture;
using Bytes = std::vector<unsigned char>;
using Strings = std::vector<std::string>;

// Copies every byte of a certificate fixture into a vector; N comes from the array's type, so
// nothing is cut at a zero byte and no terminator is added.
template <std::size_t N>
Bytes Of(const unsigned char (&bytes)[N]) {
    return {bytes, bytes + N};
}
// The label's bytes exactly as given, with no terminator; a string_view built with an explicit
// length keeps any NULs it holds.
Bytes Text(std::string_view text) { return {text.begin(), text.end()}; }

// A fake object with both a label and a value present; each case then changes a field to make one
// attribute hostile.
fakes::FakeToken::Object Certificate(std::string_view label, Bytes value) {
    fakes::FakeToken::Object object;
    object.label.bytes = Text(label);
    object.value.bytes = std::move(value);
    return object;
}

class Reading : public TokenFixture {
  public:
    // Loads the fake module, which must succeed, and then clears the log, so the exact call lists
    // below hold only what the read itself did and none of the loading calls.
    const CK_FUNCTION_LIST& Functions() {
        EXPECT_EQ(module.Load(), BindResult::Ready);
        log.clear();
        return *module.Standard();
    }
    // Slot 7 is the slot each expected log line and the serial "FAKE7" refer to.
    std::optional<TokenDescription> Read() { return ReadToken(Functions(), 7, decoder); }

    GnuTlsCertificateDecoder decoder;
};

TEST_F(Reading, DescribesTheTokenAndDecodesEachCertificateInOneReadOnlySession) {
    // Setting CKF_USER_PIN_COUNT_LOW is what makes Pin() report CountLow below.
    token.tokenFlags |= CKF_USER_PIN_COUNT_LOW;
    token.tokenLabel = "Anna's token";
    token.objects = {Certificate("Alice", Of(kestrove::testing::certs::plain)),
                     Certificate("Old one", Of(kestrove::testing::certs::expired))};
    const Bytes plain = Of(kestrove::testing::certs::plain);
    const Bytes expired = Of(kestrove::testing::certs::expired);

    const std::optional<TokenDescription> read = Read();

    ASSERT_TRUE(read);
    EXPECT_EQ(read->slot, 7u);
    EXPECT_EQ(read->label, "Anna's token");
    EXPECT_EQ(read->manufacturer, "Fake makers");
    EXPECT_EQ(read->model, "fake");
    EXPECT_EQ(read->serial, "FAKE7");
    EXPECT_EQ(read->flags, token.tokenFlags);
    EXPECT_EQ(read->Pin(), PinState::CountLow);
    EXPECT_EQ(read->listing, CertificateListing::Read);
    ASSERT_EQ(read->certificates.size(), 2u);
    EXPECT_EQ(read->certificates[0].label, "Alice");
    EXPECT_EQ(read->certificates[0].decoded, DecodeResult::Decoded);
    EXPECT_EQ(read->certificates[0].fields.subject, "Alice Example");
    EXPECT_EQ(read->certificates[0].fields.serial, "1001");
    EXPECT_EQ(read->certificates[1].label, "Old one");
    EXPECT_EQ(read->certificates[1].fields.subject, "Expired");
    EXPECT_EQ(read->certificates[1].fields.serial, "7F");

    // Formats the suffix the fake logs when it is handed a buffer, so the expected room can be
    // written as the byte count of the label or value.
    const auto size = [](std::size_t n) { return "room " + std::to_string(n); };
    // A serial session without CKF_RW_SESSION (0x4 alone), no callback; every attribute asked
    // for its size first, then handed over in exactly that room.
    EXPECT_EQ(log, (Strings{
                       "C_GetTokenInfo 7",
                       "C_OpenSession 7 0x4",
                       "C_FindObjectsInit 31 certificates",
                       "C_FindObjects 31 16",
                       "C_FindObjects 31 16",
                       "C_FindObjectsFinal 31",
                       "C_GetAttributeValue 31 256 CKA_LABEL size",
                       "C_GetAttributeValue 31 256 CKA_LABEL " + size(5),
                       "C_GetAttributeValue 31 256 CKA_VALUE size",
                       "C_GetAttributeValue 31 256 CKA_VALUE " + size(plain.size()),
                       "C_GetAttributeValue 31 257 CKA_LABEL size",
                       "C_GetAttributeValue 31 257 CKA_LABEL " + size(7),
                       "C_GetAttributeValue 31 257 CKA_VALUE size",
                       "C_GetAttributeValue 31 257 CKA_VALUE " + size(expired.size()),
                       "C_CloseSession 31",
                   }));
    // The fake counts sessions still open; zero means the close in the log really took effect.
    EXPECT_EQ(token.openSessions, 0);
}

// A CertificateEntry reduced to what the hostile cases compare; decoded defaults to Decoded, so
// {"Alice"} in a case means a readable certificate.
struct Entry {
    std::string label;
    DecodeResult decoded = DecodeResult::Decoded;
    bool operator==(const Entry&) const = default;
};

// Lets gtest print entries on a mismatch; every result other than Decoded prints as
// NotACertificate.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{\"" << e.label << "\", "
        << (e.decoded == DecodeResult::Decoded ? "Decoded" : "NotACertificate") << "}";
}

struct ReadCase {
    const char* name;
    // A plain function pointer, so each case's captureless lambda converts to it and the table can
    // stay a constant array.
    void (*arrange)(fakes::FakeToken&);
    CertificateListing listing;
    std::vector<Entry> entries;
    Strings calls = {};  // lines the log must hold
    Strings never = {};  // prefixes no line of the log may start with
};

// Prints only the case's name in failure output.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const DecodeResult kUnreadable = DecodeResult::NotACertificate;

fakes::FakeToken::Object Alice() {
    return Certificate("Alice", Of(kestrove::testing::certs::plain));
}

std::vector<Entry> Repeated(std::size_t n, const Entry& entry) {
    return std::vector<Entry>(n, entry);
}

// Each case changes the fake token, then states the listing result, the entries in order, and the
// log lines that must or must not appear.
const ReadCase kReads[] = {
    {"no_certificates", [](fakes::FakeToken&) {}, CertificateListing::Read, {}},
    {"seventeen_certificates_take_two_batches",
     [](fakes::FakeToken& t) { t.objects.assign(17, Alice()); },
     CertificateListing::Read,
     Repeated(17, {"Alice"}),
     {"C_GetAttributeValue 31 272 CKA_VALUE size"}},
    // Lengths the module reports for the size: never allocated, never asked for.
    {"value_length_unavailable",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         // A size of CK_UNAVAILABLE_INFORMATION must not be used as a length; the object is still
         // listed with its label, but its value is unreadable.
         t.objects[0].value.sizeAnswer = CK_UNAVAILABLE_INFORMATION;
     },
     CertificateListing::Read,
     {{"Alice", kUnreadable}},
     {},
     {"C_GetAttributeValue 31 256 CKA_VALUE room"}},
    {"value_longer_than_the_most_read",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         // One byte over the cap: the buffer is never allocated, and the second query, the one
         // that would hand over room, never happens.
         t.objects[0].value.sizeAnswer = kMostValueBytes + 1;
     },
     CertificateListing::Read,
     {{"Alice", kUnreadable}},
     {},
     {"C_GetAttributeValue 31 256 CKA_VALUE room"}},
    {"value_of_the_most_bytes_is_read",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         // Exactly the cap is still read in full; the bytes are all '0' characters and not a
         // certificate, so the entry is unreadable rather than missing.
         t.objects[0].value.bytes = Bytes(kMostValueBytes, 0x30);
     },
     CertificateListing::Read,
     {{"Alice", kUnreadable}},
     {"C_GetAttributeValue 31 256 CKA_VALUE room 65536"}},
    {"label_length_unavailable_keeps_the_value",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         // A label whose size is unknown becomes empty, and the value is still read and decoded.
         t.objects[0].label.sizeAnswer = CK_UNAVAILABLE_INFORMATION;
     },
     CertificateListing::Read,
     {{""}},
     {},
     {"C_GetAttributeValue 31 256 CKA_LABEL room"}},
    {"label_missing",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         // With no label attribute at all, the object is still listed, with an empty label.
         t.objects[0].label.bytes.reset();
     },
     CertificateListing::Read,
     {{""}}},
    {"value_missing",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         t.objects[0].value.bytes.reset();
     },
     CertificateListing::Read,
     {{"Alice", kUnreadable}}},
    {"label_of_1024_bytes_is_read",
     [](fakes::FakeToken& t) {
         // 1024 bytes is the longest label that is kept; the next case shows one byte more leaves
         // the label empty.
         t.objects = {Certificate(std::string(1024, 'x'), Of(kestrove::testing::certs::plain))};
     },
     CertificateListing::Read,
     {{std::string(1024, 'x')}}},
    {"label_of_1025_bytes_is_not",
     [](fakes::FakeToken& t) {
         t.objects = {Certificate(std::string(1025, 'x'), Of(kestrove::testing::certs::plain))};
     },
     CertificateListing::Read,
     {{""}}},
    // The second answer: longer than the room it was given is not believed; shorter is
    // taken, so a value padded in the size answer still decodes.
    {"value_handed_over_longer_than_its_room",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         // The second answer reports one byte more than the room it was given, so the value is not
         // believed.
         t.objects[0].value.valueAnswer = t.objects[0].value.bytes->size() + 1;
     },
     CertificateListing::Read,
     {{"Alice", kUnreadable}}},
    {"label_handed_over_longer_than_its_room",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         // The label's second answer claims 4096 bytes, far beyond its room, so the label is
         // dropped and the value still decodes.
         t.objects[0].label.valueAnswer = 4096;
     },
     CertificateListing::Read,
     {{""}}},
    {"value_handed_over_shorter_than_its_size",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         const std::size_t size = t.objects[0].value.bytes->size();
         // The size answer counts two trailing zero bytes, and the second answer then reports only
         // the real length; the shorter length is taken, so the certificate decodes.
         t.objects[0].value.bytes->resize(size + 2, 0);
         t.objects[0].value.valueAnswer = size;
     },
     CertificateListing::Read,
     {{"Alice"}}},
    // What a label holds is made fit for one line: control characters (C0, DEL, C1) as '?',
    // each invalid UTF-8 sequence as U+FFFD, the NULs a module counts at its end left out.
    {"label_with_control_bytes_and_invalid_utf8",
     [](fakes::FakeToken& t) {
         // The literal is split after \x85 because "\x85D" would otherwise parse as one hex
         // escape. Traced: tab, CR, LF, DEL and the C1 pair C2 85 each become '?'; FF is invalid,
         // C3 followed by '(' is invalid, and '(' itself is kept; E7 8E 8B is U+738B.
         t.objects = {
             Certificate("A\tB\r\nC\x7F\xC2\x85"
                         "D\xFF\xC3(\xE7\x8E\x8B",
                         Of(kestrove::testing::certs::plain))};
     },
     CertificateListing::Read,
     {{"A?B??C??D\uFFFD\uFFFD(\u738B"}}},
    {"label_with_nuls_at_its_end",
     [](fakes::FakeToken& t) {
         // The explicit length 7 keeps both NULs; a string_view built from the pointer alone would
         // stop at the first one.
         t.objects = {
             Certificate(std::string_view("Alice\0\0", 7), Of(kestrove::testing::certs::plain))};
     },
     CertificateListing::Read,
     {{"Alice"}}},
    {"label_with_a_nul_inside",
     [](fakes::FakeToken& t) {
         // A NUL inside the label is a control character and becomes '?', unlike the NULs at the
         // end, which are dropped.
         t.objects = {
             Certificate(std::string_view("Al\0ice", 6), Of(kestrove::testing::certs::plain))};
     },
     CertificateListing::Read,
     {{"Al?ice"}}},
    // Searches that go wrong.
    {"search_that_never_ends_stops_at_the_most",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         // The fake keeps returning handles and never reports an empty batch; the read must stop
         // on its own cap, so handle 511 is queried and 512 never is.
         t.findNeverEnds = true;
     },
     CertificateListing::Read,
     [] {
         // Only the first handle is a real object; every later one has no attributes, so it is
         // listed with an empty label and as unreadable.
         std::vector<Entry> entries = {{"Alice"}};
         entries.resize(kMostCertificates, {"", kUnreadable});
         return entries;
     }(),
     {"C_GetAttributeValue 31 511 CKA_VALUE size"},
     {"C_GetAttributeValue 31 512 "}},
    // A count beyond the room says nothing about which handles it wrote: none are believed.
    {"count_larger_than_asked",
     [](fakes::FakeToken& t) {
         t.objects = {Alice(), Alice()};
         // Reporting 40 handles for a room of 16 voids the whole search, including the handles it
         // did write, so no attribute is read at all.
         t.findReportedCount = 40;
     },
     CertificateListing::SearchFailed,
     {},
     {},
     {"C_GetAttributeValue"}},
    {"find_objects_fails",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         t.findResult = CKR_DEVICE_ERROR;
     },
     CertificateListing::SearchFailed,
     {}},
    {"find_objects_fails_after_a_batch_keeps_it",
     [](fakes::FakeToken& t) {
         t.objects.assign(20, Alice());
         t.findResult = CKR_DEVICE_REMOVED;
         // The first C_FindObjects call succeeds, giving 16 handles, and the next one fails; those
         // 16 are kept while the listing still reports SearchFailed.
         t.findCallsBeforeResult = 1;
     },
     CertificateListing::SearchFailed, Repeated(16, {"Alice"})},
    {"find_objects_init_fails",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         // The search never began, so neither C_FindObjects nor C_FindObjectsFinal may be called;
         // the trailing space in "C_FindObjects " stops that prefix from matching Init or Final.
         t.findInitResult = CKR_OPERATION_ACTIVE;
     },
     CertificateListing::SearchFailed,
     {},
     {},
     {"C_FindObjects ", "C_FindObjectsFinal"}},
    {"open_session_fails",
     [](fakes::FakeToken& t) {
         t.objects = {Alice()};
         // The open is attempted but fails, so there is no search and no session to close.
         t.openSessionResult = CKR_TOKEN_NOT_PRESENT;
     },
     CertificateListing::SessionFailed,
     {},
     {"C_OpenSession 7 0x4"},
     {"C_FindObjectsInit", "C_CloseSession"}},
};

class HostileReads : public Reading, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(HostileReads, ListWhatCanBeReadAndCloseWhatWasOpened) {
    const ReadCase& c = GetParam();
    c.arrange(token);
    const std::optional<TokenDescription> read = Read();
    ASSERT_TRUE(read) << "the token's own information was read";
    EXPECT_EQ(read->listing, c.listing);
    std::vector<Entry> entries;
    for (const CertificateEntry& e : read->certificates) entries.push_back({e.label, e.decoded});
    EXPECT_EQ(entries, c.entries);

    for (const std::string& call : c.calls) {
        EXPECT_NE(std::find(log.begin(), log.end(), call), log.end()) << call;
    }
    // A prefix in never must start no line of the log at all.
    for (const std::string& prefix : c.never) EXPECT_EQ(Count(prefix), 0) << prefix;

    // No room beyond the most bytes of a value was ever offered.
    for (const std::string& call : log) {
        // Six is the length of " room "; the number after it is the buffer size the reader handed
        // over.
        const std::size_t room = call.find(" room ");
        if (room != std::string::npos) {
            EXPECT_LE(std::stoull(call.substr(room + 6)), kMostValueBytes) << call;
        }
    }
    // Opened: closed once, as the last call. A search begun: ended once, before any attribute.
    EXPECT_EQ(token.openSessions, 0);
    // A close is only owed when the open was both attempted and answered CKR_OK; in that case it
    // must come once, as the very last call.
    if (Count("C_OpenSession") == 1 && token.openSessionResult == CKR_OK) {
        EXPECT_EQ(Count("C_CloseSession 31"), 1);
        EXPECT_EQ(log.back(), "C_CloseSession 31");
    }
    if (Count("C_FindObjectsInit") == 1 && token.findInitResult == CKR_OK) {
        EXPECT_EQ(Count("C_FindObjectsFinal 31"), 1);
        // No C_FindObjects call may follow the Final; the trailing space again keeps Init and
        // Final from counting.
        const Strings after = From("C_FindObjectsFinal");
        EXPECT_EQ(
            std::count_if(after.begin(), after.end(),
                          [](const std::string& s) { return s.rfind("C_FindObjects ", 0) == 0; }),
            0);
    }
}

// Each case's name becomes the test's name, which is why the names use underscores and no spaces.
INSTANTIATE_TEST_SUITE_P(Token, HostileReads, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

// A module without one of the entries the certificates need still has its token described;
// nothing is opened that could not be closed.
TEST_F(Reading, EntryMissingFromTheListReadsNoCertificates) {
    // Each entry is removed in turn; the token is still described, but every missing entry ends
    // the listing as SessionFailed before any session is opened.
    const char* const kEntries[] = {"C_OpenSession", "C_CloseSession",     "C_FindObjectsInit",
                                    "C_FindObjects", "C_FindObjectsFinal", "C_GetAttributeValue"};
    for (const char* entry : kEntries) {
        fakes::FakeToken::Object object = Alice();
        token.objects = {object};
        token.nullEntries = {entry};
        // The module is released so that the next Read loads it again and picks up the null entry.
        module.Release();
        const std::optional<TokenDescription> read = Read();
        ASSERT_TRUE(read) << entry;
        EXPECT_EQ(read->label, "Nimbo Token") << entry;
        EXPECT_EQ(read->listing, CertificateListing::SessionFailed) << entry;
        EXPECT_TRUE(read->certificates.empty()) << entry;
        // Only the token information is read, so the check for missing entries happens before
        // anything is opened.
        EXPECT_EQ(log, Strings{"C_GetTokenInfo 7"}) << entry;
    }
}

TEST_F(Reading, TokensWhoseInformationFailsAreLeftOut) {
    token.slots = {4, 9};
    token.tokenInfoResults = {{4, CKR_TOKEN_NOT_PRESENT}};
    // Slot 4's information fails, so that token is dropped and only slot 9 is returned, and a
    // session is opened only on slot 9.
    std::vector<TokenDescription> read = ReadTokens(Functions(), {4, 9}, decoder);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].slot, 9u);
    EXPECT_EQ(read[0].serial, "FAKE9");
    EXPECT_EQ(Count("C_OpenSession"), 1) << "no session on a token that could not be described";

    token.tokenInfoResults = {{4, CKR_OK}, {9, CKR_DEVICE_REMOVED}};
    // Functions() clears the log again, so the count below covers only the third read.
    read = ReadTokens(Functions(), {4, 9}, decoder);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].slot, 4u);

    token.tokenInfoResults = {{4, CKR_DEVICE_ERROR}, {9, CKR_DEVICE_ERROR}};
    EXPECT_TRUE(ReadTokens(Functions(), {4, 9}, decoder).empty());
    EXPECT_EQ(Count("C_OpenSession"), 0);
}

TEST_F(Reading, WithoutTokenInformationThereIsNoToken) {
    token.nullEntries = {"C_GetTokenInfo"};
    EXPECT_FALSE(Read());
    // With no C_GetTokenInfo entry, ReadTokenFlags also gives nothing, and the empty log shows
    // that no call was attempted.
    EXPECT_FALSE(ReadTokenFlags(*module.Standard(), 7));
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(Reading, FlagsAreTheTokensNowOrNothing) {
    const CK_FUNCTION_LIST& functions = Functions();
    token.tokenFlags = CKF_USER_PIN_INITIALIZED | CKF_USER_PIN_FINAL_TRY;
    EXPECT_EQ(ReadTokenFlags(functions, 7), token.tokenFlags);
    // The flags are fetched again on each call and not cached: the second call sees the failure
    // and returns nothing, and the log shows two queries.
    token.tokenInfoResults = {{7, CKR_DEVICE_REMOVED}};
    EXPECT_EQ(ReadTokenFlags(functions, 7), std::nullopt);
    EXPECT_EQ(log, (Strings{"C_GetTokenInfo 7", "C_GetTokenInfo 7"}));
}

}  // namespace
}  // namespace kestrove::token
