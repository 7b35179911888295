#pragma once
// The built simulator, dlopen'ed as a client loads it, with its configuration and state
// files in a folder of the test's own. The module keeps its state between loads of the same
// file, so every test ends by finalising it.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "token/Cryptoki.h"
#include "tools/p11sim/SimFiles.h"

namespace kestrove::p11sim::testing {

// A blank-padded PKCS#11 text field, whole, as the module filled it.
template <std::size_t N>
std::string Field(const unsigned char (&field)[N]) {
    return std::string(reinterpret_cast<const char*>(field), N);
}

// `text` blank-padded to `size` bytes, as a field holding it must read.
inline std::string Padded(std::string text, std::size_t size) {
    text.resize(size, ' ');
    return text;
}

using GetFunctionListFunction = CK_RV (*)(CK_FUNCTION_LIST** list);

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SimulatorFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/p11sim-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        configPath = folder / "sim.conf";
        statePath = folder / "sim.state";
        setenv(kConfigVariable, configPath.c_str(), 1);
        setenv(kStateVariable, statePath.c_str(), 1);
    }

    void TearDown() override {
        Unload();
        unsetenv(kConfigVariable);
        unsetenv(kStateVariable);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void Configure(const std::string& text) { WriteFile(configPath, text); }
    void SeedState(const std::string& text) { WriteFile(statePath, text); }
    std::string State() const { return ReadFile(statePath); }

    // Loads the module and takes both lists from it; the test fails when either is missing.
    void Load(const std::string& path = P11SIM_MODULE) {
        Unload();
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        const auto getList =
            reinterpret_cast<GetFunctionListFunction>(dlsym(handle, "C_GetFunctionList"));
        const auto getAux = reinterpret_cast<token::GetAuxFunctionListFunction>(
            dlsym(handle, "E_GetAuxFunctionList"));
        ASSERT_NE(getList, nullptr);
        ASSERT_NE(getAux, nullptr);
        ASSERT_EQ(getList(&list), CKR_OK);
        ASSERT_NE(list, nullptr);
        void* aux = nullptr;
        ASSERT_EQ(getAux(&aux), CKR_OK);
        ASSERT_NE(aux, nullptr);
        std::memcpy(&extInitToken, static_cast<char*>(aux) + token::kExtInitTokenOffset,
                    sizeof extInitToken);
        ASSERT_NE(extInitToken, nullptr);
    }

    void LoadAndInitialize() {
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_EQ(list->C_Initialize(nullptr), CKR_OK);
    }

    void Unload() {
        if (list != nullptr) list->C_Finalize(nullptr);
        list = nullptr;
        extInitToken = nullptr;
        if (handle != nullptr) dlclose(handle);
        handle = nullptr;
    }

    std::filesystem::path folder;
    std::filesystem::path configPath;
    std::filesystem::path statePath;
    void* handle = nullptr;
    CK_FUNCTION_LIST* list = nullptr;
    token::ExtInitTokenFunction extInitToken = nullptr;
};

}  // namespace kestrove::p11sim::testing
