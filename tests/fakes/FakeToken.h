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
