#pragma once
// What kestrove-check --token reads: the vendor's module bound as the window's token requests
// bind it (without their messages), the slots that hold a token, and each token's information
// and certificates, read without a PIN. The JSON (console/TokenJson.h) and the plain report
// (console/TokenReport.h) are both made from this, so a test can hand-make one.

#include <vector>

#include "platform/FileSystem.h"
#include "platform/SharedLibraries.h"
#include "token/CertificateDecoder.h"
#include "token/ReadToken.h"
#include "token/TokenModule.h"
#include "token/TokenSlots.h"

namespace kestrove::console {

struct TokenCheck {
    token::BindResult module = token::BindResult::Missing;
    // How the module listed its slots; NoToken whenever the module is not Ready.
    token::SlotListing slots = token::SlotListing::NoToken;
    // The tokens that could be read, in the module's order; a token taken out between the
    // listing and the reading is left out.
    std::vector<token::TokenDescription> tokens;
    // When the certificates' days left are counted from.
    token::UtcTime readAt{};
};

// Binds the module found in the system directory of `files`, lists and reads its tokens with
// `decoder`, then finalises and unloads it, on every path: nothing of it outlives this call.
TokenCheck CheckToken(platform::SharedLibraries& libraries, platform::FileSystem& files,
                      const token::CertificateDecoder& decoder, token::UtcTime now);

}  // namespace kestrove::console
