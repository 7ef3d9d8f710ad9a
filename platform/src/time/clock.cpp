// clock.cpp: the local clock (GetLocalTime) and the conversions between
// SYSTEMTIME and FILETIME. Neither conversion applies a time zone: a FILETIME
// here carries whatever wall-clock time it was made from. The clock reads the
// real local time unless automation fixed it or moved it.
#include <string.h>
#include <sys/time.h>
#include <time.h>

#include <mutex>

#include "coredll_auto.h"
#include "time/calendar.h"

using namespace coredll;

namespace {

enum class ClockMode { Real, Fixed, Offset };

struct ClockState {
    std::mutex lock;
    ClockMode mode = ClockMode::Real;
    SYSTEMTIME fixed = {};           // the time a fixed clock reads
    int64_t offsetMilliseconds = 0;  // how far an offset clock is moved
};

ClockState& Clock() {
    static ClockState state;
    return state;
}


// The real local time moved by offset milliseconds, split into fields.
SYSTEMTIME RealLocalTime(int64_t offsetMilliseconds) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t ms = (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000 + offsetMilliseconds;
    int64_t seconds = ms / 1000;
    int64_t rest = ms % 1000;
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    time_t t = (time_t)seconds;
    struct tm local;
    memset(&local, 0, sizeof local);
    localtime_r(&t, &local);
    SYSTEMTIME out;
    out.wYear = (WORD)(local.tm_year + 1900);
    out.wMonth = (WORD)(local.tm_mon + 1);
    out.wDayOfWeek = (WORD)local.tm_wday;
    out.wDay = (WORD)local.tm_mday;
    out.wHour = (WORD)local.tm_hour;
    out.wMinute = (WORD)local.tm_min;
    out.wSecond = (WORD)(local.tm_sec > 59 ? 59 : local.tm_sec);  // no leap second
    out.wMilliseconds = (WORD)rest;
    return out;
}

}  // namespace


extern "C" void WINAPI GetLocalTime(LPSYSTEMTIME time) {
    if (!time) return;
    ClockState& clock = Clock();
    std::lock_guard<std::mutex> hold(clock.lock);
    switch (clock.mode) {
    case ClockMode::Real: *time = RealLocalTime(0); break;
    case ClockMode::Offset: *time = RealLocalTime(clock.offsetMilliseconds); break;
    case ClockMode::Fixed: *time = clock.fixed; break;
    }
}


// Fails with ERROR_INVALID_PARAMETER, the FILETIME untouched, when a field
// other than wDayOfWeek is out of range; wDayOfWeek is never read.
extern "C" BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
    if (!systemTime || !fileTime || !IsValidSystemTime(*systemTime)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SYSTEMTIME& t = *systemTime;
    int64_t days = DaysFrom1601(t.wYear, t.wMonth, t.wDay);
    int64_t seconds = (int64_t)t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
    uint64_t ticks = (uint64_t)(days * kTicksPerDay + seconds * kTicksPerSecond +
                                (int64_t)t.wMilliseconds * kTicksPerMillisecond);
    fileTime->dwLowDateTime = (DWORD)(ticks & 0xFFFFFFFFu);
    fileTime->dwHighDateTime = (DWORD)(ticks >> 32);
    return TRUE;
}


// Splits a FILETIME into calendar fields with the day of the week; spare
// 100 ns intervals below a millisecond are dropped. A value with the high bit
// set fails with ERROR_INVALID_PARAMETER and leaves the SYSTEMTIME untouched.
extern "C" BOOL WINAPI FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
    if (!fileTime || !systemTime || (fileTime->dwHighDateTime & 0x80000000u)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t ticks = (int64_t)(((uint64_t)fileTime->dwHighDateTime << 32) | fileTime->dwLowDateTime);
    int64_t days = ticks / kTicksPerDay;
    int64_t rest = ticks % kTicksPerDay;
    int64_t year;
    int month, day;
    DateFrom1601(days, &year, &month, &day);
    systemTime->wYear = (WORD)year;
    systemTime->wMonth = (WORD)month;
    systemTime->wDayOfWeek = (WORD)DayOfWeekFrom1601(days);
    systemTime->wDay = (WORD)day;
    systemTime->wHour = (WORD)(rest / (3600 * kTicksPerSecond));
    systemTime->wMinute = (WORD)(rest / (60 * kTicksPerSecond) % 60);
    systemTime->wSecond = (WORD)(rest / kTicksPerSecond % 60);
    systemTime->wMilliseconds = (WORD)(rest / kTicksPerMillisecond % 1000);
    return TRUE;
}


/* ---- Automation ------------------------------------------------------- */

void AutoUseRealClock() {
    ClockState& clock = Clock();
    std::lock_guard<std::mutex> hold(clock.lock);
    clock.mode = ClockMode::Real;
    clock.offsetMilliseconds = 0;
}


// The fixed time is kept as given; its day of the week is made to agree with
// its date when the date is a valid one.
void AutoSetFixedClock(const SYSTEMTIME& now) {
    SYSTEMTIME fixed = now;
    if (fixed.wMonth >= 1 && fixed.wMonth <= 12 && fixed.wDay >= 1 &&
        fixed.wDay <= DaysInMonth(fixed.wYear, fixed.wMonth)) {
        fixed.wDayOfWeek = (WORD)DayOfWeekFrom1601(DaysFrom1601(fixed.wYear, fixed.wMonth, fixed.wDay));
    }
    ClockState& clock = Clock();
    std::lock_guard<std::mutex> hold(clock.lock);
    clock.mode = ClockMode::Fixed;
    clock.fixed = fixed;
}


void AutoSetClockOffset(int64_t milliseconds) {
    ClockState& clock = Clock();
    std::lock_guard<std::mutex> hold(clock.lock);
    clock.mode = ClockMode::Offset;
    clock.offsetMilliseconds = milliseconds;
}
