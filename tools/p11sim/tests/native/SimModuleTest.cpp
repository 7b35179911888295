// The native simulator driven through its lists, as the tool drives the real module: the
// standard entries' results and their error cases, the injected failures, and ExtInitToken
// writing the token to the state file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "token/TokenInitRecord.h"
#include "tools/p11sim/tests/native/SimulatorFixture.h"

namespace kestrove::p11sim::testing {
namespace {

using token::MakeTokenInitRecord;
using token::TokenInitRecord;

class Simulator : public SimulatorFixture {
  protected:
    // The two-call listing: first the count, then the ids; the vector is cut to the count returned
    // in case the second call gives fewer.
    std::vector<CK_SLOT_ID> SlotList(CK_BBOOL tokenPresent) {
        CK_ULONG count = 0;
        EXPECT_EQ(list->C_GetSlotList(tokenPresent, nullptr, &count), CKR_OK);
        std::vector<CK_SLOT_ID> ids(count);
        EXPECT_EQ(list->C_GetSlotList(tokenPresent, ids.data(), &count), CKR_OK);
        ids.resize(count);
        return ids;
    }

    std::string TokenLabel(CK_SLOT_ID slot) {
        CK_TOKEN_INFO info{};
        EXPECT_EQ(list->C_GetTokenInfo(slot, &info), CKR_OK);
        // Field returns the whole fixed-size label, blank padding included.
        return Field(info.label);
    }
};

TEST_F(Simulator, EveryImplementedEntryWaitsForInitialize) {
    // Load only, without C_Initialize.
    ASSERT_NO_FATAL_FAILURE(Load());
    CK_INFO info{};
    CK_SLOT_INFO slotInfo{};
    CK_TOKEN_INFO tokenInfo{};
    CK_ULONG count = 0;
    TokenInitRecord record = MakeTokenInitRecord("135790");
    EXPECT_EQ(list->C_Finalize(nullptr), CKR_CRYPTOKI_NOT_INITIALIZED);
    EXPECT_EQ(list->C_GetInfo(&info), CKR_CRYPTOKI_NOT_INITIALIZED);
    EXPECT_EQ(list->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_CRYPTOKI_NOT_INITIALIZED);
    EXPECT_EQ(list->C_GetSlotInfo(1, &slotInfo), CKR_CRYPTOKI_NOT_INITIALIZED);
    EXPECT_EQ(list->C_GetTokenInfo(1, &tokenInfo), CKR_CRYPTOKI_NOT_INITIALIZED);
    EXPECT_EQ(extInitToken(1, &record), CKR_CRYPTOKI_NOT_INITIALIZED);
    // A call refused this early must not create the state file.
    EXPECT_FALSE(std::filesystem::exists(statePath)) << "an uninitialised module wrote";
}

TEST_F(Simulator, InitializeOnceAndFinalizeOnce) {
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(list->C_Initialize(nullptr), CKR_OK);
    // A second C_Initialize is refused; C_Finalize with a non-null reserved argument is refused
    // and leaves the module initialised, so the next one succeeds.
    EXPECT_EQ(list->C_Initialize(nullptr), CKR_CRYPTOKI_ALREADY_INITIALIZED);
    int reserved = 0;
    EXPECT_EQ(list->C_Finalize(&reserved), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(list->C_Finalize(nullptr), CKR_OK);
    EXPECT_EQ(list->C_Finalize(nullptr), CKR_CRYPTOKI_NOT_INITIALIZED);
    EXPECT_EQ(list->C_Initialize(nullptr), CKR_OK) << "a finalised module starts again";
}

// Do-nothing mutex callbacks: only whether each one is set matters to the cases below.
CK_RV FakeCreate(void**) { return CKR_OK; }
CK_RV FakeMutex(void*) { return CKR_OK; }

TEST_F(Simulator, InitializeChecksItsArguments) {
    // Sets the flags and the first `functions` of the four callbacks, in the order create,
    // destroy, lock, unlock.
    const auto locking = [](CK_FLAGS flags, int functions) {
        CK_C_INITIALIZE_ARGS args{};
        args.flags = flags;
        if (functions > 0) args.CreateMutex = &FakeCreate;
        if (functions > 1) args.DestroyMutex = &FakeMutex;
        if (functions > 2) args.LockMutex = &FakeMutex;
        if (functions > 3) args.UnlockMutex = &FakeMutex;
        return args;
    };
    int somewhere = 0;
    CK_C_INITIALIZE_ARGS reserved = locking(0, 0);
    reserved.pReserved = &somewhere;
    // Accepted: no locking, system locking, or system locking with all four callbacks. Callbacks
    // alone give CKR_CANT_LOCK; a partial set or a non-null pReserved gives CKR_ARGUMENTS_BAD.
    const struct {
        const char* what;
        CK_C_INITIALIZE_ARGS args;
        CK_RV expected;
    } cases[] = {
        {"no locking at all", locking(0, 0), CKR_OK},
        {"the system's locking", locking(CKF_OS_LOCKING_OK, 0), CKR_OK},
        {"either locking", locking(CKF_OS_LOCKING_OK, 4), CKR_OK},
        {"only the caller's locking", locking(0, 4), CKR_CANT_LOCK},
        {"some mutex functions", locking(CKF_OS_LOCKING_OK, 2), CKR_ARGUMENTS_BAD},
        {"reserved set", reserved, CKR_ARGUMENTS_BAD},
    };
    ASSERT_NO_FATAL_FAILURE(Load());
    // Copied, since C_Initialize takes a non-const pointer.
    for (auto c : cases) {
        EXPECT_EQ(list->C_Initialize(&c.args), c.expected) << c.what;
        if (c.expected == CKR_OK) {
            // Finalise after each success so the next case starts uninitialised.
            EXPECT_EQ(list->C_Finalize(nullptr), CKR_OK);
        }
    }
}

TEST_F(Simulator, InjectedInitializeResultLeavesItUninitialised) {
    Configure("initialize_result=0x30\n");
    ASSERT_NO_FATAL_FAILURE(Load());
    EXPECT_EQ(list->C_Initialize(nullptr), CKR_DEVICE_ERROR);
    CK_ULONG count = 0;
    EXPECT_EQ(list->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_CRYPTOKI_NOT_INITIALIZED);
    // The configuration is read at each C_Initialize, so a test can heal the module.
    Configure("initialize_result=0\n");
    EXPECT_EQ(list->C_Initialize(nullptr), CKR_OK);
}

// all is the full slot list in configured order; withToken is the list when only slots holding a
// token are asked for.
struct SlotCase {
    const char* name;
    const char* config;
    std::vector<CK_SLOT_ID> all;
    std::vector<CK_SLOT_ID> withToken;
};

// Named, so that ctest lists the case rather than its bytes.
void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.name; }

class SimulatorSlots : public Simulator, public ::testing::WithParamInterface<SlotCase> {};

// Besides the token bit, each slot reports exactly removable and hardware; its description is
// "Simulated reader" and the id, blank-padded to 64 bytes.
TEST_P(SimulatorSlots, ListsSlotsAndFiltersThoseWithATokenAsInfoSays) {
    Configure(GetParam().config);
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    EXPECT_EQ(SlotList(CK_FALSE), GetParam().all);
    EXPECT_EQ(SlotList(CK_TRUE), GetParam().withToken);
    for (const CK_SLOT_ID id : GetParam().all) {
        CK_SLOT_INFO info{};
        ASSERT_EQ(list->C_GetSlotInfo(id, &info), CKR_OK);
        const bool token = std::find(GetParam().withToken.begin(), GetParam().withToken.end(),
                                     id) != GetParam().withToken.end();
        EXPECT_EQ((info.flags & CKF_TOKEN_PRESENT) != 0, token) << id;
        EXPECT_EQ(info.flags & ~CKF_TOKEN_PRESENT, CKF_REMOVABLE_DEVICE | CKF_HW_SLOT);
        EXPECT_EQ(Field(info.slotDescription),
                  Padded("Simulated reader " + std::to_string(id), 64));
        EXPECT_EQ(Field(info.manufacturerID), Padded("Kestrove developers", 32));
        CK_TOKEN_INFO tokenInfo{};
        // Token information exists only for the slots holding a token.
        EXPECT_EQ(list->C_GetTokenInfo(id, &tokenInfo), token ? CKR_OK : CKR_TOKEN_NOT_PRESENT);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Configurations, SimulatorSlots,
    ::testing::Values(SlotCase{"default", "", {1}, {1}}, SlotCase{"no_slot", "slots=\n", {}, {}},
                      SlotCase{"no_token", "slots=0,1\ntokens=\n", {0, 1}, {}},
                      SlotCase{"one_of_three", "slots=0,1,2\ntokens=2\n", {0, 1, 2}, {2}},
                      SlotCase{"several", "slots=5,3,9\ntokens=9,5\n", {5, 3, 9}, {5, 9}},
                      SlotCase{"garbage_keeps_default", "slots=one\n\x01\x02=\n", {1}, {1}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Simulator, SlotListReportsTheRoomItNeeds) {
    Configure("slots=1,2,3\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    // The 77s show whether anything was written.
    CK_SLOT_ID ids[3] = {77, 77, 77};
    CK_ULONG count = 2;
    // A count of 2 for three slots is too small: the call sets count to the 3 needed and leaves
    // the buffer alone.
    EXPECT_EQ(list->C_GetSlotList(CK_FALSE, ids, &count), CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(ids[0], 77u) << "nothing is written into a list that is too short";
    count = 0;
    // A zero count with a non-null buffer is also too small, while a null count pointer is refused
    // outright.
    EXPECT_EQ(list->C_GetSlotList(CK_TRUE, ids, &count), CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(list->C_GetSlotList(CK_TRUE, ids, nullptr), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(list->C_GetSlotList(CK_TRUE, nullptr, nullptr), CKR_ARGUMENTS_BAD);
    count = 3;
    EXPECT_EQ(list->C_GetSlotList(CK_TRUE, ids, &count), CKR_OK);
    EXPECT_EQ(std::vector<CK_SLOT_ID>(ids, ids + 3), (std::vector<CK_SLOT_ID>{1, 2, 3}));
}

// The tool's two-call listing meets a token plugged in between the calls.
TEST_F(Simulator, SlotsAddedAfterTheCountMakeTheSecondCallTooSmall) {
    // After the first count, two slots holding tokens are added: the count call sees slot 5 only,
    // and the filling call finds three.
    Configure("slots=1,5\ntokens=5\nslots_added_after_count=2\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    CK_ULONG count = 0;
    ASSERT_EQ(list->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_OK);
    EXPECT_EQ(count, 1u);
    std::vector<CK_SLOT_ID> ids(count);
    EXPECT_EQ(list->C_GetSlotList(CK_TRUE, ids.data(), &count), CKR_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 3u);
    // The new slots hold tokens, and the module grows only once per initialisation.
    EXPECT_EQ(SlotList(CK_TRUE), (std::vector<CK_SLOT_ID>{5, 6, 7}));
    EXPECT_EQ(SlotList(CK_FALSE), (std::vector<CK_SLOT_ID>{1, 5, 6, 7}));
    CK_TOKEN_INFO info{};
    EXPECT_EQ(list->C_GetTokenInfo(7, &info), CKR_OK);

    // Finalising and initialising again starts from the configured slots, and the additions are
    // armed again.
    ASSERT_EQ(list->C_Finalize(nullptr), CKR_OK);
    ASSERT_EQ(list->C_Initialize(nullptr), CKR_OK);
    ASSERT_EQ(list->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_OK);
    EXPECT_EQ(count, 1u) << "a new initialisation starts from the configured slots";
    EXPECT_EQ(list->C_GetSlotList(CK_TRUE, ids.data(), &count), CKR_BUFFER_TOO_SMALL)
        << "and the tokens are plugged in again";
}

TEST_F(Simulator, SlotAndTokenInfoRefuseUnknownSlotsAndNullResults) {
    Configure("slots=1,2\ntokens=1\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    CK_SLOT_INFO slotInfo{};
    CK_TOKEN_INFO tokenInfo{};
    // An unknown id gives CKR_SLOT_ID_INVALID, an empty slot gives CKR_TOKEN_NOT_PRESENT, and a
    // null result pointer gives CKR_ARGUMENTS_BAD.
    EXPECT_EQ(list->C_GetSlotInfo(3, &slotInfo), CKR_SLOT_ID_INVALID);
    EXPECT_EQ(list->C_GetSlotInfo(1, nullptr), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(list->C_GetTokenInfo(3, &tokenInfo), CKR_SLOT_ID_INVALID);
    EXPECT_EQ(list->C_GetTokenInfo(2, &tokenInfo), CKR_TOKEN_NOT_PRESENT);
    EXPECT_EQ(list->C_GetTokenInfo(1, nullptr), CKR_ARGUMENTS_BAD);
    EXPECT_EQ(list->C_GetInfo(nullptr), CKR_ARGUMENTS_BAD);
}

TEST_F(Simulator, TokenInfoReportsTheStoredLabelBlankPadded) {
    // A present label, even an empty one, marks the token initialised; a longer label is cut to 32
    // bytes, so "A label well over thirty-two bytes long" keeps its first 32; \t is unescaped; a
    // file without label= reads as never initialised.
    const struct {
        const char* state;
        std::string label;
        bool initialised;
    } cases[] = {
        {"", Padded("", 32), false},
        {"label=Nimbo Token\n", Padded("Nimbo Token", 32), true},
        {"label=\n", Padded("", 32), true},
        {"label=A label well over thirty-two bytes long\n", "A label well over thirty-two byt",
         true},
        {"label=tab\\there\n", Padded("tab\there", 32), true},
        {"\x7f\x45LF\x01\x01\x01garbage\nlabel\n", Padded("", 32), false},
    };
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    for (const auto& c : cases) {
        // The state is seeded after initialisation, so each C_GetTokenInfo reads the file anew.
        SeedState(c.state);
        CK_TOKEN_INFO info{};
        ASSERT_EQ(list->C_GetTokenInfo(1, &info), CKR_OK);
        EXPECT_EQ(Field(info.label), c.label) << c.state;
        EXPECT_EQ((info.flags & CKF_TOKEN_INITIALIZED) != 0, c.initialised) << c.state;
        // Model, default serial "SIM" plus the slot id, and PIN lengths 6 to 15 are the same
        // whatever the state.
        EXPECT_EQ(Field(info.model), Padded("p11sim", 16));
        EXPECT_EQ(Field(info.serialNumber), Padded("SIM1", 16));
        EXPECT_EQ(info.ulMinPinLen, 6u);
        EXPECT_EQ(info.ulMaxPinLen, 15u);
    }
}

TEST_F(Simulator, OversizedStateFileIsReadOnlyToItsLimit) {
    // The label comes first; the rest of the file is megabytes of noise without a line end.
    SeedState("label=Big\n" + std::string(4 << 20, 'z'));
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    EXPECT_EQ(TokenLabel(1), Padded("Big", 32));
}

TEST_F(Simulator, GetInfoDescribesTheSimulator) {
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    CK_INFO info{};
    ASSERT_EQ(list->C_GetInfo(&info), CKR_OK);
    // Reports Cryptoki 2.11 with flags 0.
    EXPECT_EQ(info.cryptokiVersion.major, 2);
    EXPECT_EQ(info.cryptokiVersion.minor, 11);
    EXPECT_EQ(Field(info.manufacturerID), Padded("Kestrove developers", 32));
    EXPECT_EQ(Field(info.libraryDescription), Padded("Kestrove token simulator", 32));
    EXPECT_EQ(info.flags, 0u);
}

// A client may call any entry of the list; a hole there would crash it.
TEST_F(Simulator, FunctionListHasEveryEntryAndRefusesTheRest) {
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    // Walks every pointer-sized step from C_Initialize to the end of the struct, treating the
    // entries as consecutive pointers after the version; each must be non-null.
    const char* first = reinterpret_cast<const char*>(&list->C_Initialize);
    const char* end = reinterpret_cast<const char*>(list) + sizeof(CK_FUNCTION_LIST);
    for (const char* entry = first; entry < end; entry += sizeof(void*)) {
        void* pointer = nullptr;
        std::memcpy(&pointer, entry, sizeof pointer);
        EXPECT_NE(pointer, nullptr) << "entry at byte " << entry - first;
    }
    EXPECT_EQ(list->version.major, 2);
    CK_FUNCTION_LIST* again = nullptr;
    // C_GetFunctionList reached through the list returns the same list.
    EXPECT_EQ(list->C_GetFunctionList(&again), CKR_OK);
    EXPECT_EQ(again, list);
    EXPECT_EQ(list->C_GetFunctionList(nullptr), CKR_ARGUMENTS_BAD);

    CK_ULONG count = 0;
    CK_SLOT_ID slot = 0;
    CK_OBJECT_HANDLE object = 0;
    unsigned char pin[] = "135790";
    unsigned char label[32] = {};
    // Entries without an implementation answer CKR_FUNCTION_NOT_SUPPORTED instead of being null.
    EXPECT_EQ(list->C_InitToken(1, pin, 6, label), CKR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(list->C_InitPIN(1, pin, 6), CKR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(list->C_Login(1, CKU_USER, pin, 6), CKR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(list->C_CreateObject(1, nullptr, 0, &object), CKR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(list->C_GetMechanismList(1, nullptr, &count), CKR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(list->C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr), CKR_FUNCTION_NOT_SUPPORTED);
}

TEST_F(Simulator, ExtInitTokenWritesTheTokenAndTheRecordToTheStateFile) {
    Configure("slots=1,2\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    // Distinct values, so a setting written under another's key shows.
    TokenInitRecord record = MakeTokenInitRecord("135790");
    record.setting0 = 7;
    record.setting1 = 8;
    record.setting20 = 20;
    record.setting21 = 21;
    record.setting22 = 22;
    record.setting24 = 0x01020304;
    record.setting28 = 28000;
    record.setting36 = 36;
    EXPECT_EQ(extInitToken(2, &record), CKR_OK);
    // The whole file is checked: setting24 0x01020304 is written as decimal 16909060, last_result
    // as hex 0x0; there is no tries-left line and no window lines since no probe was configured.
    EXPECT_EQ(State(),
              "label=Nimbo Token\n"
              "so_pin=k3vorne\n"
              "user_pin=135790\n"
              "init_count=1\n"
              "init_slot=2\n"
              "call_count=1\n"
              "last_slot=2\n"
              "last_result=0x0\n"
              "setting0=7\n"
              "setting1=8\n"
              "setting20=20\n"
              "setting21=21\n"
              "setting22=22\n"
              "setting24=16909060\n"
              "setting28=28000\n"
              "setting36=36\n");
    EXPECT_EQ(TokenLabel(1), Padded("Nimbo Token", 32));

    // Initialising again counts on from the file, and takes the new PIN.
    TokenInitRecord second = MakeTokenInitRecord("246801");
    // A second initialisation on slot 1: init_count continues from the file's 1 to 2, and setting0
    // returns to MakeTokenInitRecord's 1.
    EXPECT_EQ(extInitToken(1, &second), CKR_OK);
    const std::string state = State();
    EXPECT_NE(state.find("user_pin=246801\ninit_count=2\ninit_slot=1\ncall_count=2\n"),
              std::string::npos)
        << state;
    EXPECT_NE(state.find("setting0=1\n"), std::string::npos) << "the new record's settings";
}

TEST_F(Simulator, InjectedExtInitResultIsReturnedAndTheTokenKept) {
    // 0x6 is CKR_FUNCTION_FAILED; the token seeded here should survive the failed call.
    Configure("ext_init_result=0x6\n");
    SeedState("label=Old\nso_pin=old-so\nuser_pin=old-user\ninit_count=4\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    TokenInitRecord record = MakeTokenInitRecord("135790");
    EXPECT_EQ(extInitToken(1, &record), CKR_FUNCTION_FAILED);
    const std::string state = State();
    // Up to setting0 the file holds the seeded token lines unchanged, then the record of the
    // failed call on slot 1.
    EXPECT_EQ(state.substr(0, state.find("setting0")),
              "label=Old\nso_pin=old-so\nuser_pin=old-user\ninit_count=4\n"
              "call_count=1\nlast_slot=1\nlast_result=0x6\n");
    EXPECT_EQ(TokenLabel(1), Padded("Old", 32));
}

TEST_F(Simulator, ExtInitTokenRefusesBadCallsWithoutTouchingTheState) {
    // 255 bytes is the longest string read from the record; 256 is refused.
    std::string longest(255, 'p');
    std::string tooLong(256, 'p');
    const auto with = [](auto change) {
        TokenInitRecord record = MakeTokenInitRecord("135790");
        change(record);
        return record;
    };
    const struct {
        const char* what;
        CK_SLOT_ID slot;
        std::optional<TokenInitRecord> record;
        CK_RV expected;
    } cases[] = {
        {"unknown slot", 3, MakeTokenInitRecord("135790"), CKR_SLOT_ID_INVALID},
        {"empty slot", 2, MakeTokenInitRecord("135790"), CKR_TOKEN_NOT_PRESENT},
        {"no record", 1, std::nullopt, CKR_ARGUMENTS_BAD},
        {"no label", 1, with([](auto& r) { r.label = nullptr; }), CKR_ARGUMENTS_BAD},
        {"no SO PIN", 1, with([](auto& r) { r.soPin = nullptr; }), CKR_ARGUMENTS_BAD},
        {"no user PIN", 1, with([](auto& r) { r.userPin = nullptr; }), CKR_ARGUMENTS_BAD},
        {"PIN past the read limit", 1, with([&](auto& r) { r.userPin = tooLong.c_str(); }),
         CKR_ARGUMENTS_BAD},
    };
    // Slot 2 exists but holds no token.
    Configure("slots=1,2\ntokens=1\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    for (auto c : cases) {
        EXPECT_EQ(extInitToken(c.slot, c.record ? &*c.record : nullptr), c.expected) << c.what;
        // Each refused call must leave no state file behind.
        EXPECT_FALSE(std::filesystem::exists(statePath)) << c.what;
    }
    TokenInitRecord record = with([&](auto& r) { r.userPin = longest.c_str(); });
    // A string of exactly 255 bytes is accepted and written whole.
    EXPECT_EQ(extInitToken(1, &record), CKR_OK) << "the longest string we read";
    EXPECT_NE(State().find("user_pin=" + longest + "\n"), std::string::npos);
}

// A GUI keeps polling the module while the wipe runs; those calls must not wait for it. The
// call is held until the test lets it go, so a list call that returns while it is still held
// cannot have waited for it.
TEST_F(Simulator, ExtInitTokenBlocksWithoutHoldingUpOtherCalls) {
    // The module creates `started` when the held call begins and waits until `release` exists.
    const std::filesystem::path started = folder / "started";
    const std::filesystem::path release = folder / "release";
    // The longest delay there is: a list call that waited for the held call would return
    // only after it, and fail below rather than hang.
    Configure("ext_init_delay_ms=60000\nprobe_windows=1\nprobe_after_ms=60000\nstarted_file=" +
              started.string() + "\nrelease_file=" + release.string() + "\n");
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    TokenInitRecord record = MakeTokenInitRecord("135790");
    // ExtInitToken runs on its own thread so this thread can call the list meanwhile.
    auto call = std::async(std::launch::async, [&] { return extInitToken(1, &record); });
    while (!std::filesystem::exists(started)) {
        // If the call ends before the started file appears, it never blocked, so the test stops
        // instead of polling forever.
        ASSERT_EQ(call.wait_for(std::chrono::milliseconds(1)), std::future_status::timeout)
            << "the call ended without saying it had started";
    }

    CK_ULONG count = 0;
    // This list call must return while ExtInitToken is still held.
    EXPECT_EQ(list->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(call.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the list call waited for ExtInitToken";
    // Creating the release file lets the held call finish.
    WriteFile(release, "");
    EXPECT_EQ(call.get(), CKR_OK);
    // There are no windows to see natively, but the probe looked, at the release.
    EXPECT_NE(State().find("visible_during_call_count=0\n"), std::string::npos) << State();
    EXPECT_NE(State().find("user_pin=135790\n"), std::string::npos) << State();
}

TEST_F(Simulator, UnwritableStateFileIsADeviceError) {
    // The parent folder does not exist, so writing the state fails and ExtInitToken returns
    // CKR_DEVICE_ERROR.
    setenv(kStateVariable, (folder / "missing" / "state").c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(LoadAndInitialize());
    TokenInitRecord record = MakeTokenInitRecord("135790");
    EXPECT_EQ(extInitToken(1, &record), CKR_DEVICE_ERROR);
}

// Without the variables the files live beside the module, wherever it was copied.
TEST_F(Simulator, FilesDefaultToTheModulesFolder) {
    unsetenv(kConfigVariable);
    unsetenv(kStateVariable);
    const std::filesystem::path moduleFolder = folder / "system32";
    std::filesystem::create_directory(moduleFolder);
    // Copied under another name into a new folder, so the files must be found beside the loaded
    // module's own path, not the build folder.
    std::filesystem::copy_file(P11SIM_MODULE, moduleFolder / "tarnp11v211.so");
    WriteFile(moduleFolder / "p11sim.conf", "slots=4\n");
    // With no variables set, the configuration is read as p11sim.conf from this folder and the
    // state written as p11sim.state.
    ASSERT_NO_FATAL_FAILURE(Load(moduleFolder / "tarnp11v211.so"));
    ASSERT_EQ(list->C_Initialize(nullptr), CKR_OK);
    EXPECT_EQ(SlotList(CK_TRUE), std::vector<CK_SLOT_ID>{4});
    TokenInitRecord record = MakeTokenInitRecord("135790");
    EXPECT_EQ(extInitToken(4, &record), CKR_OK);
    EXPECT_NE(ReadFile(moduleFolder / "p11sim.state").find("init_slot=4\n"), std::string::npos);
}

TEST_F(Simulator, ListsCanBeConfiguredAway) {
    const struct {
        const char* config;
        bool functionList;
        bool auxList;
    } cases[] = {
        {"function_list=null\n", false, true},
        {"aux_function_list=null\n", true, false},
        {"function_list=present\naux_function_list=present\n", true, true},
    };
    // The exports are called directly, without the fixture's loading, to see what each list export
    // hands back.
    void* module = dlopen(P11SIM_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    const auto getList =
        reinterpret_cast<GetFunctionListFunction>(dlsym(module, "C_GetFunctionList"));
    const auto getAux =
        reinterpret_cast<token::GetAuxFunctionListFunction>(dlsym(module, "E_GetAuxFunctionList"));
    for (const auto& c : cases) {
        Configure(c.config);
        // Both outputs start non-null, so a null afterwards proves the module wrote it.
        CK_FUNCTION_LIST* standard = reinterpret_cast<CK_FUNCTION_LIST*>(&module);
        void* aux = &module;
        EXPECT_EQ(getList(&standard), CKR_OK);
        EXPECT_EQ(getAux(&aux), CKR_OK);
        EXPECT_EQ(standard != nullptr, c.functionList) << c.config;
        EXPECT_EQ(aux != nullptr, c.auxList) << c.config;
    }
    // A null output pointer is refused.
    EXPECT_EQ(getAux(nullptr), CKR_ARGUMENTS_BAD);
    dlclose(module);
}

// Three builds: the full module, one without the aux export, and one without the standard export.
TEST(SimulatorVariants, EachLacksExactlyOneExport) {
    const struct {
        const char* path;
        bool functionList;
        bool auxList;
    } cases[] = {
        {P11SIM_MODULE, true, true},
        {P11SIM_NOAUX_MODULE, true, false},
        {P11SIM_NOLIST_MODULE, false, true},
    };
    for (const auto& c : cases) {
        void* module = dlopen(c.path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        EXPECT_EQ(dlsym(module, "C_GetFunctionList") != nullptr, c.functionList) << c.path;
        EXPECT_EQ(dlsym(module, "E_GetAuxFunctionList") != nullptr, c.auxList) << c.path;
        // Nothing else leaks out: the entries are reached through the lists only.
        EXPECT_EQ(dlsym(module, "C_Initialize"), nullptr) << c.path;
        dlclose(module);
    }
}

}  // namespace
}  // namespace kestrove::p11sim::testing
