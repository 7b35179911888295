// One ExtInitToken on a real token: SoftHSM2 behind the extension adapter, the call the
// Initialize command blocks on. The baseline is its first step alone, C_InitToken, so the
// ratio shows what the session, the two logins and C_InitPIN add to the bare wipe.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/DlopenLibraries.h"
#include "token/Cryptoki.h"
#include "token/TokenInitRecord.h"

namespace kestrove::token {
namespace {

namespace fs = std::filesystem;

// A fresh SoftHSM2 token folder with one initialised token, bound through the adapter.
struct RealToken {
    RealToken() {
        dir = fs::temp_directory_path() / ("kestrove-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "tokens");
        std::ofstream(dir / "softhsm2.conf")
            << "directories.tokendir = " << (dir / "tokens").string()
            << "\nobjectstore.backend = file\nlog.level = ERROR\n";
        ::setenv("SOFTHSM2_CONF", (dir / "softhsm2.conf").c_str(), 1);
        const std::string init = "softhsm2-util --init-token --free --label bench --so-pin " +
                                 std::string(kSecurityOfficerPin) + " --pin 112358 >/dev/null";
        if (std::system(init.c_str()) != 0) return;
        if (libraries.Load(KESTROVE_P11ADAPTER, library) != platform::LoadResult::Loaded) return;
        auto getList =
            reinterpret_cast<CK_RV (*)(CK_FUNCTION_LIST**)>(library.Find("C_GetFunctionList"));
        auto getAux =
            reinterpret_cast<GetAuxFunctionListFunction>(library.Find("E_GetAuxFunctionList"));
        void* aux = nullptr;
        if (getList == nullptr || getAux == nullptr || getList(&p11) != CKR_OK ||
            getAux(&aux) != CKR_OK || p11->C_Initialize(nullptr) != CKR_OK) {
            p11 = nullptr;
            return;
        }
        std::memcpy(&ext, static_cast<char*>(aux) + kExtInitTokenOffset, sizeof(ext));
        // SoftHSM2 lists the initialised token first, then an empty slot.
        CK_SLOT_ID slots[8] = {};
        CK_ULONG count = 8;
        if (p11->C_GetSlotList(CK_TRUE, slots, &count) != CKR_OK || count == 0) {
            p11 = nullptr;
            return;
        }
        slot = slots[0];
    }
    ~RealToken() {
        if (p11 != nullptr) p11->C_Finalize(nullptr);
        fs::remove_all(dir);
    }
    fs::path dir;
    platform::DlopenLibraries libraries;
    platform::ScopedLibrary library;
    CK_FUNCTION_LIST* p11 = nullptr;
    ExtInitTokenFunction ext = nullptr;
    CK_SLOT_ID slot = 0;
};

RealToken& Token() {
    static RealToken token;
    return token;
}

void BM_BaselineInitTokenAlone(benchmark::State& state) {
    RealToken& t = Token();
    if (t.p11 == nullptr) return state.SkipWithError("no SoftHSM2 token");
    std::string so = kSecurityOfficerPin;
    std::string label = kDefaultLabel;
    label.resize(32, ' ');
    for (auto _ : state) {
        const CK_RV rv =
            t.p11->C_InitToken(t.slot, reinterpret_cast<CK_UTF8CHAR*>(so.data()), so.size(),
                               reinterpret_cast<CK_UTF8CHAR*>(label.data()));
        if (rv != CKR_OK) return state.SkipWithError("C_InitToken failed");
    }
}
BENCHMARK(BM_BaselineInitTokenAlone)->Unit(benchmark::kMillisecond);

void BM_ExtInitToken(benchmark::State& state) {
    RealToken& t = Token();
    if (t.p11 == nullptr) return state.SkipWithError("no SoftHSM2 token");
    TokenInitRecord record = MakeTokenInitRecord("Nv4p1n9x");
    for (auto _ : state) {
        if (t.ext(t.slot, &record) != CKR_OK) return state.SkipWithError("ExtInitToken failed");
    }
}
BENCHMARK(BM_ExtInitToken)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrove::token

BENCHMARK_MAIN();
