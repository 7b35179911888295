// tarnp11v211.dll under Wine, loaded with LoadLibrary and read the way the tool reads the
// vendor's module: entries taken by byte offset from the lists, and the init record handed
// over as 40 bytes laid out by hand rather than through our own structure, so that a layout
// both sides got wrong the same way cannot pass.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "token/Cryptoki.h"

namespace {

using StartEntry = CK_RV (*)(void*);  // C_Initialize and C_Finalize
using GetSlotListEntry = CK_RV (*)(CK_BBOOL, CK_SLOT_ID*, CK_ULONG*);
using GetFunctionListEntry = CK_RV (*)(CK_FUNCTION_LIST**);
using ExtInitTokenEntry = CK_RV (*)(CK_SLOT_ID, void*);

// The byte offsets the tool relies on in the 1-byte-packed Win32 list.
constexpr std::size_t kInitializeOffset = 2;
// The list starts with a 2-byte version and each entry is a 4-byte pointer with no padding, so
// C_Initialize sits at 2, C_Finalize at 6, then C_GetInfo at 10 and C_GetFunctionList at 14 before
// C_GetSlotList at 18.
constexpr std::size_t kFinalizeOffset = 6;
constexpr std::size_t kGetSlotListOffset = 18;

// Offsets such as 2 and 6 are not pointer-aligned, so the pointer is copied out byte by byte
// rather than read through a cast.
template <typename Entry>
Entry At(const void* list, std::size_t offset) {
    Entry entry = nullptr;
    std::memcpy(&entry, static_cast<const char*>(list) + offset, sizeof entry);
    return entry;
}

// A Unix path from the environment as Wine's drive Z: shows it.
std::string WindowsPathOf(const char* variable) {
    // An unset variable gives an empty path, which Load rejects with a message and LoadLibraryA
    // fails on in the variants test.
    const char* unixPath = std::getenv(variable);
    if (unixPath == nullptr) return {};
    // For example "/tmp/x/a.dll" becomes "Z:\tmp\x\a.dll".
    std::string path = std::string("Z:") + unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// A missing file yields an empty string, since the failed stream ends the iterator at once.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Given a pointer, this stores the pointer value itself, so the record points at the caller's
// strings and they must outlive the call.
template <typename T>
void Put(unsigned char* record, std::size_t offset, T value) {
    std::memcpy(record + offset, &value, sizeof value);
}

// The record as the vendor documents its bytes; pointers are 4 bytes here.
struct RawRecord {
    // Bytes no constructor line writes, such as 8 to 11 and 32 to 35, stay zero.
    unsigned char bytes[40] = {};
    // Each byte and word set here comes back in the state file as a settingN line named by its
    // offset, e.g. bytes[20] = 10 as setting20=10.
    explicit RawRecord(const char* label, const char* soPin, const char* userPin) {
        bytes[0] = 1;
        bytes[1] = 0;
        Put(bytes, 4, label);
        Put(bytes, 12, soPin);
        Put(bytes, 16, userPin);
        bytes[20] = 10;
        bytes[21] = 11;
        bytes[22] = 9;
        // Written as 32-bit values so that offsets 24 and 28 read back as setting24=15000 and
        // setting28=10000.
        Put<std::uint32_t>(bytes, 24, 15000);
        Put<std::uint32_t>(bytes, 28, 10000);
        bytes[36] = 3;
    }
};

class SimulatorDll : public ::testing::Test {
  protected:
    void SetUp() override {
        char temp[MAX_PATH];
        const DWORD length = GetTempPathA(MAX_PATH, temp);
        ASSERT_GT(length, 0u);
        ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
        // The process id and test name keep concurrent runs and separate tests in different
        // folders; CreateDirectoryA fails if the folder already exists.
        folder = std::string(temp) + "p11sim-" + std::to_string(GetCurrentProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        configPath = folder + "\\sim.conf";
        statePath = folder + "\\sim.state";
        // The module looks up its configuration and state files through these variables; the
        // installed-module test clears them to make it fall back.
        SetEnvironmentVariableA("KESTROVE_P11SIM_CONFIG", configPath.c_str());
        SetEnvironmentVariableA("KESTROVE_P11SIM_STATE", statePath.c_str());
    }

    void TearDown() override {
        // Finalize goes through the byte offset as the tool does, before FreeLibrary unmaps the
        // list; if the test already finalised, the second call's error is ignored.
        if (list != nullptr) At<StartEntry>(list, kFinalizeOffset)(nullptr);
        if (module != nullptr) FreeLibrary(module);
        SetEnvironmentVariableA("KESTROVE_P11SIM_CONFIG", nullptr);
        SetEnvironmentVariableA("KESTROVE_P11SIM_STATE", nullptr);
        // RemoveDirectoryA only removes an empty folder, so both files are deleted first.
        DeleteFileA(configPath.c_str());
        DeleteFileA(statePath.c_str());
        RemoveDirectoryA(folder.c_str());
    }

    void Configure(const std::string& text) { std::ofstream(configPath, std::ios::binary) << text; }

    // Loads the DLL at `path` and takes both lists, as TokenModule does.
    void Load(const std::string& path) {
        // An empty path means the variable naming the DLL was unset.
        ASSERT_FALSE(path.empty()) << "KESTROVE_P11SIM_DLL must name tarnp11v211.dll";
        module = LoadLibraryA(path.c_str());
        ASSERT_NE(module, nullptr) << path << ": error " << GetLastError();
        // GetProcAddress returns a FARPROC; passing through the generic void (*)() converts it to
        // the typed entry.
        const auto getList = reinterpret_cast<GetFunctionListEntry>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "C_GetFunctionList")));
        const auto getAux = reinterpret_cast<kestrove::token::GetAuxFunctionListFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "E_GetAuxFunctionList")));
        ASSERT_NE(getList, nullptr);
        ASSERT_NE(getAux, nullptr);
        ASSERT_EQ(getList(&list), CKR_OK);
        ASSERT_NE(list, nullptr);
        // The aux list is kept so ExtInitToken can read its entry on each call.
        ASSERT_EQ(getAux(&aux), CKR_OK);
        ASSERT_NE(aux, nullptr);
    }

    CK_RV ExtInitToken(CK_SLOT_ID slot, RawRecord& record) {
        // The 40 raw bytes are passed, not a structure, so the module's reading of the layout is
        // what gets checked.
        return At<ExtInitTokenEntry>(aux, kestrove::token::kExtInitTokenOffset)(slot, record.bytes);
    }

    std::string folder;
    std::string configPath;
    std::string statePath;
    HMODULE module = nullptr;
    CK_FUNCTION_LIST* list = nullptr;
    void* aux = nullptr;
};

TEST_F(SimulatorDll, EntriesSitAtTheByteOffsetsTheToolReads) {
    // With this configuration the token-present list holds one slot, slot 2, and the full list
    // holds two.
    Configure("slots=1,2\ntokens=2\n");
    ASSERT_NO_FATAL_FAILURE(Load(WindowsPathOf("KESTROVE_P11SIM_DLL")));
    const auto* bytes = reinterpret_cast<const unsigned char*>(list);
    // The first two bytes are the list's version, major 2 and minor 11.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 11);

    const auto initialize = At<StartEntry>(list, kInitializeOffset);
    const auto finalize = At<StartEntry>(list, kFinalizeOffset);
    const auto getSlotList = At<GetSlotListEntry>(list, kGetSlotListOffset);
    EXPECT_EQ(initialize(nullptr), CKR_OK);
    // A second initialise without a finalise in between must be refused.
    EXPECT_EQ(initialize(nullptr), CKR_CRYPTOKI_ALREADY_INITIALIZED);
    CK_ULONG count = 0;
    // A null buffer asks only for the count.
    ASSERT_EQ(getSlotList(CK_TRUE, nullptr, &count), CKR_OK);
    ASSERT_EQ(count, 1u);
    CK_SLOT_ID slot = 0;
    // The count of 1 from the query now serves as the buffer's capacity.
    EXPECT_EQ(getSlotList(CK_TRUE, &slot, &count), CKR_OK);
    EXPECT_EQ(slot, 2u);
    EXPECT_EQ(getSlotList(CK_FALSE, nullptr, &count), CKR_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(finalize(nullptr), CKR_OK);
    // Once finalised, a second finalise is refused.
    EXPECT_EQ(finalize(nullptr), CKR_CRYPTOKI_NOT_INITIALIZED);
}

TEST_F(SimulatorDll, ExtInitTokenAtOffsetEightReadsTheWin32Record) {
    ASSERT_NO_FATAL_FAILURE(Load(WindowsPathOf("KESTROVE_P11SIM_DLL")));
    // The module is initialised before the extension call, as the tool does.
    ASSERT_EQ(At<StartEntry>(list, kInitializeOffset)(nullptr), CKR_OK);
    RawRecord record("Nimbo Token", "k3vorne", "135790");
    EXPECT_EQ(ExtInitToken(1, record), CKR_OK);
    // Counts read 1 because each test starts from a fresh folder with no state file.
    EXPECT_EQ(ReadFile(statePath),
              "label=Nimbo Token\n"
              "so_pin=k3vorne\n"
              "user_pin=135790\n"
              "init_count=1\n"
              "init_slot=1\n"
              "call_count=1\n"
              "last_slot=1\n"
              "last_result=0x0\n"
              "setting0=1\n"
              "setting1=0\n"
              "setting20=10\n"
              "setting21=11\n"
              "setting22=9\n"
              "setting24=15000\n"
              "setting28=10000\n"
              "setting36=3\n");
    CK_TOKEN_INFO info{};
    ASSERT_EQ(list->C_GetTokenInfo(1, &info), CKR_OK);
    // "Nimbo Token" is 11 characters, so the 32-byte field holds it followed by 21 blanks.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.label), 32),
              "Nimbo Token                     ");
}

// Each variant is only loaded and inspected, never initialised, so FreeLibrary alone releases it.
TEST_F(SimulatorDll, VariantsLackOneExportEach) {
    const struct {
        const char* variable;
        bool functionList;
        bool auxList;
    } cases[] = {
        {"KESTROVE_P11SIM_DLL", true, true},
        {"KESTROVE_P11SIM_NOAUX_DLL", true, false},
        {"KESTROVE_P11SIM_NOLIST_DLL", false, true},
    };
    for (const auto& c : cases) {
        const std::string path = WindowsPathOf(c.variable);
        HMODULE variant = LoadLibraryA(path.c_str());
        ASSERT_NE(variant, nullptr) << c.variable << " = " << path;
        EXPECT_EQ(GetProcAddress(variant, "C_GetFunctionList") != nullptr, c.functionList) << path;
        EXPECT_EQ(GetProcAddress(variant, "E_GetAuxFunctionList") != nullptr, c.auxList) << path;
        FreeLibrary(variant);
    }
}

// The caller's own thread owns the windows and is the one blocked in ExtInitToken, as in
// the tool: the probe must read them without a message to that thread.
TEST_F(SimulatorDll, ProbeRecordsTheCallersVisibleWindows) {
    // The call blocks for 200 ms and the probe runs at 100 ms, so it looks while the caller is
    // still waiting.
    Configure("ext_init_delay_ms=200\nprobe_windows=1\nprobe_after_ms=100\n");
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "P11SimProbe";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    HWND shown = CreateWindowExA(0, "P11SimProbe", "Waiting: shown", WS_OVERLAPPEDWINDOW, 10, 10,
                                 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    HWND hidden = CreateWindowExA(0, "P11SimProbe", "Waiting: hidden", WS_OVERLAPPEDWINDOW, 10, 10,
                                  200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    // Only one window is shown, and without activation; the hidden one must stay out of the
    // record.
    ShowWindow(shown, SW_SHOWNOACTIVATE);

    ASSERT_NO_FATAL_FAILURE(Load(WindowsPathOf("KESTROVE_P11SIM_DLL")));
    ASSERT_EQ(At<StartEntry>(list, kInitializeOffset)(nullptr), CKR_OK);
    RawRecord record("Nimbo Token", "k3vorne", "135790");
    const DWORD start = GetTickCount();
    EXPECT_EQ(ExtInitToken(1, record), CKR_OK);
    // The bound is 190 rather than 200 to allow for GetTickCount's coarse resolution.
    EXPECT_GE(GetTickCount() - start, 190u);
    DestroyWindow(shown);
    DestroyWindow(hidden);

    const std::string state = ReadFile(statePath);
    // Each visible window is recorded as class name, colon, title.
    EXPECT_NE(state.find("visible_during_call=P11SimProbe:Waiting: shown\n"), std::string::npos)
        << state;
    EXPECT_EQ(state.find("Waiting: hidden"), std::string::npos) << state;
}

// Run by installed-scenario.sh after scripts/install-p11sim.sh: no variables name the files,
// so the module finds them beside itself in the system directory.
TEST_F(SimulatorDll, InstalledModuleLoadsFromTheSystemDirectory) {
    // Clearing the variables SetUp set makes the module find its files beside itself.
    SetEnvironmentVariableA("KESTROVE_P11SIM_CONFIG", nullptr);
    SetEnvironmentVariableA("KESTROVE_P11SIM_STATE", nullptr);
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<UINT>(MAX_PATH));
    // This local shadows the fixture's folder, which TearDown still uses for its own cleanup.
    const std::string folder = system;
    ASSERT_NO_FATAL_FAILURE(Load(folder + "\\tarnp11v211.dll"));
    ASSERT_EQ(At<StartEntry>(list, kInitializeOffset)(nullptr), CKR_OK);

    CK_ULONG count = 0;
    ASSERT_EQ(list->C_GetSlotList(CK_TRUE, nullptr, &count), CKR_OK);
    // The installed state seeds a single token labelled "Seeded".
    ASSERT_EQ(count, 1u) << "the installed configuration has one token";
    CK_SLOT_ID slot = 0;
    ASSERT_EQ(list->C_GetSlotList(CK_TRUE, &slot, &count), CKR_OK);
    CK_TOKEN_INFO info{};
    ASSERT_EQ(list->C_GetTokenInfo(slot, &info), CKR_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.label), 32),
              "Seeded                          ");
    RawRecord record("Nimbo Token", "k3vorne", "135790");
    EXPECT_EQ(ExtInitToken(slot, record), CKR_OK);
    // In the system directory the state file is p11sim.state, not the sim.state this fixture
    // names.
    EXPECT_NE(ReadFile(folder + "\\p11sim.state").find("label=Nimbo Token\n"), std::string::npos);
}

}  // namespace
