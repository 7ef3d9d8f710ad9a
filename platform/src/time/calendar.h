// calendar.h: proleptic Gregorian day arithmetic shared by the clock and the
// file-time conversions. Days are counted from 1601-01-01, a Monday.
#ifndef COREDLL_TIME_CALENDAR_H
#define COREDLL_TIME_CALENDAR_H

#include <stdint.h>

#include "coredll.h"

namespace coredll {

constexpr int64_t kTicksPerMillisecond = 10000;  // FILETIME units of 100 ns
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 864000000000;
constexpr int64_t kDays1601To1970 = 134774;
constexpr int kFirstYear = 1601;  // first year a SYSTEMTIME may name
constexpr int kLastYear = 30827;  // last year a SYSTEMTIME may name

bool IsLeapYear(int64_t year);
int DaysInMonth(int64_t year, int month);

// Days from 1601-01-01 to the given date (month 1 to 12); negative before.
int64_t DaysFrom1601(int64_t year, int month, int day);

// The date that lies days after 1601-01-01 (days may be negative).
void DateFrom1601(int64_t days, int64_t* year, int* month, int* day);

// 0 = Sunday to 6 = Saturday for the day that lies days after 1601-01-01.
int DayOfWeekFrom1601(int64_t days);

// Whether every field of time except wDayOfWeek lies in its documented range,
// the year in 1601 to 30827 and the day within its month.
bool IsValidSystemTime(const SYSTEMTIME& time);

}  // namespace coredll

#endif
