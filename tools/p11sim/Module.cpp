// The token simulator's entries: a PKCS#11 2.x module with the vendor module's file name and
// its extension list, for development and tests only. It answers the calls the tool makes
// (initialise, list slots, describe slots and tokens, sessions that find and read the
// token's certificates, C_SetPIN, ExtInitToken) from a configuration file a test writes,
// keeps its one token in a state file, and refuses everything else with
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
#include <map>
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
// A certificate file larger than this is no certificate a token holds.
constexpr std::size_t kMaxCertificateBytes = 64 * 1024;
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

struct Certificate {
    std::string label;
    std::string der;
};

struct Session {
    CK_SLOT_ID slot = 0;
    bool readWrite = false;
    // The handles a running search has still to hand out; none when no search runs.
    std::optional<std::vector<CK_OBJECT_HANDLE>> found;
};

struct Module {
    std::mutex mutex;
    bool initialized = false;
    Config config;
    // The configured slots, and those that appeared after the first count query.
    std::vector<SlotConfig> slots;
    bool countAnswered = false;
    // Every token holds these; a certificate's handle is its index plus one.
    std::vector<Certificate> certificates;
    std::map<CK_SESSION_HANDLE, Session> sessions;
    CK_SESSION_HANDLE nextSession = 1;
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
    // Read once, so that every session sees the same objects until C_Finalize.
    module.certificates.clear();
    for (const CertificateConfig& entry : config.certificates) {
        std::optional<std::string> der = ReadWhole(entry.path, kMaxCertificateBytes);
        if (der && !der->empty()) module.certificates.push_back({entry.label, std::move(*der)});
    }
    module.sessions.clear();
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
    module.certificates.clear();
    module.sessions.clear();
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

// Wrong user PINs still allowed; all of them until the first wrong one.
std::uint64_t TriesLeft(const Config& config, const TokenState& state) {
    return std::min<std::uint64_t>(state.userPinTriesLeft.value_or(config.pinTries),
                                   config.pinTries);
}

// What the token says about its user PIN after wrong ones: a count below the full one, one
// try left, none left. An uninitialised token has no PIN to count against.
CK_FLAGS PinCounterFlags(const Config& config, const TokenState& state) {
    if (!state.label) return 0;
    const std::uint64_t left = TriesLeft(config, state);
    CK_FLAGS flags = 0;
    if (left < config.pinTries) flags |= CKF_USER_PIN_COUNT_LOW;
    if (left == 1) flags |= CKF_USER_PIN_FINAL_TRY;
    if (left == 0) flags |= CKF_USER_PIN_LOCKED;
    return flags;
}

CK_RV GetTokenInfo(CK_SLOT_ID id, CK_TOKEN_INFO* info) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    const SlotConfig* slot = FindSlot(module, id);
    if (slot == nullptr) return CKR_SLOT_ID_INVALID;
    if (!slot->token) return CKR_TOKEN_NOT_PRESENT;
    if (info == nullptr) return CKR_ARGUMENTS_BAD;

    const Config& config = module.config;
    const TokenState state = LoadState();
    BlankPadded(info->label, state.label.value_or(""));
    BlankPadded(info->manufacturerID, config.tokenManufacturer);
    BlankPadded(info->model, config.tokenModel);
    BlankPadded(info->serialNumber, config.tokenSerial.value_or("SIM" + std::to_string(id)));
    const CK_FLAGS initialized =
        state.label ? CKF_TOKEN_INITIALIZED | CKF_USER_PIN_INITIALIZED | CKF_LOGIN_REQUIRED : 0;
    info->flags = config.tokenFlags.value_or(initialized) | PinCounterFlags(config, state);
    CK_ULONG sessions = 0;
    CK_ULONG readWrite = 0;
    for (const auto& [handle, session] : module.sessions) {
        if (session.slot != id) continue;
        ++sessions;
        readWrite += session.readWrite ? 1 : 0;
    }
    info->ulMaxSessionCount = CK_UNAVAILABLE_INFORMATION;
    info->ulSessionCount = sessions;
    info->ulMaxRwSessionCount = CK_UNAVAILABLE_INFORMATION;
    info->ulRwSessionCount = readWrite;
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

Session* FindSession(Module& module, CK_SESSION_HANDLE handle) {
    const auto session = module.sessions.find(handle);
    return session == module.sessions.end() ? nullptr : &session->second;
}

CK_RV OpenSession(CK_SLOT_ID id, CK_FLAGS flags, void*, CK_NOTIFY, CK_SESSION_HANDLE* handle) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    const SlotConfig* slot = FindSlot(module, id);
    if (slot == nullptr) return CKR_SLOT_ID_INVALID;
    if (!slot->token) return CKR_TOKEN_NOT_PRESENT;
    if ((flags & CKF_SERIAL_SESSION) == 0) return CKR_SESSION_PARALLEL_NOT_SUPPORTED;
    if (handle == nullptr) return CKR_ARGUMENTS_BAD;
    // Handles are never reused while the module stays initialised, so a stale one is refused.
    if (module.nextSession == 0) return CKR_SESSION_COUNT;
    *handle = module.nextSession++;
    module.sessions[*handle] = Session{id, (flags & CKF_RW_SESSION) != 0, std::nullopt};
    return CKR_OK;
}

CK_RV CloseSession(CK_SESSION_HANDLE handle) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    return module.sessions.erase(handle) == 1 ? CKR_OK : CKR_SESSION_HANDLE_INVALID;
}

CK_RV CloseAllSessions(CK_SLOT_ID id) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    if (FindSlot(module, id) == nullptr) return CKR_SLOT_ID_INVALID;
    std::erase_if(module.sessions, [&](const auto& entry) { return entry.second.slot == id; });
    return CKR_OK;
}

CK_RV GetSessionInfo(CK_SESSION_HANDLE handle, CK_SESSION_INFO* info) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    const Session* session = FindSession(module, handle);
    if (session == nullptr) return CKR_SESSION_HANDLE_INVALID;
    if (info == nullptr) return CKR_ARGUMENTS_BAD;
    // Nobody ever logs in here: every session is a public one.
    info->slotID = session->slot;
    info->state = session->readWrite ? CKS_RW_PUBLIC_SESSION : CKS_RO_PUBLIC_SESSION;
    info->flags = CKF_SERIAL_SESSION | (session->readWrite ? CKF_RW_SESSION : 0);
    info->ulDeviceError = 0;
    return CKR_OK;
}

// An attribute's bytes as the object holds them; nothing for an attribute it does not have.
std::optional<std::string> AttributeBytes(const Certificate& certificate, CK_ATTRIBUTE_TYPE type) {
    const auto ulong = [](CK_ULONG value) {
        return std::string(reinterpret_cast<const char*>(&value), sizeof value);
    };
    const auto boolean = [](CK_BBOOL value) { return std::string(1, static_cast<char>(value)); };
    switch (type) {
        case CKA_CLASS:
            return ulong(CKO_CERTIFICATE);
        case CKA_TOKEN:
            return boolean(CK_TRUE);
        case CKA_PRIVATE:
            return boolean(CK_FALSE);
        case CKA_MODIFIABLE:
            return boolean(CK_FALSE);
        case CKA_LABEL:
            return certificate.label;
        case CKA_CERTIFICATE_TYPE:
            return ulong(CKC_X_509);
        case CKA_VALUE:
            return certificate.der;
        default:
            return std::nullopt;
    }
}

const Certificate* FindObject(const Module& module, CK_OBJECT_HANDLE handle) {
    if (handle == 0 || handle > module.certificates.size()) return nullptr;
    return &module.certificates[handle - 1];
}

bool Matches(const Certificate& certificate, const CK_ATTRIBUTE* templ, CK_ULONG count) {
    for (CK_ULONG i = 0; i < count; ++i) {
        const std::optional<std::string> bytes = AttributeBytes(certificate, templ[i].type);
        if (!bytes || bytes->size() != templ[i].ulValueLen) return false;
        if (!bytes->empty() && std::memcmp(bytes->data(), templ[i].pValue, bytes->size()) != 0) {
            return false;
        }
    }
    return true;
}

CK_RV FindObjectsInit(CK_SESSION_HANDLE handle, CK_ATTRIBUTE* templ, CK_ULONG count) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    Session* session = FindSession(module, handle);
    if (session == nullptr) return CKR_SESSION_HANDLE_INVALID;
    if (templ == nullptr && count != 0) return CKR_ARGUMENTS_BAD;
    for (CK_ULONG i = 0; i < count; ++i) {
        if (templ[i].pValue == nullptr && templ[i].ulValueLen != 0) return CKR_ARGUMENTS_BAD;
    }
    if (session->found) return CKR_OPERATION_ACTIVE;
    std::vector<CK_OBJECT_HANDLE> found;
    for (std::size_t i = 0; i < module.certificates.size(); ++i) {
        if (Matches(module.certificates[i], templ, count)) found.push_back(i + 1);
    }
    session->found = std::move(found);
    return CKR_OK;
}

CK_RV FindObjects(CK_SESSION_HANDLE handle, CK_OBJECT_HANDLE* objects, CK_ULONG room,
                  CK_ULONG* count) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    Session* session = FindSession(module, handle);
    if (session == nullptr) return CKR_SESSION_HANDLE_INVALID;
    if (!session->found) return CKR_OPERATION_NOT_INITIALIZED;
    if (count == nullptr || (objects == nullptr && room != 0)) return CKR_ARGUMENTS_BAD;
    std::vector<CK_OBJECT_HANDLE>& found = *session->found;
    const std::size_t given = std::min<std::size_t>(room, found.size());
    std::copy_n(found.begin(), given, objects);
    found.erase(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(given));
    *count = given;
    return CKR_OK;
}

CK_RV FindObjectsFinal(CK_SESSION_HANDLE handle) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    Session* session = FindSession(module, handle);
    if (session == nullptr) return CKR_SESSION_HANDLE_INVALID;
    if (!session->found) return CKR_OPERATION_NOT_INITIALIZED;
    session->found.reset();
    return CKR_OK;
}

// Every attribute of the template is answered, whatever happens to the others: a length of
// -1 marks one the object lacks or one whose buffer is too small, and the result says which
// of the two happened (either, when both did).
CK_RV GetAttributeValue(CK_SESSION_HANDLE handle, CK_OBJECT_HANDLE object, CK_ATTRIBUTE* templ,
                        CK_ULONG count) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    if (FindSession(module, handle) == nullptr) return CKR_SESSION_HANDLE_INVALID;
    const Certificate* certificate = FindObject(module, object);
    if (certificate == nullptr) return CKR_OBJECT_HANDLE_INVALID;
    if (templ == nullptr && count != 0) return CKR_ARGUMENTS_BAD;
    CK_RV result = CKR_OK;
    for (CK_ULONG i = 0; i < count; ++i) {
        CK_ATTRIBUTE& attribute = templ[i];
        const std::optional<std::string> bytes = AttributeBytes(*certificate, attribute.type);
        if (!bytes) {
            attribute.ulValueLen = CK_UNAVAILABLE_INFORMATION;
            result = CKR_ATTRIBUTE_TYPE_INVALID;
        } else if (attribute.pValue == nullptr) {
            attribute.ulValueLen = bytes->size();
        } else if (attribute.ulValueLen < bytes->size()) {
            attribute.ulValueLen = CK_UNAVAILABLE_INFORMATION;
            result = CKR_BUFFER_TOO_SMALL;
        } else {
            std::memcpy(attribute.pValue, bytes->data(), bytes->size());
            attribute.ulValueLen = bytes->size();
        }
    }
    return result;
}

// Changes the user PIN. Nobody logs in to this token, so the caller is always the user; the
// wrong-PIN counter lives in the state file, so another process sees it.
CK_RV SetPIN(CK_SESSION_HANDLE handle, CK_UTF8CHAR* oldPin, CK_ULONG oldLength, CK_UTF8CHAR* newPin,
             CK_ULONG newLength) {
    Module& module = Self();
    std::lock_guard lock(module.mutex);
    if (!module.initialized) return CKR_CRYPTOKI_NOT_INITIALIZED;
    const Session* session = FindSession(module, handle);
    if (session == nullptr) return CKR_SESSION_HANDLE_INVALID;
    if (!session->readWrite) return CKR_SESSION_READ_ONLY;
    if ((oldPin == nullptr && oldLength != 0) || (newPin == nullptr && newLength != 0)) {
        return CKR_ARGUMENTS_BAD;
    }
    TokenState state = LoadState();
    if (!state.label) return CKR_USER_PIN_NOT_INITIALIZED;
    const std::uint64_t left = TriesLeft(module.config, state);
    if (left == 0) return CKR_PIN_LOCKED;
    // A new PIN the token could never take costs no try.
    if (newLength < kMinPinLength || newLength > kMaxPinLength) return CKR_PIN_LEN_RANGE;

    const std::string_view given(reinterpret_cast<const char*>(oldPin), oldLength);
    const bool right = given == state.userPin;
    if (right) {
        state.userPin.assign(reinterpret_cast<const char*>(newPin), newLength);
        state.userPinTriesLeft.reset();
    } else {
        state.userPinTriesLeft = left - 1;
    }
    const std::optional<std::string> path = StatePath();
    if (!path || !WriteReplacing(*path, FormatState(state))) return CKR_DEVICE_ERROR;
    return right ? CKR_OK : CKR_PIN_INCORRECT;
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
    .C_SetPIN = &SetPIN,
    .C_OpenSession = &OpenSession,
    .C_CloseSession = &CloseSession,
    .C_CloseAllSessions = &CloseAllSessions,
    .C_GetSessionInfo = &GetSessionInfo,
    P11SIM_NOT_SUPPORTED(C_GetOperationState),
    P11SIM_NOT_SUPPORTED(C_SetOperationState),
    P11SIM_NOT_SUPPORTED(C_Login),
    P11SIM_NOT_SUPPORTED(C_Logout),
    P11SIM_NOT_SUPPORTED(C_CreateObject),
    P11SIM_NOT_SUPPORTED(C_CopyObject),
    P11SIM_NOT_SUPPORTED(C_DestroyObject),
    P11SIM_NOT_SUPPORTED(C_GetObjectSize),
    .C_GetAttributeValue = &GetAttributeValue,
    P11SIM_NOT_SUPPORTED(C_SetAttributeValue),
    .C_FindObjectsInit = &FindObjectsInit,
    .C_FindObjects = &FindObjects,
    .C_FindObjectsFinal = &FindObjectsFinal,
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
        // A fresh token starts with all its tries.
        state.userPinTriesLeft.reset();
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
