/*
 * Implements a PKCS#11 module as free C functions that reach the one live FakeToken through a
 * file-level pointer, set by its constructor and cleared by its destructor. FakeLibraries::Load
 * succeeds for paths listed in present, FindExport hands out C_GetFunctionList and
 * E_GetAuxFunctionList, and those fill static tables with the other entries; each entry appends a
 * line to the token's log and answers from its fields. The search position, find-call count and
 * next session handle live at file level, so FindObjectsInit and the constructor reset them.
 * FakePrompts logs each dialog and answers from its fields.
 */
#include "tests/fakes/FakeToken.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kestrove::fakes {

namespace {

// Most entries read the token through this without a null check, so a FakeToken must be alive
// whenever the module is called.
FakeToken* current = nullptr;

void Record(const std::string& call) {
    // Without a log set by the fixture, calls still run but nothing is recorded.
    if (current != nullptr && current->log != nullptr) current->log->push_back(call);
}

CK_RV FakeInitialize(void* args) {
    Record(std::string("C_Initialize ") + (args == nullptr ? "null" : "args"));
    return current->initializeResult;
}

CK_RV FakeFinalize(void* reserved) {
    Record(std::string("C_Finalize ") + (reserved == nullptr ? "null" : "reserved"));
    return CKR_OK;
}

CK_RV FakeGetSlotList(CK_BBOOL tokenPresent, CK_SLOT_ID* list, CK_ULONG* count) {
    // Logs which form of the call arrived and the count it was given; *count is read even for the
    // size query.
    Record(std::string("C_GetSlotList ") + (tokenPresent == CK_TRUE ? "present" : "all") + " " +
           (list == nullptr ? "null" : "list") + " " + std::to_string(*count));
    // A null list is the size query: it reports reportedCount if set, else the slot count, then
    // appends insertedAfterCount. Example: slots {7}, inserted {9}: the count is 1, then a 1-entry
    // buffer gets CKR_BUFFER_TOO_SMALL with count 2.
    if (list == nullptr) {
        // An injected failure hits only the size query, the first call of a request.
        if (current->firstSlotListResult != CKR_OK) return current->firstSlotListResult;
        *count = current->reportedCount.value_or(current->slots.size());
        // Whatever is inserted now is seen by the second call.
        current->slots.insert(current->slots.end(), current->insertedAfterCount.begin(),
                              current->insertedAfterCount.end());
        return CKR_OK;
    }
    // A short buffer gets the needed count back and nothing copied, as PKCS#11 expects.
    if (*count < current->slots.size()) {
        *count = current->slots.size();
        return CKR_BUFFER_TOO_SMALL;
    }
    std::copy(current->slots.begin(), current->slots.end(), list);
    *count = current->slots.size();
    return CKR_OK;
}

CK_RV FakeExtInitToken(CK_SLOT_ID slot, token::TokenInitRecord* record) {
    Record("ExtInitToken " + std::to_string(slot));
    // Strings are copied now because the record's pointers are only read during the call; null
    // pointers become "(null)".
    FakeToken::Received received;
    received.slot = slot;
    received.label = record->label != nullptr ? record->label : "(null)";
    received.soPin = record->soPin != nullptr ? record->soPin : "(null)";
    received.userPin = record->userPin != nullptr ? record->userPin : "(null)";
    received.unusedIsNull = record->unused == nullptr;
    received.settings = {record->setting0,  record->setting1,  record->setting20,
                         record->setting21, record->setting22, record->setting36};
    // The two word settings are divided by 1000 and narrowed to a byte to fit the settings list:
    // 30000 is stored as 30.
    received.settings.push_back(static_cast<std::uint8_t>(record->setting24 / 1000));
    received.settings.push_back(static_cast<std::uint8_t>(record->setting28 / 1000));
    current->received.push_back(received);
    return current->extResult;
}

// Fills a fixed PKCS#11 text field blank-padded with no terminator, cutting text longer than the
// field.
void Copy(const std::string& text, unsigned char* field, std::size_t size) {
    std::memset(field, ' ', size);
    std::memcpy(field, text.data(), std::min(text.size(), size));
}

CK_RV FakeGetTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO* info) {
    Record("C_GetTokenInfo " + std::to_string(slot));
    const auto result = current->tokenInfoResults.find(slot);
    // A slot absent from tokenInfoResults, or mapped to CKR_OK, gets filled information.
    if (result != current->tokenInfoResults.end() && result->second != CKR_OK) {
        return result->second;
    }
    *info = CK_TOKEN_INFO{};
    Copy(current->tokenLabel, info->label, sizeof(info->label));
    Copy(current->tokenManufacturer, info->manufacturerID, sizeof(info->manufacturerID));
    Copy(current->tokenModel, info->model, sizeof(info->model));
    // Slot 7 gets serial "FAKE7".
    Copy("FAKE" + std::to_string(slot), info->serialNumber, sizeof(info->serialNumber));
    info->flags = current->tokenFlags;
    return CKR_OK;
}

std::string Hex(CK_ULONG value) {
    char text[24] = {};
    // Lowercase hex with a 0x prefix: flags 6 print as 0x6.
    std::snprintf(text, sizeof(text), "0x%lx", static_cast<unsigned long>(value));
    return text;
}

// Session handles count on across calls; only the FakeToken constructor puts them back to the
// start.
CK_SESSION_HANDLE nextSession = 31;
// Where the running search is: the next object's index, or the next made-up handle.
std::size_t searchPosition = 0;
// Counts C_FindObjects calls since the last C_FindObjectsInit; findCallsBeforeResult and
// findReportedCount depend on it.
int findCalls = 0;

CK_RV FakeOpenSession(CK_SLOT_ID slot, CK_FLAGS flags, void* application, CK_NOTIFY notify,
                      CK_SESSION_HANDLE* session) {
    Record("C_OpenSession " + std::to_string(slot) + " " + Hex(flags) +
           (application == nullptr && notify == nullptr ? "" : " callback"));
    // A failing open hands out no handle and leaves openSessions as it was.
    if (current->openSessionResult != CKR_OK) return current->openSessionResult;
    *session = nextSession++;
    ++current->openSessions;
    return CKR_OK;
}

CK_RV FakeCloseSession(CK_SESSION_HANDLE session) {
    Record("C_CloseSession " + std::to_string(session));
    // Lowered for any handle, known or not.
    --current->openSessions;
    return CKR_OK;
}

CK_RV FakeFindObjectsInit(CK_SESSION_HANDLE session, CK_ATTRIBUTE* pattern, CK_ULONG count) {
    // Counts as a certificate search only for a single CKA_CLASS attribute of class size holding
    // CKO_CERTIFICATE; the same objects are found either way and only the log differs.
    const bool certificates = count == 1 && pattern[0].type == CKA_CLASS &&
                              pattern[0].ulValueLen == sizeof(CK_OBJECT_CLASS) &&
                              *static_cast<CK_OBJECT_CLASS*>(pattern[0].pValue) == CKO_CERTIFICATE;
    Record("C_FindObjectsInit " + std::to_string(session) +
           (certificates ? " certificates" : " other"));
    // A new search restarts from the first object and from call one.
    searchPosition = 0;
    findCalls = 0;
    return current->findInitResult;
}

CK_RV FakeFindObjects(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE* found, CK_ULONG most,
                      CK_ULONG* count) {
    Record("C_FindObjects " + std::to_string(session) + " " + std::to_string(most));
    // The counter rises even on the failing call. With findCallsBeforeResult 1 and findResult set,
    // the first call hands out objects and every later one fails.
    if (findCalls++ >= current->findCallsBeforeResult && current->findResult != CKR_OK) {
        return current->findResult;
    }
    // given counts the handles written; only the first call of a search may report
    // findReportedCount instead.
    CK_ULONG given = 0;
    if (current->findNeverEnds) {
        // Endless mode ignores objects and writes `most` handles per call, 0x100, 0x101 and on.
        for (; given < most; ++given) found[given] = 0x100 + searchPosition++;
    } else {
        // Continues from where the last call stopped; once the objects run out a call writes
        // nothing and reports 0, which ends the search.
        for (; given < most && searchPosition < current->objects.size(); ++given) {
            found[given] = 0x100 + searchPosition++;
        }
    }
    *count = findCalls == 1 ? current->findReportedCount.value_or(given) : given;
    return CKR_OK;
}

CK_RV FakeFindObjectsFinal(CK_SESSION_HANDLE session) {
    Record("C_FindObjectsFinal " + std::to_string(session));
    return CKR_OK;
}

CK_RV FakeGetAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                            CK_ATTRIBUTE* attributes, CK_ULONG count) {
    CK_RV result = CKR_OK;
    // Each attribute is answered on its own; a failure on one does not stop the rest, and the last
    // error found is returned.
    for (CK_ULONG i = 0; i < count; ++i) {
        CK_ATTRIBUTE& attribute = attributes[i];
        const std::string name = attribute.type == CKA_LABEL   ? "CKA_LABEL"
                                 : attribute.type == CKA_VALUE ? "CKA_VALUE"
                                                               : Hex(attribute.type);
        Record("C_GetAttributeValue " + std::to_string(session) + " " + std::to_string(object) +
               " " + name + " " +
               (attribute.pValue == nullptr ? "size"
                                            : "room " + std::to_string(attribute.ulValueLen)));
        // Handles map back to objects by subtracting 0x100; the index is used only after the
        // object >= 0x100 check.
        const std::size_t index = object - 0x100;
        const FakeToken::Attribute* answer = nullptr;
        if (object >= 0x100 && index < current->objects.size()) {
            if (attribute.type == CKA_LABEL) answer = &current->objects[index].label;
            if (attribute.type == CKA_VALUE) answer = &current->objects[index].value;
        }
        // A handle below 0x100, or past the objects when searches end, is an unknown object; in
        // endless mode such a handle is known but has no attributes, so it falls to the next case.
        if (object < 0x100 || (!current->findNeverEnds && index >= current->objects.size())) {
            attribute.ulValueLen = CK_UNAVAILABLE_INFORMATION;
            result = CKR_OBJECT_HANDLE_INVALID;
            continue;
        }
        // An attribute other than label or value, or one whose bytes are unset, is reported
        // missing.
        if (answer == nullptr || !answer->bytes) {
            attribute.ulValueLen = CK_UNAVAILABLE_INFORMATION;
            result = CKR_ATTRIBUTE_TYPE_INVALID;
            continue;
        }
        const std::vector<unsigned char>& bytes = *answer->bytes;
        if (attribute.pValue == nullptr) {
            // The size query answers sizeAnswer if set, else the true length, so a test can make
            // the module misstate the size.
            attribute.ulValueLen = answer->sizeAnswer.value_or(bytes.size());
            continue;
        }
        // Copies as much as fits even when the buffer is short.
        const std::size_t copied = std::min<std::size_t>(bytes.size(), attribute.ulValueLen);
        std::memcpy(attribute.pValue, bytes.data(), copied);
        // valueAnswer sets the reported length even after a cut copy, and the call then counts as
        // a success. Without it, 10 bytes into room 4 copy 4 and answer CKR_BUFFER_TOO_SMALL with
        // the length unavailable.
        if (answer->valueAnswer) {
            attribute.ulValueLen = *answer->valueAnswer;
        } else if (copied < bytes.size()) {
            attribute.ulValueLen = CK_UNAVAILABLE_INFORMATION;
            result = CKR_BUFFER_TOO_SMALL;
        } else {
            attribute.ulValueLen = bytes.size();
        }
    }
    return result;
}

CK_RV FakeSetPin(CK_SESSION_HANDLE session, CK_UTF8CHAR* oldPin, CK_ULONG oldLength,
                 CK_UTF8CHAR* newPin, CK_ULONG newLength) {
    // Only the lengths are recorded: a PIN is never logged, not even a fake one.
    Record("C_SetPIN " + std::to_string(session) + " " + std::to_string(oldLength) + " " +
           std::to_string(newLength));
    // The PINs are copied by their given lengths, needing no terminator, into setPins for
    // assertions.
    current->setPins.push_back({std::string(reinterpret_cast<const char*>(oldPin), oldLength),
                                std::string(reinterpret_cast<const char*>(newPin), newLength)});
    return current->setPinResult;
}

// Leaves the named entry of `list` null; a name it does not know is a mistake in the test.
void LeaveNull(CK_FUNCTION_LIST& list, const std::string& name) {
    if (name == "C_GetTokenInfo") {
        list.C_GetTokenInfo = nullptr;
    } else if (name == "C_OpenSession") {
        list.C_OpenSession = nullptr;
    } else if (name == "C_CloseSession") {
        list.C_CloseSession = nullptr;
    } else if (name == "C_FindObjectsInit") {
        list.C_FindObjectsInit = nullptr;
    } else if (name == "C_FindObjects") {
        list.C_FindObjects = nullptr;
    } else if (name == "C_FindObjectsFinal") {
        list.C_FindObjectsFinal = nullptr;
    } else if (name == "C_GetAttributeValue") {
        list.C_GetAttributeValue = nullptr;
    } else if (name == "C_SetPIN") {
        list.C_SetPIN = nullptr;
    } else {
        // An unknown name throws, so a misspelt entry in nullEntries fails the test instead of
        // leaving the table full.
        throw std::logic_error("no such entry in the fake: " + name);
    }
}

// Static storage, so the pointer handed out stays valid after the call returns.
CK_FUNCTION_LIST functionList{};
unsigned char auxList[32] = {};

CK_RV FakeGetFunctionList(CK_FUNCTION_LIST** list) {
    Record("C_GetFunctionList");
    // Fails before touching *list, leaving the caller's pointer as it was.
    if (!current->fillsFunctionList) return CKR_GENERAL_ERROR;
    // Rebuilt on each call so entries left null for one FakeToken are filled again for the next.
    functionList = CK_FUNCTION_LIST{};
    functionList.version = {2, 20};
    functionList.C_Initialize = FakeInitialize;
    functionList.C_Finalize = FakeFinalize;
    functionList.C_GetSlotList = FakeGetSlotList;
    functionList.C_GetTokenInfo = FakeGetTokenInfo;
    functionList.C_OpenSession = FakeOpenSession;
    functionList.C_CloseSession = FakeCloseSession;
    functionList.C_FindObjectsInit = FakeFindObjectsInit;
    functionList.C_FindObjects = FakeFindObjects;
    functionList.C_FindObjectsFinal = FakeFindObjectsFinal;
    functionList.C_GetAttributeValue = FakeGetAttributeValue;
    functionList.C_SetPIN = FakeSetPin;
    // Nulls are applied last, over the filled table.
    for (const std::string& name : current->nullEntries) LeaveNull(functionList, name);
    *list = &functionList;
    return CKR_OK;
}

CK_RV FakeGetAuxFunctionList(void** list) {
    Record("E_GetAuxFunctionList");
    if (!current->fillsAuxList) return CKR_GENERAL_ERROR;
    // The aux table is all zeros except ExtInitToken's address, copied in at its fixed byte
    // offset.
    std::memset(auxList, 0, sizeof(auxList));
    const token::ExtInitTokenFunction entry = FakeExtInitToken;
    std::memcpy(auxList + token::kExtInitTokenOffset, &entry, sizeof(entry));
    *list = auxList;
    return CKR_OK;
}

}  // namespace

FakeToken::FakeToken() {
    // The entries reach the token through one global pointer, so a second live FakeToken is
    // refused.
    if (current != nullptr) throw std::logic_error("one FakeToken at a time");
    current = this;
    nextSession = 31;
}

FakeToken::~FakeToken() { current = nullptr; }

platform::LoadResult FakeLibraries::Load(const std::string& path,
                                         platform::ScopedLibrary& library) {
    // Any library the caller held is unloaded before this load, even if the load fails.
    library.Unload();
    log.push_back("Load " + path);
    // Only an exact spelling in present loads; other paths answer NotFound with the attempt still
    // logged.
    if (std::find(present.begin(), present.end(), path) == present.end()) {
        return platform::LoadResult::NotFound;
    }
    ++loaded;
    // Handles count up from 0x500; loaded counts libraries not yet unloaded.
    library = platform::ScopedLibrary(*this, next++);
    return platform::LoadResult::Loaded;
}

platform::ExportedFunction FakeLibraries::FindExport(platform::LibraryHandle,
                                                     const std::string& name) {
    // The handle is ignored: every loaded path holds the same module, whose exports follow the
    // live FakeToken's flags.
    log.push_back("Find " + name);
    if (name == "C_GetFunctionList" && current->exportsFunctionList) {
        return reinterpret_cast<platform::ExportedFunction>(FakeGetFunctionList);
    }
    if (name == "E_GetAuxFunctionList" && current->exportsAuxList) {
        return reinterpret_cast<platform::ExportedFunction>(FakeGetAuxFunctionList);
    }
    return nullptr;
}

void FakeLibraries::Unload(platform::LibraryHandle) {
    log.push_back("Unload");
    // Lowers loaded on each call, whatever the handle.
    --loaded;
}

void FakePrompts::ShowMessage(const std::string& text, token::MessageIcon icon) {
    // Any icon but Error is logged as Information.
    log.push_back(std::string(icon == token::MessageIcon::Error ? "Error: " : "Information: ") +
                  text);
}

bool FakePrompts::Confirm() {
    log.push_back("Confirm");
    return confirms;
}

bool FakePrompts::AskNewPin(const std::string& caption, common::Secret& secret) {
    log.push_back("AskNewPin");
    pinCaption = caption;
    // With pinGiven false the secret is left untouched and the dialog counts as cancelled.
    if (pinGiven) secret.Assign(pin);
    return pinGiven;
}

bool FakePrompts::AskPinChange(const std::string& caption, common::Secret& current,
                               common::Secret& newPin) {
    log.push_back("AskPinChange " + caption);
    // On cancel neither secret is touched.
    if (!pinChangeGiven) return false;
    current.Assign(currentPin);
    newPin.Assign(changedPin);
    return true;
}

void FakePrompts::ShowTokenInformation(const std::vector<token::TokenDescription>& tokens,
                                       token::UtcTime readAt) {
    log.push_back("TokenInformation " + std::to_string(tokens.size()));
    shownTokens = tokens;
    shownAt = readAt;
}

CK_RV FakePrompts::RunWhileWaiting(const std::string& text, const std::function<CK_RV()>& call) {
    log.push_back("ShowWait " + text);
    // The call runs on this thread between the two log lines, so its own module calls appear
    // between ShowWait and EndWait.
    const CK_RV result = call();
    log.push_back("EndWait");
    return result;
}

}  // namespace kestrove::fakes
