/*
 * Builds the plain token section as a list of text pieces, each tagged with its encoding. Failure
 * picks one catalogue line for the whole section when binding, listing or reading gave no token.
 * Otherwise each token adds its DescribeToken lines, a certificate-count line, one line per
 * certificate and, if the listing stopped short, a closing notice. Catalogue texts and ASCII go
 * through Section::Ansi, while certificate subjects, issuers and labels go through Utf8. Section
 * merges neighbouring text of the same encoding into one piece.
 */
#include "console/TokenReport.h"

#include "i18n/FormatText.h"
#include "token/CertificateDates.h"
#include "token/TokenInformation.h"

namespace kestrove::console {

namespace {

constexpr char kLineEnd[] = "\r\n";

// Appends to the section, merging neighbours of one encoding so that the console writes few
// pieces.
class Section {
  public:
    void Ansi(const std::string& text) { Add(TextEncoding::Ansi, text); }
    void Utf8(const std::string& text) { Add(TextEncoding::Utf8, text); }
    // Rvalue-qualified so that it is called on std::move(section) and moves the vector out; the
    // Section is spent afterwards.
    std::vector<ReportPiece> Pieces() && { return std::move(pieces); }

  private:
    void Add(TextEncoding encoding, const std::string& text) {
        // Empty text neither makes a piece nor splits a merge. For example, Ansi("a"), Utf8("")
        // and Ansi("b") leave one Ansi piece "ab".
        if (text.empty()) return;
        if (!pieces.empty() && pieces.back().encoding == encoding) {
            pieces.back().text += text;
        } else {
            pieces.push_back({encoding, text});
        }
    }
    std::vector<ReportPiece> pieces;
};

// The one line that says why no token was read; null when tokens were listed.
const i18n::Text* Failure(const TokenCheck& check) {
    // The module is checked before the slots. The slots read NoToken whenever the module is not
    // Ready, so checking them first would report a missing module as CannotConnectToken.
    switch (check.module) {
        case token::BindResult::Missing:
            return &text::LoadModuleFailed;
        case token::BindResult::NoFunctionList:
            return &text::GetFunctionListFailed;
        case token::BindResult::InitializeFailed:
            return &text::InitializeModuleFailed;
        case token::BindResult::Ready:
            break;
    }
    switch (check.slots) {
        case token::SlotListing::NoToken:
            return &text::CannotConnectToken;
        case token::SlotListing::TooMany:
            // A slot list too large to take is reported with the out-of-memory text.
            return &text::OutOfMemory;
        case token::SlotListing::Listed:
            break;
    }
    // Every token listed was taken out before it could be read: as good as none.
    return check.tokens.empty() ? &text::CannotConnectToken : nullptr;
}

void Certificate(Section& section, const token::CertificateEntry& entry, token::UtcTime now,
                 const i18n::StringCatalog& texts) {
    section.Ansi("  ");
    if (entry.decoded != token::DecodeResult::Decoded) {
        // Without a label, the line holds only the indent and the unreadable text.
        if (!entry.label.empty()) {
            section.Utf8(entry.label);
            section.Ansi(": ");
        }
        section.Ansi(texts.GetString(text::CertificateUnreadable) + kLineEnd);
        return;
    }
    const token::CertificateFields& c = entry.fields;
    section.Ansi(texts.GetString(text::CertificateNameColumn) + ": ");
    section.Utf8(c.subject);
    section.Ansi("; " + texts.GetString(text::CertificateIssuerColumn) + ": ");
    section.Utf8(c.issuer);
    section.Ansi("; " + texts.GetString(text::CertificateValidToColumn) + ": " +
                 token::FormatDate(c.validTo) + "; ");
    // The expired text takes the place of the days-left column. Both are judged against `now`,
    // which is the check's readAt.
    section.Ansi(token::HasExpired(c, now) ? texts.GetString(text::CertificateExpired)
                                           : texts.GetString(text::CertificateDaysLeftColumn) +
                                                 ": " + std::to_string(token::DaysLeft(c, now)));
    section.Ansi(kLineEnd);
}

}  // namespace

std::vector<ReportPiece> TokenReport(const TokenCheck& check, const i18n::StringCatalog& texts) {
    Section section;
    // On failure the section is that single Ansi line and nothing else.
    if (const i18n::Text* failure = Failure(check)) {
        section.Ansi(texts.GetString(*failure) + kLineEnd);
        return std::move(section).Pieces();
    }
    for (std::size_t i = 0; i < check.tokens.size(); ++i) {
        const token::TokenDescription& token = check.tokens[i];
        // A blank line goes between tokens only, never before the first or after the last.
        if (i > 0) section.Ansi(kLineEnd);
        for (const std::string& line : token::DescribeToken(token, texts)) {
            section.Ansi(line + kLineEnd);
        }
        // The count is of the entries held, undecodable ones included, and is substituted into the
        // catalogue's line.
        section.Ansi(i18n::SubstituteText(texts.GetString(text::CertificatesLine),
                                          std::to_string(token.certificates.size())) +
                     kLineEnd);
        for (const token::CertificateEntry& entry : token.certificates) {
            Certificate(section, entry, check.readAt, texts);
        }
        // The notice follows whatever certificates were listed before the listing failed.
        if (token.listing != token::CertificateListing::Read) {
            section.Ansi(texts.GetString(text::CertificatesUnreadable) + kLineEnd);
        }
    }
    return std::move(section).Pieces();
}

}  // namespace kestrove::console
