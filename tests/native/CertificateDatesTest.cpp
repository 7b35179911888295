// A certificate's dates as shown, whether it has expired, and the days it has left.

#include <gtest/gtest.h>

#include "token/CertificateDates.h"

namespace kestrove::token {
namespace {

using namespace std::chrono;

// Builds a UTC time from a calendar day plus an optional time of day, midnight by default, so the
// cases read as dates instead of raw second counts.
UtcTime At(year_month_day day, seconds time = {}) { return UtcTime{sys_days{day}} + time; }

TEST(CertificateDates, FormatDateAndTime) {
    struct Case {
        UtcTime time;
        const char* date;
        const char* utc;
    };
    // The two cases before 1970 check that formatting counts back across the epoch: one second
    // before zero must read 1969-12-31T23:59:59Z, not a wrapped or negative field.
    const Case kCases[] = {
        {UtcTime{}, "1970-01-01", "1970-01-01T00:00:00Z"},
        {UtcTime{seconds{-1}}, "1969-12-31", "1969-12-31T23:59:59Z"},
        {At(2024y / February / 29, 8h + 5min + 9s), "2024-02-29", "2024-02-29T08:05:09Z"},
        // Past 2038, where a 32-bit time would have wrapped.
        {At(2049y / December / 31, 23h + 59min + 59s), "2049-12-31", "2049-12-31T23:59:59Z"},
        {At(2050y / January / 1), "2050-01-01", "2050-01-01T00:00:00Z"},
        {At(9999y / December / 31, 23h + 59min + 59s), "9999-12-31", "9999-12-31T23:59:59Z"},
        {At(1950y / January / 1), "1950-01-01", "1950-01-01T00:00:00Z"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(FormatDate(c.time), c.date) << c.utc;
        EXPECT_EQ(FormatUtcTime(c.time), c.utc) << c.utc;
    }
}

TEST(CertificateDates, ExpiredAfterItsLastSecondAndDaysLeftRoundedDown) {
    CertificateFields certificate;
    certificate.validFrom = At(2024y / March / 1, 8h);
    certificate.validTo = At(2034y / March / 1, 7h + 59min + 59s);
    struct Case {
        seconds fromValidTo;  // now, from validTo
        bool expired;
        std::int64_t daysLeft;
    };
    // Days left round toward negative infinity from validTo. 86399 seconds before it gives 0, one
    // second after gives -1, and 86401 seconds after gives -2. At validTo itself the certificate
    // is still valid.
    const Case kCases[] = {
        {-days{3650}, false, 3650},
        {-days{1} - 1s, false, 1},
        {-days{1}, false, 1},
        {-days{1} + 1s, false, 0},
        {-1s, false, 0},
        {0s, false, 0},  // its last valid second
        {1s, true, -1},
        {days{1}, true, -1},
        {days{1} + 1s, true, -2},
        {days{365}, true, -365},
    };
    for (const Case& c : kCases) {
        // Each now is placed relative to validTo, so the boundary cases stay exact whatever
        // validFrom is.
        const UtcTime now = certificate.validTo + c.fromValidTo;
        EXPECT_EQ(HasExpired(certificate, now), c.expired) << FormatUtcTime(now);
        EXPECT_EQ(DaysLeft(certificate, now), c.daysLeft) << FormatUtcTime(now);
    }
}

}  // namespace
}  // namespace kestrove::token
