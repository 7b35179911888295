// The token simulator's entries: a PKCS#11 2.x module with the vendor module's file name and
// its extension list, for development and tests only. It answers the calls the tool makes
// (initialise, list slots, describe slots and tokens, ExtInitToken) from a configuration file
// a test writes, keeps its one token in a state file, and refuses everything else with
// CKR_FUNCTION_NOT_SUPPORTED.
//
// Built once per export set: P11SIM_NO_FUNCTION_LIST leaves out C_GetFunctionList and
// P11SIM_NO_AUX_LIST leaves out E_GetAuxFunctionList, so tests can load a module that lacks
// one of them.
//
// No <windows.h> here: its CreateMutex macro would rename a member of CK_C_INITIALIZE_ARGS.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "token/Cryptoki.h"
#include "token/TokenInitRecord.h"
#include "tools/p11sim/SimConfig.h"
#include "tools/p11sim/SimFiles.h"
#include "tools/p11sim/SimState.h"
#include "tools/p11sim/WindowProbe.h"

#if defined(_WIN32)
#define P11SIM_EXPORT __declspec(dllexport)
#else
#define P11SIM_EXPORT __attribute__((visibility("default")))
#endif

namespace kestrove::p11sim {

using token::TokenInitRecord;

// The tool reads both lists by byte offset, so the simulator holds itself to the same
// layout the tool was written against.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(CK_ULONG) == 4 && sizeof(void*) == 4);
static_assert(sizeof(CK_FUNCTION_LIST) == 274);
static_assert(offsetof(CK_FUNCTION_LIST, C_Initialize) == 2);
static_assert(offsetof(CK_FUNCTION_LIST, C_Finalize) == 6);
static_assert(offsetof(CK_FUNCTION_LIST, C_GetSlotList) == 18);
static_assert(sizeof(TokenInitRecord) == 40);
static_assert(offsetof(TokenInitRecord, label) == 4);
static_assert(offsetof(TokenInitRecord, soPin) == 12);
static_assert(offsetof(TokenInitRecord, userPin) == 16);
static_assert(offsetof(TokenInitRecord, setting20) == 20);
static_assert(offsetof(TokenInitRecord, setting21) == 21);
static_assert(offsetof(TokenInitRecord, setting22) == 22);
static_assert(offsetof(TokenInitRecord, setting24) == 24);
static_assert(offsetof(TokenInitRecord, setting28) == 28);
static_assert(offsetof(TokenInitRecord, setting36) == 36);
#endif

namespace {

constexpr CK_VERSION kCryptokiVersion{2, 11};
constexpr CK_VERSION kLibraryVersion{1, 0};
constexpr CK_VERSION kDeviceVersion{1, 0};
constexpr std::string_view kManufacturer = "Kestrove developers";
constexpr std::string_view kLibraryDescription = "Kestrove token simulator";
constexpr std::string_view kModel = "p11sim";
// The tool's own PIN rules; the token merely reports them.
constexpr CK_ULONG kMinPinLength = 6;
constexpr CK_ULONG kMaxPinLength = 15;
// The longest string ExtInitToken reads from a record, terminator not counted. A longer one,
// or one without a terminator, is refused: we never read further into the caller's memory.
constexpr std::size_t kMaxRecordString = 255;

// PKCS#11 text fields are blank-padded and never terminated.
template <std::size_t N>
void BlankPadded(unsigned char (&field)[N], std::string_view text) {
    std::memset(field, ' ', N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

struct Module {
    std::mutex mutex;
    bool initialized = false;
    Config config;
    // The configured slots, and those that appeared after the first count query.
    std::vector<SlotConfig> slots;
    bool countAnswered = false;
};

Module& Self() {
    static Module module;
    return module;
}

Config LoadConfig() {
    const std::optional<std::string> path = ConfigPath();
    return ParseConfig(path ? ReadBounded(*path) : std::string());
}

TokenState LoadState() {
    const std::optional<std::string> path = StatePath();
    return ParseState(path ? ReadBounded(*path) : std::string());
}

const SlotConfig* FindSlot(const Module& module, CK_SLOT_ID id) {
    const auto slot = std::find_if(module.slots.begin(), module.slots.end(),
                                   [&](const SlotConfig& s) { return s.id == id; });
    return slot == module.slots.end() ? nullptr : &*slot;
}

// Tokens plugged in: new slots, each with a token, numbered on from the highest id.
void AddSlots(Module& module, unsigned count) {
    CK_SLOT_ID next = 1;
    for (const SlotConfig& slot : module.slots) next = std::max<CK_SLOT_ID>(next, slot.id + 1);
    for (unsigned i = 0; i < count && next != 0; ++i, ++next) {
        module.slots.push_back({next, true});
    }
}

CK_RV Initialize(void* initArgs) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (module.initialized) return CKR_CRYPTOKI_ALREADY_INITIALIZED;
    if (initArgs != nullptr) {
        const auto& args = *static_cast<const CK_C_INITIALIZE_ARGS*>(initArgs);
        if (args.pReserved != nullptr) return CKR_ARGUMENTS_BAD;
        const int given = (args.CreateMutex != nullptr) + (args.DestroyMutex != nullptr) +
                          (args.LockMutex != nullptr) + (args.UnlockMutex != nullptr);
        if (given != 0 && given != 4) return CKR_ARGUMENTS_BAD;
        // We lock with the system's primitives; a caller that allows only its own gets none.
        if (given == 4 && (args.flags & CKF_OS_LOCKING_OK) == 0) return CKR_CANT_LOCK;
    }
    Config config = LoadConfig();
    if (config.initializeResult != CKR_OK) return config.initializeResult;
    module.slots = config.slots;
    module.config = std::move(config);
    module.countAnswered = false;
    module.initialized = true;
    return CKR_OK;
}

CK_RV Finalize(void* reserved) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    if (reserved != nullptr) return CKR_ARGUMENTS_BAD;
    module.initialized = false;
    module.slots.clear();
    return CKR_OK;
}

CK_RV GetInfo(CK_INFO* info) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    if (info == nullptr) return CKR_ARGUMENTS_BAD;
    info->cryptokiVersion = kCryptokiVersion;
    BlankPadded(info->manufacturerID, kManufacturer);
    info->flags = 0;
    BlankPadded(info->libraryDescription, kLibraryDescription);
    info->libraryVersion = kLibraryVersion;
    return CKR_OK;
}

CK_RV GetFunctionList(CK_FUNCTION_LIST** list);

CK_RV GetSlotList(CK_BBOOL tokenPresent, CK_SLOT_ID* list, CK_ULONG* count) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    if (count == nullptr) return CKR_ARGUMENTS_BAD;
    std::vector<CK_SLOT_ID> ids;
    for (const SlotConfig& slot : module.slots) {
        if (tokenPresent == CK_FALSE || slot.token) ids.push_back(slot.id);
    }
    if (list == nullptr) {
        *count = ids.size();
        if (!module.countAnswered) {
            module.countAnswered = true;
            AddSlots(module, module.config.slotsAddedAfterCount);
        }
        return CKR_OK;
    }
    const CK_ULONG room = *count;
    *count = ids.size();
    if (room < ids.size()) return CKR_BUFFER_TOO_SMALL;
    std::copy(ids.begin(), ids.end(), list);
    return CKR_OK;
}

CK_RV GetSlotInfo(CK_SLOT_ID id, CK_SLOT_INFO* info) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    const SlotConfig* slot = FindSlot(module, id);
    if (slot == nullptr) return CKR_SLOT_ID_INVALID;
    if (info == nullptr) return CKR_ARGUMENTS_BAD;
    BlankPadded(info->slotDescription, "Simulated reader " + std::to_string(id));
    BlankPadded(info->manufacturerID, kManufacturer);
    info->flags = CKF_REMOVABLE_DEVICE | CKF_HW_SLOT | (slot->token ? CKF_TOKEN_PRESENT : 0);
    info->hardwareVersion = kDeviceVersion;
    info->firmwareVersion = kDeviceVersion;
    return CKR_OK;
}

CK_RV GetTokenInfo(CK_SLOT_ID id, CK_TOKEN_INFO* info) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    const SlotConfig* slot = FindSlot(module, id);
    if (slot == nullptr) return CKR_SLOT_ID_INVALID;
    if (!slot->token) return CKR_TOKEN_NOT_PRESENT;
    if (info == nullptr) return CKR_ARGUMENTS_BAD;

    const TokenState state = LoadState();
    BlankPadded(info->label, state.label.value_or(""));
    BlankPadded(info->manufacturerID, kManufacturer);
    BlankPadded(info->model, kModel);
    BlankPadded(info->serialNumber, "SIM" + std::to_string(id));
    info->flags =
        state.label ? CKF_TOKEN_INITIALIZED | CKF_USER_PIN_INITIALIZED | CKF_LOGIN_REQUIRED : 0;
    info->ulMaxSessionCount = CK_UNAVAILABLE_INFORMATION;
    info->ulSessionCount = 0;
    info->ulMaxRwSessionCount = CK_UNAVAILABLE_INFORMATION;
    info->ulRwSessionCount = 0;
    info->ulMaxPinLen = kMaxPinLength;
    info->ulMinPinLen = kMinPinLength;
    info->ulTotalPublicMemory = CK_UNAVAILABLE_INFORMATION;
    info->ulFreePublicMemory = CK_UNAVAILABLE_INFORMATION;
    info->ulTotalPrivateMemory = CK_UNAVAILABLE_INFORMATION;
    info->ulFreePrivateMemory = CK_UNAVAILABLE_INFORMATION;
    info->hardwareVersion = kDeviceVersion;
    info->firmwareVersion = kDeviceVersion;
    // No clock on this token, so the time field is blank.
    BlankPadded(info->utcTime, "");
    return CKR_OK;
}

// Every entry we do not implement, whatever its parameters.
template <typename Entry>
struct NotSupported;
template <typename... Parameters>
struct NotSupported<CK_RV (*)(Parameters...)> {
    static CK_RV Call(Parameters...) { return CKR_FUNCTION_NOT_SUPPORTED; }
};
#define P11SIM_NOT_SUPPORTED(name) .name = &NotSupported<CK_##name>::Call

// Designated initialisers must follow the structure's order, so the compiler holds this
// list to the order of the header's CK_FUNCTION_LIST.
CK_FUNCTION_LIST functionList = {
    .version = kCryptokiVersion,
    .C_Initialize = &Initialize,
    .C_Finalize = &Finalize,
    .C_GetInfo = &GetInfo,
    .C_GetFunctionList = &GetFunctionList,
    .C_GetSlotList = &GetSlotList,
    .C_GetSlotInfo = &GetSlotInfo,
    .C_GetTokenInfo = &GetTokenInfo,
    P11SIM_NOT_SUPPORTED(C_GetMechanismList),
    P11SIM_NOT_SUPPORTED(C_GetMechanismInfo),
    P11SIM_NOT_SUPPORTED(C_InitToken),
    P11SIM_NOT_SUPPORTED(C_InitPIN),
    P11SIM_NOT_SUPPORTED(C_SetPIN),
    P11SIM_NOT_SUPPORTED(C_OpenSession),
    P11SIM_NOT_SUPPORTED(C_CloseSession),
    P11SIM_NOT_SUPPORTED(C_CloseAllSessions),
    P11SIM_NOT_SUPPORTED(C_GetSessionInfo),
    P11SIM_NOT_SUPPORTED(C_GetOperationState),
    P11SIM_NOT_SUPPORTED(C_SetOperationState),
    P11SIM_NOT_SUPPORTED(C_Login),
    P11SIM_NOT_SUPPORTED(C_Logout),
    P11SIM_NOT_SUPPORTED(C_CreateObject),
    P11SIM_NOT_SUPPORTED(C_CopyObject),
    P11SIM_NOT_SUPPORTED(C_DestroyObject),
    P11SIM_NOT_SUPPORTED(C_GetObjectSize),
    P11SIM_NOT_SUPPORTED(C_GetAttributeValue),
    P11SIM_NOT_SUPPORTED(C_SetAttributeValue),
    P11SIM_NOT_SUPPORTED(C_FindObjectsInit),
    P11SIM_NOT_SUPPORTED(C_FindObjects),
    P11SIM_NOT_SUPPORTED(C_FindObjectsFinal),
    P11SIM_NOT_SUPPORTED(C_EncryptInit),
    P11SIM_NOT_SUPPORTED(C_Encrypt),
    P11SIM_NOT_SUPPORTED(C_EncryptUpdate),
    P11SIM_NOT_SUPPORTED(C_EncryptFinal),
    P11SIM_NOT_SUPPORTED(C_DecryptInit),
    P11SIM_NOT_SUPPORTED(C_Decrypt),
    P11SIM_NOT_SUPPORTED(C_DecryptUpdate),
    P11SIM_NOT_SUPPORTED(C_DecryptFinal),
    P11SIM_NOT_SUPPORTED(C_DigestInit),
    P11SIM_NOT_SUPPORTED(C_Digest),
    P11SIM_NOT_SUPPORTED(C_DigestUpdate),
    P11SIM_NOT_SUPPORTED(C_DigestKey),
    P11SIM_NOT_SUPPORTED(C_DigestFinal),
    P11SIM_NOT_SUPPORTED(C_SignInit),
    P11SIM_NOT_SUPPORTED(C_Sign),
    P11SIM_NOT_SUPPORTED(C_SignUpdate),
    P11SIM_NOT_SUPPORTED(C_SignFinal),
    P11SIM_NOT_SUPPORTED(C_SignRecoverInit),
    P11SIM_NOT_SUPPORTED(C_SignRecover),
    P11SIM_NOT_SUPPORTED(C_VerifyInit),
    P11SIM_NOT_SUPPORTED(C_Verify),
    P11SIM_NOT_SUPPORTED(C_VerifyUpdate),
    P11SIM_NOT_SUPPORTED(C_VerifyFinal),
    P11SIM_NOT_SUPPORTED(C_VerifyRecoverInit),
    P11SIM_NOT_SUPPORTED(C_VerifyRecover),
    P11SIM_NOT_SUPPORTED(C_DigestEncryptUpdate),
    P11SIM_NOT_SUPPORTED(C_DecryptDigestUpdate),
    P11SIM_NOT_SUPPORTED(C_SignEncryptUpdate),
    P11SIM_NOT_SUPPORTED(C_DecryptVerifyUpdate),
    P11SIM_NOT_SUPPORTED(C_GenerateKey),
    P11SIM_NOT_SUPPORTED(C_GenerateKeyPair),
    P11SIM_NOT_SUPPORTED(C_WrapKey),
    P11SIM_NOT_SUPPORTED(C_UnwrapKey),
    P11SIM_NOT_SUPPORTED(C_DeriveKey),
    P11SIM_NOT_SUPPORTED(C_SeedRandom),
    P11SIM_NOT_SUPPORTED(C_GenerateRandom),
    P11SIM_NOT_SUPPORTED(C_GetFunctionStatus),
    P11SIM_NOT_SUPPORTED(C_CancelFunction),
    P11SIM_NOT_SUPPORTED(C_WaitForSlotEvent),
};
#undef P11SIM_NOT_SUPPORTED

CK_RV GetFunctionList(CK_FUNCTION_LIST** list) {
    if (list == nullptr) return CKR_ARGUMENTS_BAD;
    *list = LoadConfig().functionListNull ? nullptr : &functionList;
    return CKR_OK;
}

// The string a record points to, or nothing when it is null or longer than we read.
std::optional<std::string> RecordString(const char* text) {
    if (text == nullptr) return std::nullopt;
    for (std::size_t length = 0; length <= kMaxRecordString; ++length) {
        if (text[length] == '\0') return std::string(text, length);
    }
    return std::nullopt;
}

// Waits until `until`, or until `releaseFile` (when named) exists; true when released. The
// release may come from another process, so it is a file, looked for every few milliseconds.
bool BlockUntil(std::chrono::steady_clock::time_point until, const std::string& releaseFile) {
    if (releaseFile.empty()) {
        std::this_thread::sleep_until(until);
        return false;
    }
    for (;;) {
        if (FileExists(releaseFile)) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            until - now, std::chrono::milliseconds(5)));
    }
}

CK_RV ExtInitToken(CK_SLOT_ID id, TokenInitRecord* record) {
    Module& module = Self();
    std::unique_lock lock(module.mutex);
    // A call the module cannot take leaves the token and the state file as they were.
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    const SlotConfig* slot = FindSlot(module, id);
    if (slot == nullptr) return CKR_SLOT_ID_INVALID;
    if (!slot->token) return CKR_TOKEN_NOT_PRESENT;
    if (record == nullptr) return CKR_ARGUMENTS_BAD;
    std::optional<std::string> label = RecordString(record->label);
    std::optional<std::string> soPin = RecordString(record->soPin);
    std::optional<std::string> userPin = RecordString(record->userPin);
    if (!label || !soPin || !userPin) return CKR_ARGUMENTS_BAD;
    const RecordSettings settings{record->setting0,  record->setting1,  record->setting20,
                                  record->setting21, record->setting22, record->setting24,
                                  record->setting28, record->setting36};
    const Config config = module.config;
    lock.unlock();

    // The wait stands for the real token's wipe. Other threads may call in meanwhile; a test
    // learns that the wait has begun from the started file and may end it early.
    const auto start = std::chrono::steady_clock::now();
    if (!config.startedFile.empty()) WriteReplacing(config.startedFile, "");
    std::optional<std::vector<VisibleWindow>> visible;
    const unsigned probeAfter = std::min(config.probeAfterMs, config.extInitDelayMs);
    const bool released =
        BlockUntil(start + std::chrono::milliseconds(probeAfter), config.releaseFile);
    if (config.probeWindows) visible = VisibleWindowsOfThisProcess();
    if (!released) {
        BlockUntil(start + std::chrono::milliseconds(config.extInitDelayMs), config.releaseFile);
    }

    lock.lock();
    TokenState state = LoadState();
    ++state.callCount;
    state.lastSlot = id;
    state.lastResult = config.extInitResult;
    state.settings = settings;
    state.visibleDuringCall = std::move(visible);
    if (config.extInitResult == CKR_OK) {
        state.label = std::move(*label);
        state.soPin = std::move(*soPin);
        state.userPin = std::move(*userPin);
        ++state.initCount;
        state.initSlot = id;
    }
    const std::optional<std::string> path = StatePath();
    if (!path || !WriteReplacing(*path, FormatState(state))) return CKR_DEVICE_ERROR;
    return config.extInitResult;
}

// The vendor's list is opaque to the tool except for ExtInitToken at its fixed offset; what
// comes before it is ours to leave zero.
#pragma pack(push, 1)
struct AuxFunctionList {
    unsigned char leading[token::kExtInitTokenOffset];
    token::ExtInitTokenFunction ExtInitToken;
};
#pragma pack(pop)
static_assert(offsetof(AuxFunctionList, ExtInitToken) == token::kExtInitTokenOffset);

AuxFunctionList auxFunctionList = {{}, &ExtInitToken};

[[maybe_unused]] CK_RV GetAuxFunctionList(void** list) {
    if (list == nullptr) return CKR_ARGUMENTS_BAD;
    *list = LoadConfig().auxFunctionListNull ? nullptr : &auxFunctionList;
    return CKR_OK;
}

}  // namespace
}  // namespace kestrove::p11sim

#if !defined(P11SIM_NO_FUNCTION_LIST)
extern "C" P11SIM_EXPORT CK_RV C_GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list) {
    return kestrove::p11sim::GetFunctionList(list);
}
#endif

#if !defined(P11SIM_NO_AUX_LIST)
extern "C" P11SIM_EXPORT CK_RV E_GetAuxFunctionList(void** list) {
    return kestrove::p11sim::GetAuxFunctionList(list);
}
#endif
