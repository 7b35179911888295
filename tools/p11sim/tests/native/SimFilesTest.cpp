// The simulator's two files as text: what a configuration means, how the token state is
// written and read back, and that neither reader trips over garbage.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "tools/p11sim/KeyValueText.h"
#include "tools/p11sim/SimConfig.h"
#include "tools/p11sim/SimState.h"

namespace kestrove::p11sim {
namespace {

// Every byte value, plus raw text that already looks like an escape or ends in a backslash, so
// Escape must escape the backslash itself to round-trip.
TEST(SimText, EscapeKeepsEveryValueOnOneLineAndRoundTrips) {
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
    for (const std::string& raw : {everyByte, std::string("a\\nb"), std::string("\\x41"),
                                   std::string("end\\"), std::string("\xd6\xd0\xce\xc4")}) {
        const std::string escaped = Escape(raw);
        // No CR or LF may survive, or a value could start a line of its own and be read as another
        // key.
        EXPECT_EQ(escaped.find_first_of("\r\n"), std::string::npos) << escaped;
        EXPECT_EQ(Unescape(escaped), raw);
    }
    // The second argument names extra bytes to escape as \x with two hex digits; FormatState uses
    // this for ':' in window class names.
    EXPECT_EQ(Escape("a:b", ":"), "a\\x3ab");
    // Bytes of 0x80 and above pass through unchanged.
    EXPECT_EQ(Escape("\xd6\xd0"), "\xd6\xd0") << "GBK and UTF-8 bytes stay readable";
}

TEST(SimText, UnknownOrCutEscapesStayLiteral) {
    const struct {
        const char* escaped;
        const char* raw;
    } cases[] = {
        {"\\q", "\\q"}, {"\\x4", "\\x4"}, {"\\xg1", "\\xg1"}, {"end\\", "end\\"}, {"\\\\n", "\\n"},
    };
    // Malformed escapes stay as written: an unknown letter, one hex digit, a non-hex digit, a
    // trailing backslash; an escaped backslash before n gives a backslash and n, not a line end.
    for (const auto& c : cases) EXPECT_EQ(Unescape(c.escaped), c.raw) << c.escaped;
}

// Blanks around the number are trimmed, and 0x or 0X selects hex; signs, trailing text, inner
// blanks, empty text and bare "0x" are refused, as is anything above max, including one past
// UINT64_MAX.
TEST(SimText, NumbersAreDecimalOrHexAndBounded) {
    const struct {
        const char* text;
        std::uint64_t max;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"0", UINT64_MAX, 0},
        {" 42 ", UINT64_MAX, 42},
        {"0x30", UINT64_MAX, 0x30},
        {"0XfF", UINT64_MAX, 255},
        {"18446744073709551615", UINT64_MAX, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, std::nullopt},
        {"256", 255, std::nullopt},
        {"-1", UINT64_MAX, std::nullopt},
        {"+1", UINT64_MAX, std::nullopt},
        {"0x", UINT64_MAX, std::nullopt},
        {"12abc", UINT64_MAX, std::nullopt},
        {"", UINT64_MAX, std::nullopt},
        {"1 2", UINT64_MAX, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text, c.max), c.value) << c.text;
}

TEST(SimText, EntriesSkipCommentsAndLinesWithoutAKey) {
    // CR before LF is dropped, and the key is trimmed while the value is not and splits only at
    // the first '='; '#' lines, lines without '=' and empty keys are skipped, and a last line
    // without LF still counts.
    const std::vector<Entry> entries =
        ParseEntries("# a comment=with equals\r\n  key = a=b \r\nno equals\n=no key\n\nlast=");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "key");
    EXPECT_EQ(entries[0].value, " a=b ") << "a value keeps its blanks and every '='";
    EXPECT_EQ(entries[1].key, "last");
    EXPECT_EQ(entries[1].value, "");
}

// Starts from the defaults and applies one change, so each expected Config names only what
// differs.
Config With(const std::function<void(Config&)>& change) {
    Config config;
    change(config);
    return config;
}

TEST(SimConfig, KeysAndTheirDefaults) {
    const struct {
        const char* text;
        Config expected;
    } cases[] = {
        {"", Config{}},
        {"slots=\n", With([](Config& c) { c.slots.clear(); })},
        {"slots=0,2,7\ntokens=7,2\n", With([](Config& c) {
             // tokens= picks which slots hold one; slots keep their configured order, whatever
             // order tokens lists them in.
             c.slots = {{0, false}, {2, true}, {7, true}};
         })},
        {"slots=3,4\n", With([](Config& c) {
             // Without a tokens key, every configured slot holds a token.
             c.slots = {{3, true}, {4, true}};
         })},
        {"tokens=\n", With([](Config& c) {
             // An empty tokens list leaves the default slot 1 empty; an id that is not a slot,
             // such as 9, is ignored.
             c.slots = {{1, false}};
         })},
        {"tokens=9\n", With([](Config& c) {
             c.slots = {{1, false}};
         })},
        {"slots=2,2,3,2\n", With([](Config& c) {
             // Duplicate ids are dropped and the first keeps its place; a list with any unreadable
             // item, such as "1,x" or "1,,2", is discarded whole and the default stays.
             c.slots = {{2, true}, {3, true}};
         })},
        {"slots=1,x\n", Config{}},
        {"slots=1,,2\n", Config{}},
        {"initialize_result=0x30\next_init_result=6\n", With([](Config& c) {
             // Results are numbers in decimal or hex: 0x30 gives CKR_DEVICE_ERROR, 6 gives
             // CKR_FUNCTION_FAILED; "banana" leaves the default.
             c.initializeResult = CKR_DEVICE_ERROR;
             c.extInitResult = CKR_FUNCTION_FAILED;
         })},
        {"initialize_result=banana\n", Config{}},
        {"ext_init_delay_ms=1500\nprobe_windows=1\nprobe_after_ms=200\n", With([](Config& c) {
             // probe_windows takes only 1; the later case shows that 2 is ignored.
             c.extInitDelayMs = 1500;
             c.probeWindows = true;
             c.probeAfterMs = 200;
         })},
        {"ext_init_delay_ms=99999999\nslots_added_after_count=1000\n", With([](Config& c) {
             // Delays and added-slot counts above their limits are clamped to the limit rather
             // than ignored.
             c.extInitDelayMs = kMaxDelayMs;
             c.slotsAddedAfterCount = kMaxAddedSlots;
         })},
        {"started_file=/tmp/held call/started\nrelease_file=C:\\release\n", With([](Config& c) {
             // File paths keep their blanks and backslashes as written.
             c.startedFile = "/tmp/held call/started";
             c.releaseFile = "C:\\release";
         })},
        {"function_list=null\naux_function_list= null \n", With([](Config& c) {
             // The value is trimmed before it is compared, so " null " counts; a later
             // function_list line overrides an earlier one, and an unknown word leaves the
             // default.
             c.functionListNull = true;
             c.auxFunctionListNull = true;
         })},
        {"function_list=null\nfunction_list=present\naux_function_list=maybe\n", Config{}},
        {"probe_windows=2\nsome_future_key=1\n", Config{}},
        {"token_manufacturer=Nimbo Ltd\ntoken_model=NT-2\ntoken_serial=0042\ntoken_flags=0x40d\n",
         With([](Config& c) {
             c.tokenManufacturer = "Nimbo Ltd";
             c.tokenModel = "NT-2";
             c.tokenSerial = "0042";
             // Token flags take hex like any other number.
             c.tokenFlags = 0x40d;
         })},
        {"token_serial=\ntoken_flags=0\n", With([](Config& c) {
             // An empty serial and zero flags are values of their own, kept over the defaults;
             // "lots" and pin_tries=0 are ignored in the next case.
             c.tokenSerial = "";
             c.tokenFlags = 0;
         })},
        {"token_flags=lots\npin_tries=0\n", Config{}},
        {"pin_tries=5\npin_tries=16\n", With([](Config& c) { c.pinTries = 5; })},
        {"pin_tries=15\n", With([](Config& c) { c.pinTries = kMaxPinTries; })},
        {"certificate=Signing|/tmp/a b.der\ncertificate=|C:\\x|y.der\ncertificate=nobar\n"
         "certificate=Empty path|\n",
         With([](Config& c) {
             // Each certificate line splits at its first '|', so later ones stay in the path; an
             // empty label is kept, but a line without '|' or with an empty path is dropped.
             c.certificates = {{"Signing", "/tmp/a b.der"}, {"", "C:\\x|y.der"}};
         })},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseConfig(c.text), c.expected) << c.text;
}

TEST(SimConfig, SlotListStopsAtItsLimit) {
    std::string ids;
    for (int id = 0; id < 100; ++id) ids += std::to_string(id) + ",";
    ids += "100";
    // 101 ids from 0 to 100; ids equal their positions, so the last slot kept proves the first
    // kMaxSlots were the ones taken.
    const Config config = ParseConfig("slots=" + ids + "\n");
    ASSERT_EQ(config.slots.size(), kMaxSlots);
    EXPECT_EQ(config.slots.back().id, kMaxSlots - 1);
}

TEST(SimConfig, CertificateListStopsAtItsLimit) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "certificate=c" + std::to_string(i) + "|f\n";
    const Config config = ParseConfig(text);
    ASSERT_EQ(config.certificates.size(), kMaxCertificates);
    EXPECT_EQ(config.certificates.back().label, "c" + std::to_string(kMaxCertificates - 1));
}

// Every field is set, and one window class holds ':', the character that separates class from
// title in the file.
TokenState FullState() {
    TokenState state;
    state.label = "Nimbo Token";
    state.soPin = "k3vorne";
    state.userPin = "135790";
    state.initCount = 2;
    state.initSlot = 1;
    state.userPinTriesLeft = 1;
    state.callCount = 3;
    state.lastSlot = 4;
    state.lastResult = 0x30;
    state.settings = RecordSettings{1, 0, 10, 10, 9, 15000, 10000, 3};
    state.visibleDuringCall = {{"#32770", "Initializing"}, {"Odd:Class", "a: b"}};
    return state;
}

TEST(SimState, FormatIsTheDocumentedText) {
    // Keys come in a fixed order and absent optionals are left out; last_result is written in hex
    // and the rest in decimal; the class's ':' is escaped while the title's is not, since the
    // first ':' splits the line.
    EXPECT_EQ(FormatState(FullState()),
              "label=Nimbo Token\n"
              "so_pin=k3vorne\n"
              "user_pin=135790\n"
              "init_count=2\n"
              "init_slot=1\n"
              "user_pin_tries_left=1\n"
              "call_count=3\n"
              "last_slot=4\n"
              "last_result=0x30\n"
              "setting0=1\n"
              "setting1=0\n"
              "setting20=10\n"
              "setting21=10\n"
              "setting22=9\n"
              "setting24=15000\n"
              "setting28=10000\n"
              "setting36=3\n"
              "visible_during_call_count=2\n"
              "visible_during_call=#32770:Initializing\n"
              "visible_during_call=Odd\\x3aClass:a: b\n");
    // The two counters are not optional, so even an empty state writes them.
    EXPECT_EQ(FormatState(TokenState{}), "init_count=0\ncall_count=0\n");
}

TEST(SimState, ReadsBackWhatItWrote) {
    TokenState hostile = FullState();
    // A label holding a line end followed by text shaped like a key, a CR, and text shaped like an
    // escape; the PIN is built with an explicit length of 12 so its NUL byte stays inside.
    hostile.label = "evil\nso_pin=stolen\r\\x41";
    hostile.userPin = std::string("pin\0with nul", 12);
    // An empty window list must read back as present and empty, not as missing.
    hostile.visibleDuringCall = std::vector<VisibleWindow>{};
    for (const TokenState& state : {FullState(), hostile, TokenState{}}) {
        EXPECT_EQ(ParseState(FormatState(state)), state) << FormatState(state);
    }
}

// Random bytes biased towards the characters the readers care about. Whatever comes in, the
// limits hold, and what the module would write back reads back the same.
TEST(SimState, GarbageNeverBreaksTheReaders) {
    // A fixed seed makes any failing input repeat from run to run.
    std::mt19937 random(20261212);
    // The alphabet holds the separators, the escape characters, hex digits and letters of the real
    // keys, so garbage often resembles real lines.
    const std::string alphabet = "=\n\r\\x#:,0123456789abcdefslotkenabcel_ \t\xff";
    std::vector<std::string> inputs;
    for (int i = 0; i < 3000; ++i) {
        // Lengths from 0 to 399 bytes, with about a quarter of the bytes taking any value.
        std::string text(random() % 400, '\0');
        for (char& c : text) {
            c = random() % 4 == 0 ? static_cast<char>(random())
                                  : alphabet[random() % alphabet.size()];
        }
        inputs.push_back(text);
        // Real keys with garbage values.
        inputs.push_back("slots=" + text + "\nlabel=" + text + "\nvisible_during_call=" + text +
                         "\nsetting24=" + text + "\npin_tries=" + text + "\ncertificate=" + text +
                         "\nuser_pin_tries_left=" + text);
    }
    // Inputs at the file-size limit: one long line, a line of '=' only, and a file made of line
    // ends.
    inputs.push_back(std::string(kMaxFileBytes, 'x'));
    inputs.push_back(std::string(kMaxFileBytes, '='));
    inputs.push_back(std::string(kMaxFileBytes / 2, '\n'));
    std::string manyWindows;
    // A thousand window lines must still stop at kMaxWindows.
    for (int i = 0; i < 1000; ++i) manyWindows += "visible_during_call=w:t\n";
    inputs.push_back(manyWindows);

    for (const std::string& text : inputs) {
        const Config config = ParseConfig(text);
        EXPECT_LE(config.slots.size(), kMaxSlots);
        EXPECT_LE(config.extInitDelayMs, kMaxDelayMs);
        EXPECT_LE(config.slotsAddedAfterCount, kMaxAddedSlots);
        EXPECT_LE(config.certificates.size(), kMaxCertificates);
        EXPECT_GE(config.pinTries, 1u);
        EXPECT_LE(config.pinTries, kMaxPinTries);

        const TokenState state = ParseState(text);
        if (state.visibleDuringCall) {
            EXPECT_LE(state.visibleDuringCall->size(), kMaxWindows);
        }
        // Formatting what was parsed and parsing it again must give the same state.
        const TokenState reread = ParseState(FormatState(state));
        // Without a label the PINs are not written: the token was never initialised.
        TokenState expected = state;
        // FormatState leaves the PINs out when there is no label, so parsed PINs without a label
        // read back empty.
        if (!expected.label) {
            expected.soPin.clear();
            expected.userPin.clear();
        }
        ASSERT_EQ(reread, expected) << text;
    }
}

}  // namespace
}  // namespace kestrove::p11sim
