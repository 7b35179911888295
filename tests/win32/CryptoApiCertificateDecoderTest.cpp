// The CryptoAPI decoder, in-process under Wine, on the table of certificates the GnuTLS
// decoder is held to natively (tests/native/GnuTlsCertificateDecoderTest.cpp).

#include <gtest/gtest.h>

#include "tests/fixtures/certs/CertificateCases.h"
#include "token/win32/CryptoApiCertificateDecoder.h"

namespace kestrove::token {
namespace {

using kestrove::testing::CertificateCase;

class CryptoApiCertificates : public ::testing::TestWithParam<CertificateCase> {};

TEST_P(CryptoApiCertificates, ReadAsTheTableSays) {
    kestrove::testing::ExpectCertificateCase(CryptoApiCertificateDecoder{}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, CryptoApiCertificates,
                         ::testing::ValuesIn(kestrove::testing::CertificateCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrove::token
