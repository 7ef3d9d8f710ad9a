// calendar.cpp: proleptic Gregorian day counting in 400-year eras of 146097
// days, so that every date from year 1601 on (and before it) is exact.
#include "time/calendar.h"

namespace coredll {

namespace {

constexpr int64_t kDaysPerEra = 146097;  // 400 Gregorian years

// Floor division for possibly negative counts.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days from 0000-03-01 to the given date, counting years from March so that
// the leap day falls at the end of each year.
int64_t DaysFromMarchEpoch(int64_t year, int month, int day) {
    int64_t y = month <= 2 ? year - 1 : year;
    int64_t era = FloorDiv(y, 400);
    int64_t yearOfEra = y - era * 400;                                  // 0 to 399
    int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;         // 0 to 11
    int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + (day - 1);     // 0 to 365
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * kDaysPerEra + dayOfEra;
}

const int64_t MARCH_EPOCH_TO_1601 = DaysFromMarchEpoch(1601, 1, 1);

}  // namespace


bool IsLeapYear(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}


int DaysInMonth(int64_t year, int month) {
    static const int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}


int64_t DaysFrom1601(int64_t year, int month, int day) {
    return DaysFromMarchEpoch(year, month, day) - MARCH_EPOCH_TO_1601;
}


void DateFrom1601(int64_t days, int64_t* year, int* month, int* day) {
    int64_t z = days + MARCH_EPOCH_TO_1601;
    int64_t era = FloorDiv(z, kDaysPerEra);
    int64_t dayOfEra = z - era * kDaysPerEra;  // 0 to 146096
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    *day = (int)(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    *month = (int)(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}


int DayOfWeekFrom1601(int64_t days) {
    int64_t r = (days + 1) % 7;  // 1601-01-01 was a Monday
    return (int)(r < 0 ? r + 7 : r);
}


bool IsValidSystemTime(const SYSTEMTIME& time) {
    return time.wYear >= kFirstYear && time.wYear <= kLastYear && time.wMonth >= 1 &&
           time.wMonth <= 12 && time.wDay >= 1 && time.wDay <= DaysInMonth(time.wYear, time.wMonth) &&
           time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

}  // namespace coredll
