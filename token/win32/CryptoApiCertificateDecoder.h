#pragma once
// The program's certificate decoder, on CryptoAPI (crypt32), which every Windows the tool runs
// on has.

#include "token/CertificateDecoder.h"

namespace kestrove::token {

class CryptoApiCertificateDecoder final : public CertificateDecoder {
  protected:
    bool Read(std::span<const unsigned char> der, CertificateContents& contents) const override;
};

}  // namespace kestrove::token
