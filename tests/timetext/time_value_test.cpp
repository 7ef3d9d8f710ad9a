// Time values to calendar fields, and the clock read as a time value.
#include <gtest/gtest.h>

#include "coredll_auto.h"
#include "timetext/timetext.h"

namespace {

struct CalendarCase {
    TimeValue value;
    WORD year, month, day, hour, minute, second, dayOfWeek;
};

const CalendarCase CALENDAR_CASES[] = {
    {0, 1904, 1, 1, 0, 0, 0, 5},
    {45000, 1904, 1, 1, 12, 30, 0, 5},
    {75900, 1904, 1, 1, 21, 5, 0, 5},
    {86399, 1904, 1, 1, 23, 59, 59, 5},
    {86400, 1904, 1, 2, 0, 0, 0, 6},
    {106200, 1904, 1, 2, 5, 30, 0, 6},
    {5097600, 1904, 2, 29, 0, 0, 0, 1},         // 1904 is a leap year
    {2147483648u, 1972, 1, 19, 3, 14, 8, 3},    // zero extension, not sign extension
    {3792517662u, 2024, 3, 5, 21, 7, 42, 2},
    {4294967295u, 2040, 2, 6, 6, 28, 15, 1},
    {(TimeValue)(int32_t)-1, 2040, 2, 6, 6, 28, 15, 1},  // a signed -1 reads as unsigned
};

TEST(TimeValueToSystemTime, GivesTheCalendarFieldsOfEachValue) {
    for (const CalendarCase& c : CALENDAR_CASES) {
        SCOPED_TRACE(::testing::Message() << "value " << c.value);
        SYSTEMTIME st;
        memset(&st, 0xEE, sizeof st);
        EXPECT_TRUE(TimeValueToSystemTime(c.value, &st));
        EXPECT_EQ(st.wYear, c.year);
        EXPECT_EQ(st.wMonth, c.month);
        EXPECT_EQ(st.wDay, c.day);
        EXPECT_EQ(st.wHour, c.hour);
        EXPECT_EQ(st.wMinute, c.minute);
        EXPECT_EQ(st.wSecond, c.second);
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek);
        EXPECT_EQ(st.wMilliseconds, 0);
    }
}

// The time of day and weekday of any value follow from plain division;
// checked at about a thousand values spread over the whole 32-bit range.
TEST(TimeValueToSystemTime, TimeOfDayFollowsTheCount) {
    for (uint64_t v = 0; v <= 0xFFFFFFFFull; v += 997 * 4099) {
        TimeValue value = (TimeValue)v;
        SYSTEMTIME st;
        ASSERT_TRUE(TimeValueToSystemTime(value, &st));
        ASSERT_EQ(st.wHour, value / 3600 % 24) << value;
        ASSERT_EQ(st.wMinute, value / 60 % 60) << value;
        ASSERT_EQ(st.wSecond, value % 60) << value;
        ASSERT_EQ(st.wDayOfWeek, (value / 86400 + 5) % 7) << value;
    }
}


struct ClockCase {
    const char* name;
    SYSTEMTIME now;
    TimeValue expected;
};

const ClockCase CLOCK_CASES[] = {
    {"epoch plus 1.999 s", {1904, 1, 0, 1, 0, 0, 1, 999}, 1},
    {"2024-03-05 21:07:42.500", {2024, 3, 0, 5, 21, 7, 42, 500}, 3792517662u},
    {"last second", {2040, 2, 0, 6, 6, 28, 15, 0}, 4294967295u},
    {"one past the last second wraps", {2040, 2, 0, 6, 6, 28, 16, 0}, 0},
    {"half a second before the epoch", {1903, 12, 0, 31, 23, 59, 59, 500}, 0},
    {"two seconds before the epoch", {1903, 12, 0, 31, 23, 59, 58, 0}, 4294967294u},
    {"the epoch", {1904, 1, 0, 1, 0, 0, 0, 0}, 0},
    {"1601 gives the low 32 bits of a negative count",
     {1601, 1, 0, 1, 0, 0, 0, 0}, (TimeValue)(uint32_t)(uint64_t)(-9561628800ll)},
};

TEST(NowTimeValue, CountsWholeSecondsOfTheFixedClock) {
    for (const ClockCase& c : CLOCK_CASES) {
        AutoSetFixedClock(c.now);
        EXPECT_EQ(NowTimeValue(), c.expected) << c.name;
    }
    AutoUseRealClock();
}

// The real clock: the value names the same wall-clock second the platform
// reports, give or take the second that may tick between the two reads.
TEST(NowTimeValue, FollowsTheRealClock) {
    AutoUseRealClock();
    SYSTEMTIME before;
    GetLocalTime(&before);
    TimeValue now = NowTimeValue();
    SYSTEMTIME st;
    ASSERT_TRUE(TimeValueToSystemTime(now, &st));
    FILETIME a, b;
    ASSERT_TRUE(SystemTimeToFileTime(&before, &a));
    ASSERT_TRUE(SystemTimeToFileTime(&st, &b));
    int64_t ta = (int64_t)(((uint64_t)a.dwHighDateTime << 32) | a.dwLowDateTime) / 10000000;
    int64_t tb = (int64_t)(((uint64_t)b.dwHighDateTime << 32) | b.dwLowDateTime) / 10000000;
    EXPECT_GE(tb - ta, 0);
    EXPECT_LE(tb - ta, 1);
}

}  // namespace
