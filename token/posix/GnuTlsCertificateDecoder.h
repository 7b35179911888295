#pragma once
// The certificate decoder of the native builds, on GnuTLS: the native tests hold it to the
// same table as the CryptoAPI one, and Linux tools built on the core can show certificates.

#include "token/CertificateDecoder.h"

namespace kestrove::token {

class GnuTlsCertificateDecoder final : public CertificateDecoder {
  protected:
    bool Read(std::span<const unsigned char> der, CertificateContents& contents) const override;
};

}  // namespace kestrove::token
