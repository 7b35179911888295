#pragma once
// A certificate's dates as the dialog and the JSON report show them.

#include <cstdint>
#include <string>

#include "token/CertificateDecoder.h"

namespace kestrove::token {

// "YYYY-MM-DD" of the UTC day.
std::string FormatDate(UtcTime time);

// "YYYY-MM-DDTHH:MM:SSZ".
std::string FormatUtcTime(UtcTime time);

// Whether the certificate is no longer valid at `now`. Its last valid second is validTo
// itself, so it has expired only after that.
bool HasExpired(const CertificateFields& certificate, UtcTime now);

// The whole days from `now` to validTo, rounded down: 0 on its last day, -1 from the first
// second after it expired on.
std::int64_t DaysLeft(const CertificateFields& certificate, UtcTime now);

}  // namespace kestrove::token
