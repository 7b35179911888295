#pragma once
// A machine with the fake PKCS#11 module installed in the system directory, the English
// catalogue, and one log of every call into the loader, the module and the prompts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/FakeMachine.h"
#include "tests/fakes/FakeToken.h"
#include "tests/native/RuntimeFixture.h"
#include "token/TokenModule.h"

namespace kestrove::testing {

inline const std::string kModulePath = "C:\\WINDOWS\\system32\\tarnp11v211.dll";

// Members are public so that tables of cases can arrange them from plain functions.
class TokenFixture : public ::testing::Test {
  public:
    void SetUp() override {
        token.log = &log;
        libraries.present = {kModulePath};
    }
    // The log from the first entry that starts with `prefix` on.
    std::vector<std::string> From(const std::string& prefix) const {
        for (auto it = log.begin(); it != log.end(); ++it) {
            if (it->rfind(prefix, 0) == 0) return {it, log.end()};
        }
        return {};
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& call : log) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::vector<std::string> log;
    fakes::FakeToken token;
    fakes::FakeLibraries libraries{log};
    fakes::FakeFileSystem files;
    fakes::FakePrompts prompts{log};
    token::TokenModule module{libraries, files};
};

}  // namespace kestrove::testing
