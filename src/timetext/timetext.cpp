// timetext.cpp: time values and the clock, the reader of typed time text, the
// writers of time-of-day and duration text, and the 8-bit/UTF-16 converters.
// Every function here is stateless; the only memory handed out is the
// duration block, which comes from the host.
#include "timetext/timetext.h"

#include <stdlib.h>
#include <string.h>

#include "linkage/host_services.h"

namespace {

const uint64_t SECONDS_1601_TO_1904 = 9561628800ull;  // 110667 days
const uint64_t FILETIME_PER_SECOND = 10000000ull;     // 100 ns intervals
const int64_t FILETIME_1904 = 95616288000000000ll;    // 0x0153B281E0FB4000

const int32_t SECONDS_PER_HOUR = 3600;
const int32_t SECONDS_PER_MINUTE = 60;
const int32_t TWELVE_HOURS = 43200;
const int32_t DURATION_WRAP = 3596400;  // 999 hours
const int32_t DURATION_HOURS_SIGNED = 100;  // "-99:59" is the longest signed text

const int FIELD_DIGITS = 3;  // a field's value comes from at most 3 digits

// The nine time-of-day pictures, in format index order.
const WCHAR* const TIME_PICTURES[TIME_FORMAT_LAST + 1] = {
    WIDE("h:mm"),     // 0
    WIDE("h:mm tt"),  // 1
    WIDE("H:mm"),     // 2
    WIDE("h.mm"),     // 3
    WIDE("h.mm tt"),  // 4
    WIDE("H.mm"),     // 5
    WIDE("h tt"),     // 6
    WIDE("H"),        // 7
    WIDE("H,mm"),     // 8
};


// True when c is a decimal digit by the platform's classification, c taken
// as a signed 8-bit value.
bool IsDigit(char c) {
    return _isctype((int)(signed char)c, _DIGIT) != 0;
}


// The value of the digits text[from] to text[to - 1]. Only the first
// FIELD_DIGITS of a longer run count: they pass through a scratch area of
// that many digits and a terminator, which a longer run never overruns.
int32_t FieldValue(const char* text, int from, int to) {
    char scratch[FIELD_DIGITS + 1];
    int n = to - from;
    if (n > FIELD_DIGITS) n = FIELD_DIGITS;
    memcpy(scratch, text + from, (size_t)n);
    scratch[n] = '\0';
    return atoi(scratch);
}


// End of the digit run that starts at from, stopping at len.
int DigitRunEnd(const char* text, int from, int len) {
    int k = from;
    while (k < len && IsDigit(text[k])) k++;
    return k;
}


// Writes value (0 to 999) in decimal at out and returns the end of its text.
char* WriteNumber(char* out, int32_t value) {
    _itoa(value, out, 10);
    return out + strlen(out);
}


// Writes the minutes (0 to 59) as two digits at out and terminates them.
void WriteMinutes(char* out, int32_t minutes) {
    _itoa(minutes, out, 10);
    if (out[1] == '\0') {
        out[1] = out[0];
        out[0] = '0';
        out[2] = '\0';
    }
}

}  // namespace


// Converts value, widened by zero extension, to a FILETIME past 1601 and lets
// the platform split it into calendar fields. Never sign-extends: a signed -1
// handed in converts as 4294967295.
BOOL TimeValueToSystemTime(TimeValue value, SYSTEMTIME* out) {
    uint64_t ticks = ((uint64_t)value + SECONDS_1601_TO_1904) * FILETIME_PER_SECOND;
    FILETIME fileTime;
    fileTime.dwLowDateTime = (DWORD)(ticks & 0xFFFFFFFFu);
    fileTime.dwHighDateTime = (DWORD)(ticks >> 32);
    return FileTimeToSystemTime(&fileTime, out);
}


// Reads the local clock and counts whole seconds since 1904, truncating toward
// zero (milliseconds never carry); the result is the low 32 bits of the count.
TimeValue NowTimeValue(void) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME fileTime = {0, 0};
    SystemTimeToFileTime(&now, &fileTime);
    int64_t ticks = (int64_t)(((uint64_t)fileTime.dwHighDateTime << 32) | fileTime.dwLowDateTime);
    int64_t seconds = (ticks - FILETIME_1904) / (int64_t)FILETIME_PER_SECOND;
    return (TimeValue)(uint32_t)((uint64_t)seconds & 0xFFFFFFFFu);
}


// Reads hours, one skipped character, minutes, one skipped character,
// seconds, and an afternoon mark anywhere in the first len characters. The
// length is strlen modulo 256 and every scan stops there, except the search
// for 'm'/'M' that undoes hour 12, which runs through the whole text. No
// field is range-tested. A text that does not start with a digit counts from
// -1. Returns -1 for an empty text.
int32_t ParseTimeText(const char* text) {
    int len = (int)(uint8_t)strlen(text);
    if (len == 0) return -1;

    int i = DigitRunEnd(text, 0, len);
    int32_t r = -1;
    if (i > 0) {
        r = FieldValue(text, 0, i) * SECONDS_PER_HOUR;
        if (r == TWELVE_HOURS && (strchr(text, 'm') || strchr(text, 'M'))) r = 0;
    }

    int j = i + 1;
    int k = DigitRunEnd(text, j, len);
    if (k > j) r += FieldValue(text, j, k) * SECONDS_PER_MINUTE;

    j = k + 1;
    k = DigitRunEnd(text, j, len);
    if (k > j) r += FieldValue(text, j, k);

    for (int p = 0; p < len; p++) {
        if (text[p] == 'p' || text[p] == 'P') {
            r += TWELVE_HOURS;
            break;
        }
    }
    return r;
}


// Formats the time of day of value into a cleared 12-unit buffer with the
// platform's formatter, then narrows it into out (which holds 12 bytes). A
// format above 8, read as unsigned, takes the locale's own time format and
// ignores the user's changes; 0 to 8 take a picture under the user's
// settings. Returns 1 when the formatter wrote the whole text; 0 when it
// failed (the text does not fit the capacity, or a capacity of 0 or below),
// and out then receives an empty text, never a cut one.
int32_t FormatTimeOfDay(char* out, TimeValue value, int32_t format, int32_t capacity) {
    WCHAR buffer[TIME_TEXT_SIZE];
    memset(buffer, 0, sizeof buffer);
    SYSTEMTIME time;
    TimeValueToSystemTime(value, &time);
    int cap = capacity >= TIME_TEXT_SIZE ? TIME_TEXT_SIZE : capacity;
    int written;
    if ((uint32_t)format > TIME_FORMAT_LAST) {
        written = GetTimeFormatW(LOCALE_NEUTRAL, LOCALE_NOUSEROVERRIDE, &time, NULL, buffer, cap);
    } else {
        written = GetTimeFormatW(LOCALE_NEUTRAL, 0, &time, TIME_PICTURES[format], buffer, cap);
    }
    if (written <= 0 || cap <= 0) {
        out[0] = '\0';  // a failed call may leave part of the text behind, unterminated
        return 0;
    }
    NarrowText(out, buffer);
    return 1;
}


// Writes seconds as "h:mm" (hours without leading zeros, two-digit minutes,
// spare seconds dropped) into a new 7-byte block from the host. Counts wrap
// at 999 hours. A negative count is written as '-' and the magnitude; from
// 100 hours on that would not fit the block, so it stops at "-99:59". A count
// above -60 has no whole minute and reads "0:00". Returns null when the host
// has no block to give.
char* FormatDuration(int32_t seconds) {
    int32_t r = seconds % DURATION_WRAP;
    char* block = (char*)Host()->MemAlloc(DURATION_TEXT_SIZE);
    if (!block) return NULL;

    char* p = block;
    if (r <= -SECONDS_PER_MINUTE) {
        *p++ = '-';
        r = -r;
        if (r / SECONDS_PER_HOUR >= DURATION_HOURS_SIGNED) {
            r = DURATION_HOURS_SIGNED * SECONDS_PER_HOUR - SECONDS_PER_MINUTE;
        }
    } else if (r < 0) {
        r = 0;
    }
    p = WriteNumber(p, r / SECONDS_PER_HOUR);
    *p++ = ':';
    WriteMinutes(p, (r / SECONDS_PER_MINUTE) % 60);
    return block;
}


// Widens src byte by byte (0x80 to 0xFF become U+0080 to U+00FF) into dst,
// writing at most limit units. A text that does not fit is cut to limit - 1
// characters and terminated; a limit of 0 or below writes nothing.
void WidenText(WCHAR* dst, const char* src, int32_t limit) {
    if (limit <= 0) return;
    size_t length = strlen(src);
    int32_t n = length + 1 < (size_t)limit ? (int32_t)(length + 1) : limit;
    for (int32_t i = 0; i < n - 1; i++) dst[i] = (WCHAR)(uint8_t)src[i];
    dst[n - 1] = 0;
}


// Copies src and its terminator into dst, keeping the low byte of each unit.
// There is no limit: dst must hold wcslen(src) + 1 bytes.
void NarrowText(char* dst, const WCHAR* src) {
    size_t n = wcslen(src) + 1;
    for (size_t i = 0; i < n; i++) dst[i] = (char)(src[i] & 0xFF);
}
