#pragma once
// What the token says about itself and the certificates it holds: the first token's
// description (and how many other tokens are connected) in a read-only text, and its
// certificates in a list, one row each in the token's order, with whom each names, who issued
// it, its last day and the days left from when the token was read. Only OK (and Esc) close it.

#include <vector>

#include "i18n/StringCatalog.h"
#include "platform/win32/DialogBase.h"
#include "token/CertificateDecoder.h"
#include "token/ReadToken.h"

namespace kestrove::token {

class TokenInformationDialog : public platform::DialogBase {
  public:
    // Owned by `owner` (the main window), with its texts from `texts`, for `tokens` (at least
    // one) read at `readAt`. The tokens outlive the dialog.
    TokenInformationDialog(HWND owner, const i18n::StringCatalog& texts,
                           const std::vector<TokenDescription>& tokens, UtcTime readAt);

    ~TokenInformationDialog() override;

  protected:
    BOOL OnInitDialog() override;

  private:
    void FillDescription();
    void FillCertificates();

    const i18n::StringCatalog& texts;
    const std::vector<TokenDescription>& tokens;
    UtcTime readAt;
    // The list's own font, made for it and deleted with the dialog.
    HFONT listFont = nullptr;
};

}  // namespace kestrove::token
