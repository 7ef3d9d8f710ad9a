// SystemTimeToFileTime and FileTimeToSystemTime: the proleptic Gregorian
// calendar without time zones, the day of the week, and the failures. Each
// case holds on the layer and on the real system.
#include <gtest/gtest.h>
#include <string.h>

#include "platform.h"
#include "message_sequence.h"

namespace {

uint64_t Ticks(const FILETIME& ft) {
    return ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
}

FILETIME FromTicks(uint64_t ticks) {
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = (DWORD)(ticks >> 32);
    return ft;
}

SYSTEMTIME Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                int ms = 0, int dayOfWeek = 0) {
    SYSTEMTIME st;
    st.wYear = (WORD)year;
    st.wMonth = (WORD)month;
    st.wDayOfWeek = (WORD)dayOfWeek;
    st.wDay = (WORD)day;
    st.wHour = (WORD)hour;
    st.wMinute = (WORD)minute;
    st.wSecond = (WORD)second;
    st.wMilliseconds = (WORD)ms;
    return st;
}


struct Moment {
    const char* name;
    SYSTEMTIME time;  // wDayOfWeek holds the expected day of the week
    uint64_t ticks;
};

const Moment MOMENTS[] = {
    {"1601-01-01, a Monday", Date(1601, 1, 1, 0, 0, 0, 0, 1), 0},
    {"1601-01-01 00:00:00.001", Date(1601, 1, 1, 0, 0, 0, 1, 1), 10000},
    {"1601-03-01", Date(1601, 3, 1, 0, 0, 0, 0, 4), 59 * 864000000000ull},
    {"1900-03-01, after a year without 29 February", Date(1900, 3, 1, 0, 0, 0, 0, 4),
     0x014F6598C43F8000ull},
    {"1904-01-01, a Friday", Date(1904, 1, 1, 0, 0, 0, 0, 5), 0x0153B281E0FB4000ull},
    {"2000-02-29", Date(2000, 2, 29, 0, 0, 0, 0, 2), 0x01BF8247EBCC8000ull},
    {"2024-02-29", Date(2024, 2, 29, 0, 0, 0, 0, 4), 0x01DA6AA23CE90000ull},
    {"2024-03-05 21:07:42.500", Date(2024, 3, 5, 21, 7, 42, 500, 2), 0x01DA6F4129C22E40ull},
    {"2040-02-06 06:28:15", Date(2040, 2, 6, 6, 28, 15, 0, 1), 0x01EC4901E062A980ull},
    {"30827-12-31 23:59:59.999", Date(30827, 12, 31, 23, 59, 59, 999, 5), 0x7FFF35F4F06C58F0ull},
};

TEST(SystemTimeToFileTime, CountsFrom1601) {
    for (const Moment& m : MOMENTS) {
        FILETIME ft = {0xDEADBEEF, 0xDEADBEEF};
        SYSTEMTIME in = m.time;
        in.wDayOfWeek = 3;  // never read
        EXPECT_TRUE(SystemTimeToFileTime(&in, &ft)) << m.name;
        EXPECT_EQ(Ticks(ft), m.ticks) << m.name;
    }
}

TEST(FileTimeToSystemTime, GivesTheDateAndDayOfTheWeek) {
    for (const Moment& m : MOMENTS) {
        FILETIME ft = FromTicks(m.ticks);
        SYSTEMTIME st;
        memset(&st, 0xAB, sizeof st);
        EXPECT_TRUE(FileTimeToSystemTime(&ft, &st)) << m.name;
        EXPECT_EQ(memcmp(&st, &m.time, sizeof st), 0)
            << m.name << ": got " << st.wYear << "-" << st.wMonth << "-" << st.wDay << " "
            << st.wHour << ":" << st.wMinute << ":" << st.wSecond << "." << st.wMilliseconds
            << " day " << st.wDayOfWeek;
    }
}

// Intervals below a millisecond are dropped; the largest FILETIME converts.
TEST(FileTimeToSystemTime, DropsSubMillisecondIntervals) {
    struct Case {
        uint64_t ticks;
        SYSTEMTIME expected;
    };
    const Case cases[] = {
        {1, Date(1601, 1, 1, 0, 0, 0, 0, 1)},
        {9999, Date(1601, 1, 1, 0, 0, 0, 0, 1)},
        {10000, Date(1601, 1, 1, 0, 0, 0, 1, 1)},
        {864000000000ull - 1, Date(1601, 1, 1, 23, 59, 59, 999, 1)},
        {0x7FFFFFFFFFFFFFFFull, Date(30828, 9, 14, 2, 48, 5, 477, 4)},
    };
    for (const Case& c : cases) {
        FILETIME ft = FromTicks(c.ticks);
        SYSTEMTIME st;
        EXPECT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.ticks;
        EXPECT_EQ(memcmp(&st, &c.expected, sizeof st), 0) << "ticks " << c.ticks;
    }
}

// Day by day from 1601 to 2400: each day converts back to the same count, the
// date advances by one and the day of the week by one.
TEST(FileTimeToSystemTime, EveryDayRoundTrips) {
    const uint64_t DAY = 864000000000ull;
    const uint64_t NOON = DAY / 2 + 1234567;
    SYSTEMTIME previous;
    memset(&previous, 0, sizeof previous);
    for (uint64_t day = 0; day < 292194; day++) {
        FILETIME ft = FromTicks(day * DAY + NOON);
        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << "day " << day;
        FILETIME back;
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back)) << "day " << day;
        ASSERT_EQ(Ticks(back), day * DAY + NOON - 4567) << "day " << day;  // below 1 ms dropped
        if (day > 0) {
            ASSERT_EQ(st.wDayOfWeek, (previous.wDayOfWeek + 1) % 7) << "day " << day;
            bool nextDay = st.wDay == previous.wDay + 1 && st.wMonth == previous.wMonth;
            bool nextMonth = st.wDay == 1 && st.wMonth == previous.wMonth % 12 + 1;
            ASSERT_TRUE(nextDay || nextMonth) << "day " << day;
            ASSERT_EQ(st.wYear, previous.wYear + (st.wMonth == 1 && st.wDay == 1 ? 1 : 0)) << "day " << day;
        }
        previous = st;
    }
    EXPECT_EQ(previous.wYear, 2400);
    EXPECT_EQ(previous.wMonth, 12);
    EXPECT_EQ(previous.wDay, 31);
}

TEST(SystemTimeToFileTime, RefusesFieldsOutOfRange) {
    struct Case {
        const char* name;
        SYSTEMTIME time;
        bool wineAccepts;  // Wine takes it; the documented system refuses it
    };
    const Case cases[] = {
        {"year 1600", Date(1600, 12, 31), false},
        {"month 0", Date(2024, 0, 1), false},
        {"month 13", Date(2024, 13, 1), false},
        {"day 0", Date(2024, 1, 0), false},
        {"day 32", Date(2024, 1, 32), false},
        {"30 April is the last", Date(2024, 4, 31), false},
        {"hour 24", Date(2024, 1, 1, 24), false},
        {"minute 60", Date(2024, 1, 1, 0, 60), false},
        {"second 60", Date(2024, 1, 1, 0, 0, 60), false},
        {"millisecond 1000", Date(2024, 1, 1, 0, 0, 0, 1000), false},
        {"29 February 2023", Date(2023, 2, 29), true},
        {"29 February 1900", Date(1900, 2, 29), true},
    };
    for (const Case& c : cases) {
        FILETIME ft = {0xDEADBEEF, 0xDEADBEEF};
        SetLastError(0);
        BOOL ok = SystemTimeToFileTime(&c.time, &ft);
        // Wine checks the day against a leap year's months whatever the year.
        // Where Wine takes the time, it sets no error and writes the FILETIME.
        EXPECT_EQ_KNOWN_ON_WINE(ok != FALSE, false, c.wineAccepts) << c.name;
        EXPECT_EQ_KNOWN_ON_WINE(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER,
                                c.wineAccepts ? (DWORD)0 : (DWORD)ERROR_INVALID_PARAMETER)
            << c.name;
        bool untouched = ft.dwLowDateTime == 0xDEADBEEFu && ft.dwHighDateTime == 0xDEADBEEFu;
        EXPECT_EQ_KNOWN_ON_WINE(untouched, true, !c.wineAccepts) << c.name << ": FILETIME written";
    }
}

#if !defined(_WIN32)
// The layer keeps to the documented years, 1601 to 30827.
TEST(SystemTimeToFileTime, RefusesYearsPast30827) {
    SYSTEMTIME st = Date(30828, 1, 1);
    FILETIME ft;
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}
#endif

TEST(SystemTimeToFileTime, IgnoresTheDayOfTheWeek) {
    for (int dayOfWeek : {0, 2, 6, 7, 65535}) {
        SYSTEMTIME st = Date(2024, 1, 1, 0, 0, 0, 0, dayOfWeek);
        FILETIME ft;
        EXPECT_TRUE(SystemTimeToFileTime(&st, &ft)) << "day of week " << dayOfWeek;
        EXPECT_EQ(Ticks(ft), 0x01DA3C457689C000ull) << "day of week " << dayOfWeek;
    }
}

TEST(FileTimeToSystemTime, RefusesCountsWithTheHighBitSet) {
    for (uint64_t ticks : {0x8000000000000000ull, 0x8000000000000001ull, 0xFFFFFFFFFFFFFFFFull}) {
        FILETIME ft = FromTicks(ticks);
        SYSTEMTIME st;
        memset(&st, 0xAB, sizeof st);
        SetLastError(0);
        EXPECT_FALSE(FileTimeToSystemTime(&ft, &st)) << std::hex << ticks;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER) << std::hex << ticks;
        EXPECT_EQ(st.wYear, 0xABAB) << std::hex << ticks << ": SYSTEMTIME written";
    }
}

}  // namespace
