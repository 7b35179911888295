// What the token says about itself, the certificates it holds and its user PIN: the
// information fields and flags a test configures, sessions that find and read certificate
// objects, and C_SetPIN counting wrong PINs down to a locked token in the state file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "token/TokenInitRecord.h"
#include "tools/p11sim/tests/native/SimulatorFixture.h"

namespace kestrove::p11sim::testing {
namespace {

// Exercises a simulated PKCS#11 token through the function list held in list. Each test writes
// configuration and state text, calls LoadAndInitialize, and then checks the results of
// C_GetTokenInfo, session, search, attribute and C_SetPIN calls. Loops that try several settings
// call Unload before the next case. PIN-counter behaviour is checked two ways: through the flags
// C_GetTokenInfo reports and through the lines State() returns from the state file.
// SimCertificates derives from SimToken and adds certificates that openssl makes once per suite,
// in a temporary folder its tests share. kInitialisedFlags is what a token with a labelled state
// reports when no token_flags setting and no counter change the flags.
constexpr CK_FLAGS kInitialisedFlags =
    CKF_TOKEN_INITIALIZED | CKF_USER_PIN_INITIALIZED | CKF_LOGIN_REQUIRED;
// The three flags the PIN counter controls; tests mask the reported flags with these to check the
// counter apart from any other flag.
constexpr CK_FLAGS kCounterFlags =
    CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_FINAL_TRY | CKF_USER_PIN_LOCKED;

// Helpers that wrap calls on list and record a failure with EXPECT instead of stopping the test;
// slot 1 is the default.
class SimToken : public SimulatorFixture {
  protected:
    // The struct starts zeroed, so a failed call yields zeros alongside the recorded failure. Each
    // call queries the token afresh, which is why tests call it again after every change.
    CK_TOKEN_INFO TokenInfo(CK_SLOT_ID slot = 1) {
        CK_TOKEN_INFO info{};
        EXPECT_EQ(list->C_GetTokenInfo(slot, &info), CKR_OK);
        return info;
    }

    // The handle starts at 0, and the caller gets 0 back if the call does not set it.
    CK_SESSION_HANDLE Open(CK_FLAGS flags, CK_SLOT_ID slot = 1) {
        CK_SESSION_HANDLE session = 0;
        EXPECT_EQ(list->C_OpenSession(slot, flags, nullptr, nullptr, &session), CKR_OK);
        return session;
    }

    // The strings are taken by value so that data() yields the non-const buffers C_SetPIN's
    // parameters need. An empty string passes a length of 0.
    CK_RV SetPin(CK_SESSION_HANDLE session, std::string oldPin, std::string newPin) {
        return list->C_SetPIN(session, reinterpret_cast<CK_UTF8CHAR*>(oldPin.data()), oldPin.size(),
                              reinterpret_cast<CK_UTF8CHAR*>(newPin.data()), newPin.size());
    }
};

// Configured values are cut or padded to the field widths of 32, 16 and 16 bytes. For example,
// "Model name too long" (19 bytes) becomes "Model name too l". Empty settings give all padding
// rather than the defaults the first case shows.
TEST_F(SimToken, InformationFieldsComeFromTheConfigurationCutAndPadded) {
    const struct {
        const char* config;
        std::string manufacturer;
        std::string model;
        std::string serial;
    } cases[] = {
        {"", Padded("Kestrove developers", 32), Padded("p11sim", 16), Padded("SIM1", 16)},
        {"token_manufacturer=Nimbo Ltd\ntoken_model=NT-2\ntoken_serial=0042A7\n",
         Padded("Nimbo Ltd", 32), Padded("NT-2", 16), Padded("0042A7", 16)},
        {"token_manufacturer=A manufacturer name of well over 32 bytes\n"
         "token_model=Model name too long\ntoken_serial=12345678901234567890\n",
         "A manufacturer name of well over", "Model name too l", "1234567890123456"},
        {"token_manufacturer=\ntoken_model=\ntoken_serial=\n", Padded("", 32), Padded("", 16),
         Padded("", 16)},
    };
    // State is seeded once: the label comes from the state file, not the configuration, so it is
    // the same in every case.
    SeedState("label=Nimbo Token\nuser_pin=135790\n");
    for (const auto& c : cases) {
        Configure(c.config);
        // Stops the test if loading failed fatally, since later calls through list would need a
        // loaded module.
        ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
        const CK_TOKEN_INFO info = TokenInfo();
        EXPECT_EQ(Field(info.label), Padded("Nimbo Token", 32)) << c.config;
        EXPECT_EQ(Field(info.manufacturerID), c.manufacturer) << c.config;
        EXPECT_EQ(Field(info.model), c.model) << c.config;
        EXPECT_EQ(Field(info.serialNumber), c.serial) << c.config;
        // Each case ends with an unload, so the next Configure is read by a fresh load.
        Unload();
    }
}

// Without token_flags, a state with a label gives kInitialisedFlags and an empty state gives 0. A
// parseable token_flags replaces both, but an unparseable one falls back. The counter then ORs in
// flags from user_pin_tries_left against pin_tries, whose default evidently is 3: 2 left gives
// COUNT_LOW, 1 gives COUNT_LOW and FINAL_TRY, 0 gives COUNT_LOW and LOCKED. With pin_tries=1 and
// no tries line, only FINAL_TRY appears, because no try has been lost.
TEST_F(SimToken, FlagsComeFromTheConfigurationOrTheState) {
    const struct {
        const char* config;
        const char* state;
        CK_FLAGS expected;
    } cases[] = {
        {"", "label=T\n", kInitialisedFlags},
        {"", "", 0},
        {"token_flags=0x40d\n", "label=T\n", 0x40d},
        // No user PIN yet: the tool must offer to set one rather than ask for it.
        {"token_flags=0x404\n", "label=T\n", CKF_LOGIN_REQUIRED | CKF_TOKEN_INITIALIZED},
        {"token_flags=0x80000\n", "label=T\n", CKF_USER_PIN_TO_BE_CHANGED},
        {"token_flags=0x70000\n", "label=T\n",
         CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_FINAL_TRY | CKF_USER_PIN_LOCKED},
        {"token_flags=0\n", "label=T\n", 0},
        {"token_flags=0x40d\n", "", 0x40d},
        {"token_flags=garbage\n", "label=T\n", kInitialisedFlags},
        // The PIN counter adds its flags to whatever else the token says.
        {"token_flags=0x40d\n", "label=T\nuser_pin_tries_left=1\n",
         0x40d | CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_FINAL_TRY},
        {"", "label=T\nuser_pin_tries_left=2\n", kInitialisedFlags | CKF_USER_PIN_COUNT_LOW},
        {"", "label=T\nuser_pin_tries_left=0\n",
         kInitialisedFlags | CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_LOCKED},
        {"", "label=T\nuser_pin_tries_left=3\n", kInitialisedFlags},
        // More tries than configured count as all of them.
        {"", "label=T\nuser_pin_tries_left=99\n", kInitialisedFlags},
        {"pin_tries=1\n", "label=T\n", kInitialisedFlags | CKF_USER_PIN_FINAL_TRY},
        {"pin_tries=5\n", "label=T\nuser_pin_tries_left=3\n",
         kInitialisedFlags | CKF_USER_PIN_COUNT_LOW},
        // A token never initialised has no PIN to count.
        {"", "user_pin_tries_left=0\n", 0},
    };
    for (const auto& c : cases) {
        Configure(c.config);
        SeedState(c.state);
        ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
        // The message joins configuration and state with "|" so a failing case can be told apart.
        EXPECT_EQ(TokenInfo().flags, c.expected) << c.config << "|" << c.state;
        Unload();
    }
}

// Two real certificates, made once for the suite by openssl, which every test machine has.
class SimCertificates : public SimToken {
  protected:
    // Runs once for the whole suite. Each name gets a self-signed RSA certificate in DER with an
    // unencrypted key, subject CN set to that name and valid for one day. openssl's error output
    // is discarded, so the failure message shows only the command.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/p11sim-certs.XXXXXX";
        // mkdtemp replaces the XXXXXX in place, which is why the pattern is a writable array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        certificateFolder = new std::filesystem::path(pattern);
        for (const char* name : {"first", "second"}) {
            const std::filesystem::path base = *certificateFolder / name;
            const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" +
                                        base.string() + ".key' -subj /CN=" + name +
                                        " -days 1 -outform DER -out '" + base.string() +
                                        ".der' 2>/dev/null";
            // An ASSERT here returns from SetUpTestSuite, so no certificate after a failed one is
            // made.
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
    }

    // The error_code overload of remove_all reports a failure instead of throwing it during
    // teardown.
    static void TearDownTestSuite() {
        std::error_code ignored;
        std::filesystem::remove_all(*certificateFolder, ignored);
        delete certificateFolder;
        certificateFolder = nullptr;
    }

    // The raw certificate bytes, for comparing with what CKA_VALUE returns.
    static std::string Der(const char* name) {
        return ReadFile(*certificateFolder / (std::string(name) + ".der"));
    }

    // The path text used in certificate= configuration lines.
    static std::string Path(const char* name) {
        return (*certificateFolder / (std::string(name) + ".der")).string();
    }

    // Starts a search with the template; an empty template matches every object. The loop asks for
    // one handle per call until a call returns none or fails, and the search is then ended so the
    // session can start another. Handles come back in the order the module gives them.
    std::vector<CK_OBJECT_HANDLE> Find(CK_SESSION_HANDLE session, std::vector<CK_ATTRIBUTE> templ) {
        std::vector<CK_OBJECT_HANDLE> found;
        EXPECT_EQ(list->C_FindObjectsInit(session, templ.data(), templ.size()), CKR_OK);
        // One at a time, so that the search carries on where it stopped.
        CK_OBJECT_HANDLE object = 0;
        CK_ULONG count = 0;
        while (list->C_FindObjects(session, &object, 1, &count) == CKR_OK && count == 1) {
            found.push_back(object);
        }
        // A loop that ended on an error rather than an empty batch leaves count at 1 and fails
        // here.
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(list->C_FindObjectsFinal(session), CKR_OK);
        return found;
    }

    // The usual two calls: one with a null pValue to learn the length, then one with a buffer of
    // exactly that length. The raw bytes are returned, so CK_ULONG attributes are compared with
    // Ulong.
    std::string Attribute(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                          CK_ATTRIBUTE_TYPE type) {
        CK_ATTRIBUTE attribute{type, nullptr, 0};
        EXPECT_EQ(list->C_GetAttributeValue(session, object, &attribute, 1), CKR_OK);
        std::string value(attribute.ulValueLen, '\0');
        attribute.pValue = value.data();
        EXPECT_EQ(list->C_GetAttributeValue(session, object, &attribute, 1), CKR_OK);
        EXPECT_EQ(attribute.ulValueLen, value.size());
        return value;
    }

    // The CK_ULONG's bytes in native order, which is how class and certificate type come back from
    // C_GetAttributeValue.
    static std::string Ulong(CK_ULONG value) {
        return std::string(reinterpret_cast<const char*>(&value), sizeof value);
    }

    // Static and shared by every test in the suite; it is set in SetUpTestSuite and freed in
    // TearDownTestSuite.
    static inline std::filesystem::path* certificateFolder = nullptr;
};

// Of six certificate lines, a missing file, a folder, an empty file and an oversized file are left
// out. The two readable ones are served in configuration order, with the label before the "|" as
// CKA_LABEL.
TEST_F(SimCertificates, ServesTheReadableFilesInOrderAndLeavesOutTheRest) {
    WriteFile(folder / "empty.der", "");
    // 64 * 1024 + 1 = 65537 bytes, one past 64 KiB.
    WriteFile(folder / "huge.der", std::string(64 * 1024 + 1, '\x30'));
    Configure("certificate=Signing|" + Path("first") + "\n" + "certificate=Missing|" +
              (folder / "nowhere.der").string() + "\n" + "certificate=Folder|" + folder.string() +
              "\n" + "certificate=Empty|" + (folder / "empty.der").string() + "\n" +
              "certificate=Huge|" + (folder / "huge.der").string() + "\n" +
              "certificate=Authentication|" + Path("second") + "\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    // A read-only session and a read-write one see the same objects.
    for (const CK_FLAGS flags : {CKF_SERIAL_SESSION, CKF_SERIAL_SESSION | CKF_RW_SESSION}) {
        const CK_SESSION_HANDLE session = Open(flags);
        const std::vector<CK_OBJECT_HANDLE> all = Find(session, {});
        // An ASSERT, so the loop below never indexes past expected.
        ASSERT_EQ(all.size(), 2u) << flags;
        const struct {
            std::string label;
            std::string der;
        } expected[] = {{"Signing", Der("first")}, {"Authentication", Der("second")}};
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(Attribute(session, all[i], CKA_CLASS), Ulong(CKO_CERTIFICATE));
            EXPECT_EQ(Attribute(session, all[i], CKA_CERTIFICATE_TYPE), Ulong(CKC_X_509));
            EXPECT_EQ(Attribute(session, all[i], CKA_LABEL), expected[i].label);
            EXPECT_EQ(Attribute(session, all[i], CKA_VALUE), expected[i].der);
        }
        // Each pass closes its session before opening one with the other flags.
        EXPECT_EQ(list->C_CloseSession(session), CKR_OK);
    }
}

// Handles are numbered from 1 in configuration order, so Signing is 1 and Authentication is 2. A
// template attribute matches only when both its length and its bytes match. The prefix "Auth", a
// one-byte class, and an attribute certificates don't have all match nothing.
TEST_F(SimCertificates, TemplatesSelectByClassAndValue) {
    Configure("certificate=Signing|" + Path("first") + "\ncertificate=Authentication|" +
              Path("second") + "\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    const CK_SESSION_HANDLE session = Open(CKF_SERIAL_SESSION);
    // These locals hold the values whose addresses go into the templates, so they must outlive
    // every case.
    CK_OBJECT_CLASS certificate = CKO_CERTIFICATE;
    CK_OBJECT_CLASS privateKey = CKO_PRIVATE_KEY;
    CK_CERTIFICATE_TYPE x509 = CKC_X_509;
    // Writable arrays because pValue is a non-const pointer. strlen leaves out the terminating
    // zero, so the label's length is 14.
    char label[] = "Authentication";
    char prefix[] = "Auth";
    CK_KEY_TYPE rsa = CKK_RSA;
    const struct {
        const char* what;
        std::vector<CK_ATTRIBUTE> templ;
        std::vector<CK_OBJECT_HANDLE> expected;
    } cases[] = {
        {"certificates", {{CKA_CLASS, &certificate, sizeof certificate}}, {1, 2}},
        {"private keys", {{CKA_CLASS, &privateKey, sizeof privateKey}}, {}},
        {"X.509 certificates",
         {{CKA_CLASS, &certificate, sizeof certificate},
          {CKA_CERTIFICATE_TYPE, &x509, sizeof x509}},
         {1, 2}},
        {"by label", {{CKA_LABEL, label, std::strlen(label)}}, {2}},
        {"a label's prefix is not the label", {{CKA_LABEL, prefix, std::strlen(prefix)}}, {}},
        {"an attribute certificates lack", {{CKA_KEY_TYPE, &rsa, sizeof rsa}}, {}},
        {"a class of the wrong size", {{CKA_CLASS, &certificate, 1}}, {}},
    };
    // One session serves every case, since Find ends each search before the next begins.
    for (const auto& c : cases) {
        EXPECT_EQ(Find(session, c.templ), c.expected) << c.what;
    }
}

// A null pValue asks only for the size, whatever ulValueLen holds, as the 99 shows. A short buffer
// or an attribute the object lacks sets that entry's length to CK_UNAVAILABLE_INFORMATION while
// the other entries are still filled. "Signing" gives the label length of 7.
TEST_F(SimCertificates, AttributeCallsReportSizesAndMisfitsAttributeByAttribute) {
    Configure("certificate=Signing|" + Path("first") + "\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    const CK_SESSION_HANDLE session = Open(CKF_SERIAL_SESSION);
    const std::string der = Der("first");
    const CK_ULONG unavailable = CK_UNAVAILABLE_INFORMATION;

    CK_OBJECT_CLASS objectClass = 0;
    // Filled with 'x' so the end of the test can show that nothing was written into it; 4 bytes is
    // less than the label's 7.
    char small[4] = {'x', 'x', 'x', 'x'};
    CK_BYTE modulus[8] = {};
    // Exactly the DER size, so CKA_VALUE fits.
    std::vector<char> value(der.size());
    const struct {
        const char* what;
        std::vector<CK_ATTRIBUTE> templ;
        CK_RV expected;
        std::vector<CK_ULONG> lengths;
    } cases[] = {
        {"sizes only",
         {{CKA_LABEL, nullptr, 0}, {CKA_VALUE, nullptr, 99}},
         CKR_OK,
         {7, der.size()}},
        {"a buffer too small, the others filled",
         {{CKA_CLASS, &objectClass, sizeof objectClass}, {CKA_LABEL, small, sizeof small}},
         CKR_BUFFER_TOO_SMALL,
         {sizeof objectClass, unavailable}},
        {"an attribute it lacks, the others filled",
         {{CKA_MODULUS, modulus, sizeof modulus}, {CKA_VALUE, value.data(), value.size()}},
         CKR_ATTRIBUTE_TYPE_INVALID,
         {unavailable, der.size()}},
        {"both misfits",
         {{CKA_LABEL, small, sizeof small}, {CKA_MODULUS, modulus, sizeof modulus}},
         CKR_BUFFER_TOO_SMALL,
         {unavailable, unavailable}},
    };
    // Taken by copy because the cases are const: a const vector's data() could not be passed as a
    // writable template. Each case's lengths are reset on every run, while the pValue pointers
    // still reach the shared buffers.
    for (auto c : cases) {
        // Handle 1 is the only certificate configured.
        const CK_RV result = list->C_GetAttributeValue(session, 1, c.templ.data(), c.templ.size());
        // Only the "both misfits" case has both lengths unavailable.
        if (c.lengths[0] == unavailable && c.lengths[1] == unavailable) {
            // With both faults either result is right.
            EXPECT_TRUE(result == CKR_BUFFER_TOO_SMALL || result == CKR_ATTRIBUTE_TYPE_INVALID)
                << c.what << ": " << result;
        } else {
            EXPECT_EQ(result, c.expected) << c.what;
        }
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_EQ(c.templ[i].ulValueLen, c.lengths[i]) << c.what << ", attribute " << i;
        }
    }
    // The class from the second case and the value from the third were written even though those
    // calls failed.
    EXPECT_EQ(objectClass, CKO_CERTIFICATE);
    EXPECT_EQ(std::string(value.begin(), value.end()), der);
    EXPECT_EQ(std::string(small, sizeof small), "xxxx") << "nothing written into a short buffer";
}

// With slots=1,2 and tokens=1, slot 2 exists without a token and slot 3 does not exist. Opening
// without CKF_SERIAL_SESSION is refused as parallel, and a null handle pointer is refused as a bad
// argument.
TEST_F(SimCertificates, SessionAndSearchCallsRefuseWhatTheyCannotServe) {
    Configure("slots=1,2\ntokens=1\ncertificate=Signing|" + Path("first") + "\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    CK_SESSION_HANDLE session = 0;
    EXPECT_EQ(list->C_OpenSession(1, 0, nullptr, nullptr, &session),
              CKR_SESSION_PARALLEL_NOT_SUPPORTED);
    EXPECT_EQ(list->C_OpenSession(3, CKF_SERIAL_SESSION, nullptr, nullptr, &session),
              CKR_SLOT_ID_INVALID);
    EXPECT_EQ(list->C_OpenSession(2, CKF_SERIAL_SESSION, nullptr, nullptr, &session),
              CKR_TOKEN_NOT_PRESENT);
    EXPECT_EQ(list->C_OpenSession(1, CKF_SERIAL_SESSION, nullptr, nullptr, nullptr),
              CKR_ARGUMENTS_BAD);

    session = Open(CKF_SERIAL_SESSION);
    CK_SESSION_INFO info{};
    ASSERT_EQ(list->C_GetSessionInfo(session, &info), CKR_OK);
    // No login has happened, so a read-only session is public.
    EXPECT_EQ(info.state, CKS_RO_PUBLIC_SESSION);
    EXPECT_EQ(TokenInfo().ulSessionCount, 1u);
    EXPECT_EQ(TokenInfo().ulRwSessionCount, 0u);

    CK_OBJECT_HANDLE objects[4] = {};
    CK_ULONG count = 7;
    CK_ATTRIBUTE label{CKA_LABEL, nullptr, 0};
    // Find and Final before any Init are refused.
    EXPECT_EQ(list->C_FindObjects(session, objects, 4, &count), CKR_OPERATION_NOT_INITIALIZED);
    EXPECT_EQ(list->C_FindObjectsFinal(session), CKR_OPERATION_NOT_INITIALIZED);
    // A null template with a nonzero count is refused, and so is an entry with a null value but a
    // nonzero length.
    EXPECT_EQ(list->C_FindObjectsInit(session, nullptr, 1), CKR_ARGUMENTS_BAD);
    CK_ATTRIBUTE noValue{CKA_CLASS, nullptr, sizeof(CK_OBJECT_CLASS)};
    EXPECT_EQ(list->C_FindObjectsInit(session, &noValue, 1), CKR_ARGUMENTS_BAD);
    // A null template with count 0 matches everything; a second Init while the search is active is
    // refused.
    ASSERT_EQ(list->C_FindObjectsInit(session, nullptr, 0), CKR_OK);
    EXPECT_EQ(list->C_FindObjectsInit(session, nullptr, 0), CKR_OPERATION_ACTIVE);
    EXPECT_EQ(list->C_FindObjects(session, objects, 4, nullptr), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(list->C_FindObjects(session, nullptr, 4, &count), CKR_ARGUMENTS_BAD);
    // There is room for 4 handles, but only one object exists.
    ASSERT_EQ(list->C_FindObjects(session, objects, 4, &count), CKR_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(list->C_FindObjectsFinal(session), CKR_OK);
    // Handles 0 and 2 name nothing, since the only object is 1.
    EXPECT_EQ(list->C_GetAttributeValue(session, 0, &label, 1), CKR_OBJECT_HANDLE_INVALID);
    EXPECT_EQ(list->C_GetAttributeValue(session, 2, &label, 1), CKR_OBJECT_HANDLE_INVALID);
    EXPECT_EQ(list->C_GetAttributeValue(session, 1, nullptr, 1), CKR_ARGUMENTS_BAD);

    ASSERT_EQ(list->C_CloseSession(session), CKR_OK);
    // After closing, the handle is unknown to every call.
    EXPECT_EQ(list->C_CloseSession(session), CKR_SESSION_HANDLE_INVALID);
    EXPECT_EQ(list->C_FindObjectsInit(session, nullptr, 0), CKR_SESSION_HANDLE_INVALID);
    EXPECT_EQ(list->C_GetAttributeValue(session, 1, &label, 1), CKR_SESSION_HANDLE_INVALID);
    EXPECT_EQ(list->C_GetSessionInfo(session, &info), CKR_SESSION_HANDLE_INVALID);

    // Sessions end with the module: a handle from before C_Finalize means nothing after.
    session = Open(CKF_SERIAL_SESSION | CKF_RW_SESSION);
    // The read-write session shows up in ulRwSessionCount.
    EXPECT_EQ(TokenInfo().ulRwSessionCount, 1u);
    ASSERT_EQ(list->C_Finalize(nullptr), CKR_OK);
    // Before re-initialising, calls are refused for the module's state, before any handle is
    // checked.
    EXPECT_EQ(list->C_CloseSession(session), CKR_CRYPTOKI_NOT_INITIALIZED);
    ASSERT_EQ(list->C_Initialize(nullptr), CKR_OK);
    EXPECT_EQ(list->C_CloseSession(session), CKR_SESSION_HANDLE_INVALID);
    EXPECT_EQ(TokenInfo().ulSessionCount, 0u);
}

// The wrong-PIN count starts from the full three tries. A right PIN restores them and removes the
// tries line. After the change the current PIN is 246810, so 135790, the empty string and 2468100
// each count as wrong: 2, 1, then 0 tries left. At 0 the token is locked.
TEST_F(SimToken, SetPinCountsWrongPinsDownToALockAndARightOneResetsTheCount) {
    SeedState("label=Nimbo Token\nso_pin=k3vorne\nuser_pin=135790\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    const CK_SESSION_HANDLE session = Open(CKF_SERIAL_SESSION | CKF_RW_SESSION);

    // A right PIN after one wrong one gives all three tries back.
    EXPECT_EQ(SetPin(session, "000000", "246810"), CKR_PIN_INCORRECT);
    // One try lost out of three raises only COUNT_LOW.
    EXPECT_EQ(TokenInfo().flags & kCounterFlags, CKF_USER_PIN_COUNT_LOW);
    EXPECT_EQ(SetPin(session, "135790", "246810"), CKR_OK);
    EXPECT_EQ(TokenInfo().flags, kInitialisedFlags);
    // The leading "\n" makes the search match a whole line, not the tail of a longer key.
    EXPECT_NE(State().find("\nuser_pin=246810\n"), std::string::npos) << State();
    // A full count is stored by leaving the tries line out.
    EXPECT_EQ(State().find("user_pin_tries_left"), std::string::npos) << State();

    const struct {
        const char* oldPin;
        CK_RV expected;
        CK_FLAGS flags;
        const char* triesLeft;
    } steps[] = {
        {"135790", CKR_PIN_INCORRECT, CKF_USER_PIN_COUNT_LOW, "2"},
        {"", CKR_PIN_INCORRECT, CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_FINAL_TRY, "1"},
        {"2468100", CKR_PIN_INCORRECT, CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_LOCKED, "0"},
        // Locked: even the right PIN is refused, and nothing changes.
        {"246810", CKR_PIN_LOCKED, CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_LOCKED, "0"},
    };
    for (const auto& step : steps) {
        // Every step fails, so 975310 is never stored.
        EXPECT_EQ(SetPin(session, step.oldPin, "975310"), step.expected) << step.oldPin;
        EXPECT_EQ(TokenInfo().flags, kInitialisedFlags | step.flags) << step.oldPin;
        EXPECT_NE(State().find(std::string("\nuser_pin_tries_left=") + step.triesLeft + "\n"),
                  std::string::npos)
            << State();
    }
    // No failed or refused call changed the stored PIN.
    EXPECT_NE(State().find("\nuser_pin=246810\n"), std::string::npos) << State();

    // Another load of the module (as another process would) reads the counter from the file.
    Unload();
    // The reload reads the counter from the state file; a locked count stays locked.
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    EXPECT_EQ(TokenInfo().flags & kCounterFlags, CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_LOCKED);

    // Initialising the token again unlocks it with a fresh count.
    token::TokenInitRecord record = token::MakeTokenInitRecord("135790");
    // Re-initialising slot 1's token clears both the lock flags and the tries line. The PIN given
    // to MakeTokenInitRecord is afterwards accepted as the current one.
    ASSERT_EQ(extInitToken(1, &record), CKR_OK);
    EXPECT_EQ(TokenInfo().flags, kInitialisedFlags);
    EXPECT_EQ(State().find("user_pin_tries_left"), std::string::npos) << State();
    const CK_SESSION_HANDLE again = Open(CKF_SERIAL_SESSION | CKF_RW_SESSION);
    EXPECT_EQ(SetPin(again, "135790", "975310"), CKR_OK);
}

// The configured tries set how many wrong PINs lock the token. With pin_tries=4: 3 and 2 left give
// COUNT_LOW, 1 left adds FINAL_TRY, 0 gives LOCKED. With pin_tries=1, the first wrong PIN locks
// it.
TEST_F(SimToken, SetPinHonoursTheConfiguredTries) {
    const struct {
        const char* config;
        std::vector<CK_FLAGS> flagsAfterEachWrongPin;
    } cases[] = {
        {"pin_tries=1\n", {CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_LOCKED}},
        {"pin_tries=2\n",
         {CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_FINAL_TRY,
          CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_LOCKED}},
        {"pin_tries=4\n",
         {CKF_USER_PIN_COUNT_LOW, CKF_USER_PIN_COUNT_LOW,
          CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_FINAL_TRY,
          CKF_USER_PIN_COUNT_LOW | CKF_USER_PIN_LOCKED}},
    };
    for (const auto& c : cases) {
        Configure(c.config);
        // Seeding the state again drops the previous case's lock before the reload.
        SeedState("label=T\nuser_pin=135790\n");
        ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
        const CK_SESSION_HANDLE session = Open(CKF_SERIAL_SESSION | CKF_RW_SESSION);
        for (const CK_FLAGS flags : c.flagsAfterEachWrongPin) {
            EXPECT_EQ(SetPin(session, "999999", "246810"), CKR_PIN_INCORRECT) << c.config;
            EXPECT_EQ(TokenInfo().flags & kCounterFlags, flags) << c.config;
        }
        // Once locked, even the right PIN is refused.
        EXPECT_EQ(SetPin(session, "135790", "246810"), CKR_PIN_LOCKED) << c.config;
        Unload();
    }
}

// Each refusal is checked with both the right and a wrong current PIN; the result is the same and
// the state file stays byte for byte unchanged, so no try was spent. The new-PIN lengths show the
// accepted range: 5 and 16 bytes and the empty PIN are refused, 6 and 15 are taken.
TEST_F(SimToken, SetPinRefusalsCostNoTry) {
    Configure("slots=1,2\n");
    const std::string state = "label=T\nuser_pin=135790\n";
    SeedState(state);
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    const CK_SESSION_HANDLE readOnly = Open(CKF_SERIAL_SESSION);
    const CK_SESSION_HANDLE readWrite = Open(CKF_SERIAL_SESSION | CKF_RW_SESSION);
    const struct {
        const char* what;
        CK_SESSION_HANDLE session;
        std::string newPin;
        CK_RV expected;
    } cases[] = {
        {"read-only session", readOnly, "246810", CKR_SESSION_READ_ONLY},
        {"unknown session", 99, "246810", CKR_SESSION_HANDLE_INVALID},
        {"new PIN too short", readWrite, "24681", CKR_PIN_LEN_RANGE},
        {"new PIN too long", readWrite, "1234567890123456", CKR_PIN_LEN_RANGE},
        {"new PIN empty", readWrite, "", CKR_PIN_LEN_RANGE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetPin(c.session, "135790", c.newPin), c.expected) << c.what;
        // Neither a wrong current PIN nor a right one was looked at.
        EXPECT_EQ(SetPin(c.session, "000000", c.newPin), c.expected) << c.what;
        // An unchanged whole file also shows that no tries line was written.
        EXPECT_EQ(State(), state) << c.what;
    }
    // A null current PIN with a nonzero length is refused before any PIN is checked.
    EXPECT_EQ(list->C_SetPIN(readWrite, nullptr, 6, nullptr, 0), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(State(), state);

    // The longest and shortest PINs the token reports are taken.
    EXPECT_EQ(SetPin(readWrite, "135790", "123456789012345"), CKR_OK);
    // Back to the original 6-byte PIN, which is the shortest accepted.
    EXPECT_EQ(SetPin(readWrite, "123456789012345", "135790"), CKR_OK);

    // With the state file emptied under the loaded module, C_SetPIN finds no user PIN, so it goes
    // by the file's current content.
    SeedState("");
    EXPECT_EQ(SetPin(readWrite, "", "246810"), CKR_USER_PIN_NOT_INITIALIZED)
        << "a blank token has no PIN to change";
}

TEST_F(SimToken, SetPinReportsAStateFileItCannotWrite) {
    SeedState("label=T\nuser_pin=135790\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    const CK_SESSION_HANDLE session = Open(CKF_SERIAL_SESSION | CKF_RW_SESSION);
    // The replacement is written beside the file first; a folder in its way stops it.
    std::filesystem::create_directory(statePath.string() + ".new");
    // The subfolder makes .new a folder with something in it. The state file's own path is
    // untouched, so the check below shows what a failed write leaves.
    std::filesystem::create_directory(statePath.string() + ".new/blocker");
    // The failed write is reported as CKR_DEVICE_ERROR, and the old PIN remains stored.
    EXPECT_EQ(SetPin(session, "135790", "246810"), CKR_DEVICE_ERROR);
    EXPECT_EQ(State(), "label=T\nuser_pin=135790\n");
}

}  // namespace
}  // namespace kestrove::p11sim::testing
