#include "tests/fakes/FakeToken.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kestrove::fakes {

namespace {

FakeToken* current = nullptr;

void Record(const std::string& call) {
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
    Record(std::string("C_GetSlotList ") + (tokenPresent == CK_TRUE ? "present" : "all") + " " +
           (list == nullptr ? "null" : "list") + " " + std::to_string(*count));
    if (list == nullptr) {
        if (current->firstSlotListResult != CKR_OK) return current->firstSlotListResult;
        *count = current->reportedCount.value_or(current->slots.size());
        // Whatever is inserted now is seen by the second call.
        current->slots.insert(current->slots.end(), current->insertedAfterCount.begin(),
                              current->insertedAfterCount.end());
        return CKR_OK;
    }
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
    FakeToken::Received received;
    received.slot = slot;
    received.label = record->label != nullptr ? record->label : "(null)";
    received.soPin = record->soPin != nullptr ? record->soPin : "(null)";
    received.userPin = record->userPin != nullptr ? record->userPin : "(null)";
    received.unusedIsNull = record->unused == nullptr;
    received.settings = {record->setting0,  record->setting1,  record->setting20,
                         record->setting21, record->setting22, record->setting36};
    received.settings.push_back(static_cast<std::uint8_t>(record->setting24 / 1000));
    received.settings.push_back(static_cast<std::uint8_t>(record->setting28 / 1000));
    current->received.push_back(received);
    return current->extResult;
}

CK_FUNCTION_LIST functionList{};
unsigned char auxList[32] = {};

CK_RV FakeGetFunctionList(CK_FUNCTION_LIST** list) {
    Record("C_GetFunctionList");
    if (!current->fillsFunctionList) return CKR_GENERAL_ERROR;
    functionList = CK_FUNCTION_LIST{};
    functionList.version = {2, 20};
    functionList.C_Initialize = FakeInitialize;
    functionList.C_Finalize = FakeFinalize;
    functionList.C_GetSlotList = FakeGetSlotList;
    *list = &functionList;
    return CKR_OK;
}

CK_RV FakeGetAuxFunctionList(void** list) {
    Record("E_GetAuxFunctionList");
    if (!current->fillsAuxList) return CKR_GENERAL_ERROR;
    std::memset(auxList, 0, sizeof(auxList));
    const token::ExtInitTokenFunction entry = FakeExtInitToken;
    std::memcpy(auxList + token::kExtInitTokenOffset, &entry, sizeof(entry));
    *list = auxList;
    return CKR_OK;
}

}  // namespace

FakeToken::FakeToken() {
    if (current != nullptr) throw std::logic_error("one FakeToken at a time");
    current = this;
}

FakeToken::~FakeToken() { current = nullptr; }

platform::LoadResult FakeLibraries::Load(const std::string& path,
                                         platform::ScopedLibrary& library) {
    library.Unload();
    log.push_back("Load " + path);
    if (std::find(present.begin(), present.end(), path) == present.end()) {
        return platform::LoadResult::NotFound;
    }
    ++loaded;
    library = platform::ScopedLibrary(*this, next++);
    return platform::LoadResult::Loaded;
}

platform::ExportedFunction FakeLibraries::FindExport(platform::LibraryHandle,
                                                     const std::string& name) {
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
    --loaded;
}

void FakePrompts::ShowMessage(const std::string& text, token::MessageIcon icon) {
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
    if (pinGiven) secret.Assign(pin);
    return pinGiven;
}

bool FakePrompts::AskPinChange(const std::string& caption, common::Secret& current,
                               common::Secret& newPin) {
    log.push_back("AskPinChange " + caption);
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
    const CK_RV result = call();
    log.push_back("EndWait");
    return result;
}

}  // namespace kestrove::fakes
