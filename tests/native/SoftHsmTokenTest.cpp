// The proof against a real token: the Initialize procedure, through the real native binding,
// on SoftHSM2 behind the extension adapter, then checked from outside by OpenSC's
// pkcs11-tool, which nobody here wrote; then Token information on certificates openssl made
// and put there, checked against what openssl reads in them, and Change PIN. Each test has a
// token folder of its own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/posix/DlopenLibraries.h"
#include "tests/fakes/FakeMachine.h"
#include "tests/fakes/FakeToken.h"
#include "tests/native/RuntimeFixture.h"
#include "token/CertificateDates.h"
#include "token/ChangePin.h"
#include "token/InitializeToken.h"
#include "token/TokenInformation.h"
#include "token/posix/GnuTlsCertificateDecoder.h"

namespace kestrove::token {
namespace {

namespace fs = std::filesystem;

const char kSoftHsm[] = "/usr/lib/softhsm/libsofthsm2.so";
const char kOldLabel[] = "Old bank token";
const char kOldPin[] = "oldpin1";
const char kNewPin[] = "Nv4p1n9x";

struct CommandRun {
    int status = -1;
    std::string output;
};

// Runs a shell command line; its output and exit status.
CommandRun Shell(const std::string& command) {
    CommandRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.output.append(buffer.data(), got);
    }
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class SoftHsmToken : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kSoftHsm)) << "install softhsm2 (scripts/install-deps.sh)";
        ASSERT_EQ(Shell("command -v pkcs11-tool").status, 0) << "install opensc";
        dir = fs::temp_directory_path() /
              ("kestrove-softhsm-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "tokens");
        fs::create_directories(dir / "system32");
        std::ofstream(dir / "softhsm2.conf")
            << "directories.tokendir = " << (dir / "tokens").string() << "\n"
            << "objectstore.backend = file\nlog.level = ERROR\n";
        ::setenv("SOFTHSM2_CONF", (dir / "softhsm2.conf").c_str(), 1);
        ::setenv("KESTROVE_P11ADAPTER_MODULE", kSoftHsm, 1);
        // The adapter takes the vendor's file name in the scratch system directory.
        fs::create_symlink(KESTROVE_P11ADAPTER, dir / "system32" / kModuleFileName);
        files.systemDirectory = (dir / "system32").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Initialises a token with `soPin`; the slot it moved to.
    std::string InitTokenOutside(const std::string& soPin) {
        const CommandRun run = Shell(std::string("softhsm2-util --init-token --free --label '") +
                                     kOldLabel + "' --so-pin " + soPin + " --pin " + kOldPin);
        EXPECT_EQ(run.status, 0) << run.output;
        const std::string marker = "reassigned to slot ";
        const std::size_t at = run.output.find(marker);
        EXPECT_NE(at, std::string::npos) << run.output;
        if (at == std::string::npos) return "";
        const std::size_t begin = at + marker.size();
        return run.output.substr(begin, run.output.find_first_not_of("0123456789", begin) - begin);
    }
    CommandRun Tool(const std::string& arguments) {
        return Shell(std::string("pkcs11-tool --module ") + kSoftHsm + " " + arguments);
    }
    // The label pkcs11-tool shows for the slot with this decimal id: the "token label" line
    // of that slot's block in its listing.
    std::string LabelOf(const std::string& slot) {
        const CommandRun run = Tool("-L");
        std::ostringstream id;
        id << "(0x" << std::hex << std::stoull(slot) << ")";
        const std::size_t block = run.output.find(id.str());
        const std::size_t next = run.output.find("\nSlot ", block);
        const std::size_t field = run.output.find("token label", block);
        if (block == std::string::npos || field == std::string::npos || field > next) {
            return "(no label: " + run.output + ")";
        }
        const std::size_t colon = run.output.find(':', field);
        const std::size_t begin = run.output.find_first_not_of(' ', colon + 1);
        std::string label = run.output.substr(begin, run.output.find('\n', begin) - begin);
        label.erase(label.find_last_not_of(' ') + 1);
        return label;
    }
    bool UserLogsIn(const std::string& slot, const std::string& pin) {
        return Tool("--slot " + slot + " --login --pin " + pin + " -O").status == 0;
    }
    bool SecurityOfficerLogsIn(const std::string& slot, const std::string& pin) {
        // SoftHSM2 lets the SO in only on a read-write session.
        const std::string login = " --session-rw --login --login-type so --so-pin ";
        return Tool("--slot " + slot + login + pin + " -O").status == 0;
    }
    // The Initialize command as the main dialog runs it, answering OK and `pin`.
    std::vector<std::string> Initialize(const std::string& pin) {
        std::vector<std::string> log;
        fakes::FakePrompts prompts(log);
        prompts.pin = pin;
        platform::DlopenLibraries libraries;
        TokenModule module(libraries, files);
        InitializeToken(module, prompts, kestrove::testing::English(), "Ostermere");
        module.Release();  // Exit: C_Finalize, so the next run reads its own configuration
        return log;
    }

    // Change PIN as the main dialog runs it, answering OK with these PINs.
    std::vector<std::string> ChangePinTo(const std::string& current, const std::string& newPin) {
        std::vector<std::string> log;
        fakes::FakePrompts prompts(log);
        prompts.currentPin = current;
        prompts.changedPin = newPin;
        platform::DlopenLibraries libraries;
        TokenModule module(libraries, files);
        ChangePin(module, prompts, kestrove::testing::English(), "Ostermere");
        module.Release();
        return log;
    }

    fs::path dir;
    fakes::FakeFileSystem files;
};

// What openssl reads in a certificate file, in the decoder's terms: the common name, or the
// whole name (RFC 2253, most specific first) when there is none; the serial number in upper
// hex without leading zeros; the dates' days in UTC.
struct OpensslView {
    std::string subject, issuer, serial, notBefore, notAfter;
};

std::string NameShown(const std::string& rfc2253) {
    // The names made here escape no comma: each one separates two attributes.
    std::size_t begin = 0;
    while (begin <= rfc2253.size()) {
        const std::size_t end = std::min(rfc2253.find(',', begin), rfc2253.size());
        if (rfc2253.compare(begin, 3, "CN=") == 0)
            return rfc2253.substr(begin + 3, end - begin - 3);
        begin = end + 1;
    }
    return rfc2253;
}

std::string WithoutLeadingZeros(std::string hex) {
    hex.erase(0, std::min(hex.find_first_not_of('0'), hex.size() - 1));
    return hex;
}

OpensslView ReadWithOpenssl(const fs::path& der) {
    const CommandRun run = Shell("openssl x509 -inform DER -in '" + der.string() +
                                 "' -noout -nameopt RFC2253 -dateopt iso_8601 -subject -issuer "
                                 "-serial -startdate -enddate");
    EXPECT_EQ(run.status, 0) << run.output;
    std::map<std::string, std::string> fields;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // The dates read "2020-01-02 03:04:05Z".
    return {NameShown(fields["subject"]), NameShown(fields["issuer"]),
            WithoutLeadingZeros(fields["serial"]), fields["notBefore"].substr(0, 10),
            fields["notAfter"].substr(0, 10)};
}

// Two self-signed certificates in DER, made by openssl now: one that expired years ago
// (backdated through `openssl ca -selfsign`, as this openssl's req cannot), named by a common
// name, and one valid from now without a common name.
void MakeCertificates(const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "index.txt");
    std::ofstream(folder / "serial") << "1A2B\n";
    std::ofstream(folder / "ca.conf")
        << "[ ca ]\ndefault_ca = own\n[ own ]\ndatabase = " << (folder / "index.txt").string()
        << "\nnew_certs_dir = " << folder.string() << "\nserial = " << (folder / "serial").string()
        << "\ndefault_md = sha256\npolicy = anything\nemail_in_dn = no\nunique_subject = no\n"
        << "[ anything ]\ncommonName = supplied\norganizationName = optional\n";
    const std::string in = "cd '" + folder.string() + "' && ";
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes";
    const std::string commands[] = {
        "openssl req -new" + key + " -keyout old.key -subj '/CN=Old Signer/O=Kestrove Test'" +
            " -out old.csr",
        "openssl ca -batch -config ca.conf -selfsign -keyfile old.key -in old.csr -notext"
        " -startdate 200102030405Z -enddate 210203040506Z -out old.pem",
        "openssl x509 -in old.pem -outform DER -out old.der",
        "openssl req -x509" + key + " -keyout desk.key -days 400 -outform DER -out desk.der" +
            " -subj '/C=DE/O=Kestrove Test/OU=Help Desk'",
    };
    for (const std::string& command : commands) {
        const CommandRun run = Shell(in + command);
        ASSERT_EQ(run.status, 0) << command << "\n" << run.output;
    }
}

TEST_F(SoftHsmToken, InitializeWipesAndPersonalisesTheFirstToken) {
    const std::string slot = InitTokenOutside("k3vorne");
    ASSERT_FALSE(slot.empty());
    ASSERT_EQ(LabelOf(slot), kOldLabel);

    const std::vector<std::string> log = Initialize(kNewPin);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Information: Token is initialized successfully!");
    // SoftHSM2 lists the initialised token first and a fresh empty slot after it; the tool
    // takes the first slot that reports a token, which is the initialised one: its label is
    // the one the wipe gives.
    EXPECT_EQ(LabelOf(slot), "Nimbo Token");
    EXPECT_TRUE(UserLogsIn(slot, kNewPin));
    EXPECT_TRUE(SecurityOfficerLogsIn(slot, "k3vorne"));
    EXPECT_FALSE(UserLogsIn(slot, kOldPin));
}

TEST_F(SoftHsmToken, RefusedPinLeavesTheTokenUntouched) {
    const std::string slot = InitTokenOutside("k3vorne");
    const std::vector<std::string> log = Initialize("123456");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Error: Please don't use continuous charactor as password!");
    EXPECT_EQ(LabelOf(slot), kOldLabel);
    EXPECT_TRUE(UserLogsIn(slot, kOldPin));
    EXPECT_FALSE(UserLogsIn(slot, "123456"));
}

// A token whose SO PIN is not ours refuses C_InitToken; the adapter hands that error back,
// the tool reports the failure, and the token keeps its label and PINs.
TEST_F(SoftHsmToken, ForeignSecurityOfficerPinFailsAndKeepsTheToken) {
    const std::string slot = InitTokenOutside("other-so");
    const std::vector<std::string> log = Initialize(kNewPin);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Error: Failed to initialize Token!");
    EXPECT_EQ(LabelOf(slot), kOldLabel);
    EXPECT_TRUE(UserLogsIn(slot, kOldPin));
    EXPECT_TRUE(SecurityOfficerLogsIn(slot, "other-so"));
    EXPECT_FALSE(UserLogsIn(slot, kNewPin));
}

TEST_F(SoftHsmToken, TokenInformationShowsTheCertificatesAsOpensslReadsThem) {
    ASSERT_EQ(Shell("command -v openssl").status, 0) << "install openssl";
    const std::string slot = InitTokenOutside("k3vorne");
    ASSERT_FALSE(slot.empty());
    const fs::path certs = dir / "certs";
    MakeCertificates(certs);
    const std::pair<const char*, const char*> kFiles[] = {{"Old one", "old.der"},
                                                          {"Help desk", "desk.der"}};
    for (const auto& [label, file] : kFiles) {
        const CommandRun run =
            Tool("--slot " + slot + " --login --pin " + kOldPin + " --write-object '" +
                 (certs / file).string() + "' --type cert --label '" + label + "'");
        ASSERT_EQ(run.status, 0) << run.output;
    }

    std::vector<std::string> log;
    fakes::FakePrompts prompts(log);
    platform::DlopenLibraries libraries;
    const UtcTime now =
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    {
        TokenModule module(libraries, files);
        ShowTokenInformation(module, prompts, kestrove::testing::English(),
                             GnuTlsCertificateDecoder{}, now);
        module.Release();
    }
    ASSERT_FALSE(log.empty());
    ASSERT_EQ(log.back().rfind("TokenInformation ", 0), 0u) << log.back();
    ASSERT_FALSE(prompts.shownTokens.empty());
    // SoftHSM2 lists the initialised token first, then a fresh one that holds nothing.
    const TokenDescription& token = prompts.shownTokens.front();
    EXPECT_EQ(std::to_string(token.slot), slot);
    EXPECT_EQ(token.label, kOldLabel);
    EXPECT_EQ(token.manufacturer, "SoftHSM project");
    EXPECT_EQ(token.Pin(), PinState::Ok);
    EXPECT_EQ(token.listing, CertificateListing::Read);
    ASSERT_EQ(token.certificates.size(), 2u);
    for (const auto& [label, file] : kFiles) {
        SCOPED_TRACE(file);
        const auto entry =
            std::find_if(token.certificates.begin(), token.certificates.end(),
                         [&](const CertificateEntry& e) { return e.label == label; });
        ASSERT_NE(entry, token.certificates.end());
        ASSERT_EQ(entry->decoded, DecodeResult::Decoded);
        const OpensslView expected = ReadWithOpenssl(certs / file);
        EXPECT_EQ(entry->fields.subject, expected.subject);
        EXPECT_EQ(entry->fields.issuer, expected.issuer);
        EXPECT_EQ(WithoutLeadingZeros(entry->fields.serial), expected.serial);
        EXPECT_EQ(FormatDate(entry->fields.validFrom), expected.notBefore);
        EXPECT_EQ(FormatDate(entry->fields.validTo), expected.notAfter);
        EXPECT_EQ(HasExpired(entry->fields, now), file == std::string("old.der"));
    }
    // What openssl was asked to make, so that a parse of its output cannot agree by accident.
    const OpensslView old = ReadWithOpenssl(certs / "old.der");
    EXPECT_EQ(old.subject, "Old Signer");
    EXPECT_EQ(old.serial, "1A2B");
    EXPECT_EQ(old.notBefore, "2020-01-02");
    EXPECT_EQ(old.notAfter, "2021-02-03");
    EXPECT_EQ(ReadWithOpenssl(certs / "desk.der").subject, "OU=Help Desk,O=Kestrove Test,C=DE");
}

TEST_F(SoftHsmToken, ChangePinChangesTheUserPin) {
    const std::string slot = InitTokenOutside("k3vorne");
    ASSERT_FALSE(slot.empty());
    const std::vector<std::string> log = ChangePinTo(kOldPin, kNewPin);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Information: The PIN has been changed.");
    EXPECT_TRUE(UserLogsIn(slot, kNewPin));
    EXPECT_FALSE(UserLogsIn(slot, kOldPin));
    EXPECT_TRUE(SecurityOfficerLogsIn(slot, "k3vorne"));
}

TEST_F(SoftHsmToken, WrongCurrentPinKeepsTheOldOne) {
    const std::string slot = InitTokenOutside("k3vorne");
    ASSERT_FALSE(slot.empty());
    const std::vector<std::string> log = ChangePinTo("notmine9", kNewPin);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("Error: The current PIN is wrong.", 0), 0u) << log.back();
    EXPECT_TRUE(UserLogsIn(slot, kOldPin));
    EXPECT_FALSE(UserLogsIn(slot, kNewPin));
}

}  // namespace
}  // namespace kestrove::token
