/*
 * Turns a certificate's UtcTime values into the dialog's and report's text, and judges validity
 * against a given `now`. Both formatters share DayOf, so FormatUtcTime's date part is exactly
 * FormatDate's.
 */
#include "token/CertificateDates.h"

#include <cstdio>

namespace kestrove::token {
namespace {

std::chrono::year_month_day DayOf(UtcTime time) {
    return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(time)};
}

}  // namespace

std::string FormatDate(UtcTime time) {
    const auto day = DayOf(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

std::string FormatUtcTime(UtcTime time) {
    const auto midnight = std::chrono::floor<std::chrono::days>(time);
    // Midnight is the floor of `time`, so this is 0 to 86399 seconds: 13:05:09 past it prints
    // "T13:05:09Z".
    const std::chrono::hh_mm_ss clock{time - midnight};
    char text[16];
    std::snprintf(text, sizeof text, "T%02d:%02d:%02dZ", static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return FormatDate(time) + text;
}

bool HasExpired(const CertificateFields& certificate, UtcTime now) {
    return now > certificate.validTo;
}

std::int64_t DaysLeft(const CertificateFields& certificate, UtcTime now) {
    // Floor, not truncation: validTo minus one second gives 0, validTo plus one second gives -1.
    return std::chrono::floor<std::chrono::days>(certificate.validTo - now).count();
}

}  // namespace kestrove::token
