#include "console/TokenCheck.h"

namespace kestrove::console {

TokenCheck CheckToken(platform::SharedLibraries& libraries, platform::FileSystem& files,
                      const token::CertificateDecoder& decoder, token::UtcTime now) {
    TokenCheck check;
    check.readAt = now;
    token::TokenModule module(libraries, files);
    // A process that ends at once has no use for a module kept loaded, and the vendor's module
    // may hold the reader until it is finalised: released on every way out, a thrown
    // bad_alloc included. Release does nothing for a module that never became ready.
    struct Releasing {
        token::TokenModule& module;
        ~Releasing() { module.Release(); }
    } releasing{module};
    check.module = module.Load();
    if (check.module != token::BindResult::Ready) return check;
    const CK_FUNCTION_LIST& functions = *module.Standard();
    const token::TokenSlots listing = token::ListTokenSlots(functions);
    check.slots = listing.outcome;
    if (listing.outcome == token::SlotListing::Listed) {
        check.tokens = token::ReadTokens(functions, listing.slots, decoder);
    }
    return check;
}

}  // namespace kestrove::console
