#pragma once
// An in-memory PKCS#11 module and the shared libraries that hold it, for the token tests:
// what each entry answers is a field, and every call into the module or the loader is
// recorded in one sequence, so a test can see what the tool did and in which order.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/SharedLibraries.h"
#include "token/Cryptoki.h"
#include "token/TokenInitRecord.h"
#include "token/TokenPrompts.h"

namespace kestrove::fakes {

// The module's behaviour. Only one exists at a time (its entries are plain C functions).
struct FakeToken {
    FakeToken();
    ~FakeToken();
    FakeToken(const FakeToken&) = delete;
    FakeToken& operator=(const FakeToken&) = delete;

    bool exportsFunctionList = true;
    bool exportsAuxList = true;
    bool fillsFunctionList = true;  // C_GetFunctionList leaves its list null when false
    bool fillsAuxList = true;
    CK_RV initializeResult = CKR_OK;
    CK_RV firstSlotListResult = CKR_OK;
    std::vector<CK_SLOT_ID> slots = {7};  // slots with a token present
    // What the first C_GetSlotList reports as the count, when set; a module may say anything.
    std::optional<CK_ULONG> reportedCount;
    // Slots that appear between the two C_GetSlotList calls of one request.
    std::vector<CK_SLOT_ID> insertedAfterCount;
    CK_RV extResult = 0;

    // C_GetTokenInfo: the same fields for every slot, the serial number "FAKE" and the slot
    // id; its result per slot (CKR_OK for a slot not named here).
    std::string tokenLabel = "Nimbo Token";
    std::string tokenManufacturer = "Fake makers";
    std::string tokenModel = "fake";
    CK_FLAGS tokenFlags = CKF_TOKEN_INITIALIZED | CKF_USER_PIN_INITIALIZED | CKF_LOGIN_REQUIRED;
    std::map<CK_SLOT_ID, CK_RV> tokenInfoResults;

    // Entries C_GetFunctionList leaves null, by name ("C_OpenSession", "C_FindObjects", ...).
    std::vector<std::string> nullEntries;

    // Sessions: handles from 0x30 on; the count of those opened and not closed.
    CK_RV openSessionResult = CKR_OK;
    int openSessions = 0;

    // One attribute of an object as C_GetAttributeValue answers it: its bytes (none: the
    // object lacks it, CKR_ATTRIBUTE_TYPE_INVALID), or a length of its own for the call that
    // asks for the size and for the one that hands over the value.
    struct Attribute {
        std::optional<std::vector<unsigned char>> bytes;
        std::optional<CK_ULONG> sizeAnswer;
        std::optional<CK_ULONG> valueAnswer;
    };
    // The certificate objects C_FindObjects finds, handle 0x100 + their index.
    struct Object {
        Attribute label;
        Attribute value;
    };
    std::vector<Object> objects;
    CK_RV findInitResult = CKR_OK;
    // What C_FindObjects returns once the first `findCallsBeforeResult` calls have answered
    // CKR_OK.
    CK_RV findResult = CKR_OK;
    int findCallsBeforeResult = 0;
    // Answers every C_FindObjects with a full batch, handles counting on, never ending.
    bool findNeverEnds = false;
    // What the first C_FindObjects reports as the count, whatever it wrote; a module may say
    // anything.
    std::optional<CK_ULONG> findReportedCount;

    // C_SetPIN's result, and the PINs it received (kept here, never in the log).
    CK_RV setPinResult = CKR_OK;
    struct PinPair {
        std::string current, newPin;
    };
    std::vector<PinPair> setPins;

    // What ExtInitToken received, copied while the record was valid.
    struct Received {
        CK_SLOT_ID slot = 0;
        std::string label, soPin, userPin;
        bool unusedIsNull = false;
        std::vector<std::uint8_t> settings;  // bytes 0, 1, 20, 21, 22, 36 and the words at 24, 28
    };
    std::vector<Received> received;
    std::vector<std::string>* log = nullptr;  // where calls are recorded; set by the fixture
};

class FakeLibraries : public platform::SharedLibraries {
  public:
    explicit FakeLibraries(std::vector<std::string>& log) : log(log) {}
    // Paths that load, each holding the fake module.
    std::vector<std::string> present;
    int loaded = 0;  // loaded and not yet unloaded

    platform::LoadResult Load(const std::string& path, platform::ScopedLibrary& library) override;

  protected:
    platform::ExportedFunction FindExport(platform::LibraryHandle handle,
                                          const std::string& name) override;
    void Unload(platform::LibraryHandle handle) override;

  private:
    std::vector<std::string>& log;
    platform::LibraryHandle next = 0x500;
};

// Records what the procedure showed and answers its questions.
class FakePrompts : public token::TokenPrompts {
  public:
    explicit FakePrompts(std::vector<std::string>& log) : log(log) {}
    bool confirms = true;
    bool pinGiven = true;
    std::string pin = "802413";
    std::string pinCaption;
    // What AskPinChange gives; it answers OK only when pinChangeGiven.
    bool pinChangeGiven = true;
    std::string currentPin = "802413";
    std::string changedPin = "Nq7w2k";
    // The tokens and the time the information dialog was last shown with.
    std::vector<token::TokenDescription> shownTokens;
    token::UtcTime shownAt{};

    void ShowMessage(const std::string& text, token::MessageIcon icon) override;
    bool Confirm() override;
    bool AskNewPin(const std::string& caption, common::Secret& secret) override;
    // Logs "AskPinChange <caption>".
    bool AskPinChange(const std::string& caption, common::Secret& current,
                      common::Secret& newPin) override;
    // Logs "TokenInformation <count>" and keeps what it was given.
    void ShowTokenInformation(const std::vector<token::TokenDescription>& tokens,
                              token::UtcTime readAt) override;
    // Logs "ShowWait <text>", makes the call on this thread, then logs "EndWait".
    CK_RV RunWhileWaiting(const std::string& text, const std::function<CK_RV()>& call) override;

  private:
    std::vector<std::string>& log;
};

}  // namespace kestrove::fakes
