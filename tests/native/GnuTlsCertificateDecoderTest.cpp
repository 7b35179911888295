// The GnuTLS decoder on the table of certificates the CryptoAPI decoder is held to under Wine
// (tests/win32/CryptoApiCertificateDecoderTest.cpp). The sanitized tree runs it too, so every
// structure GnuTLS gives out must be released, on refusals as well.

#include <gtest/gtest.h>

#include "tests/fixtures/certs/CertificateCases.h"
#include "token/posix/GnuTlsCertificateDecoder.h"

namespace kestrove::token {
namespace {

using kestrove::testing::CertificateCase;

class GnuTlsCertificates : public ::testing::TestWithParam<CertificateCase> {};

TEST_P(GnuTlsCertificates, ReadAsTheTableSays) {
    kestrove::testing::ExpectCertificateCase(GnuTlsCertificateDecoder{}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, GnuTlsCertificates,
                         ::testing::ValuesIn(kestrove::testing::CertificateCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrove::token
