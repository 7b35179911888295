#pragma once
// The token section of kestrove-check's plain report (with --token), in the catalogue's
// language: why no token could be read (10001 to 10005), or each token's description
// (token::DescribeToken), its certificates' count (20025) and one line per certificate.
//
// Two encodings meet here: the catalogue's texts are in the ANSI code page, while the
// certificates' names and labels are UTF-8 (they may hold any character). The section keeps
// them apart, piece by piece, and the console writes each as what it is.

#include <string>
#include <vector>

#include "console/TokenCheck.h"
#include "i18n/StringCatalog.h"

namespace kestrove::console {

enum class TextEncoding {
    Ansi,  // the catalogue's texts, and what is made of them and of ASCII
    Utf8,  // a certificate's subject, issuer or label
};

struct ReportPiece {
    TextEncoding encoding;
    std::string text;

    bool operator==(const ReportPiece&) const = default;
};

// The section, every line ending in CR LF. Between two tokens a blank line. Each certificate's
// line is indented by two blanks and reads
//   "<20019>: subject; <20020>: issuer; <20021>: YYYY-MM-DD; <20022>: N"
// with the Expired text (20023) in place of the days left once it has expired; one that did
// not decode reads "<label>: <20024>" (or 20024 alone, without a label). When the certificates
// could not all be listed, 20017 follows those that were.
std::vector<ReportPiece> TokenReport(const TokenCheck& check, const i18n::StringCatalog& texts);

}  // namespace kestrove::console
