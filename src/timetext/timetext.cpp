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

// A designator is at most 14 characters and its terminator; narrowed, each
// character takes at most two bytes in the system's code page.
const int DESIGNATOR_UNITS = 15;
const int DESIGNATOR_BYTES = 2 * (DESIGNATOR_UNITS - 1) + 1;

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


// A digit is what the platform's classification calls one, the character
// taken as a signed 8-bit value. Of the codes 0x00 to 0x7F only '0' to '9'
// are, so only the bytes above them are asked.

// End of the digit run that goes on at from, stopping at len.
__attribute__((noinline)) int DigitRunEnd(const char* text, int from, int len) {
    int k = from;
    while (k < len && _isctype((int)(signed char)text[k], _DIGIT) != 0) k++;
    return k;
}


// The field reader is inline where the reader's speed is measured against
// the C library's; the device, whose file has a tight budget, keeps one copy.
#if defined(_WIN32_WCE)
#define FIELD_READER __attribute__((noinline))
#else
#define FIELD_READER inline __attribute__((always_inline))
#endif

// A field read: the end of its digit run and its value.
struct Field {
    int End;
    int32_t Value;
};

// Reads the field whose digit run starts at from, stopping at len: the end
// of the run, and its value as atoi reads the run (only its first
// FIELD_DIGITS count, up to the first that is not '0' to '9'), 0 for no
// digits.
FIELD_READER Field ReadField(const char* text, int from, int len) {
    int32_t v = 0;
    int k = from;
    for (; k < len; k++) {
        unsigned digit = (unsigned)(unsigned char)text[k] - '0';
        if (digit > 9) break;
        if (k < from + FIELD_DIGITS) v = v * 10 + (int32_t)digit;
    }
    if (k < len && (signed char)text[k] < 0) k = DigitRunEnd(text, k, len);  // the platform's digits
    Field field = {k, v};
    return field;
}


// Reads hours from from on, one skipped character, minutes, one skipped
// character and seconds: the hour field in *hours (-1 without digits), and
// the seconds of the other two as the result.
inline int32_t ReadFields(const char* text, int from, int len, int32_t* hours) {
    Field field = ReadField(text, from, len);
    *hours = field.End > from ? field.Value : -1;
    field = ReadField(text, field.End + 1, len);
    int32_t rest = field.Value * SECONDS_PER_MINUTE;
    field = ReadField(text, field.End + 1, len);
    return rest + field.Value;
}


// Where the n bytes of needle first occur within the first len characters
// of text; -1 when they do not. An empty needle occurs nowhere.
__attribute__((noinline)) int Find(const char* text, int len, const char* needle, int n) {
    if (n <= 0) return -1;
    for (int p = 0; p + n <= len; p++) {
        if (text[p] == needle[0] && memcmp(text + p, needle, (size_t)n) == 0) return p;
    }
    return -1;
}


// A designator (LOCALE_S1159 or LOCALE_S2359, with LOCALE_NOUSEROVERRIDE
// for the locale's own rather than the user's) narrowed as NarrowText
// narrows the texts it appears in; its length in bytes. 0 when there is
// none or it is longer than a designator can be, and when one of its
// characters has no place in the code page: its stand-in '?' would match
// any '?'.
int Designator(LCTYPE which, char* out) {
    WCHAR wide[DESIGNATOR_UNITS];
    int units = GetLocaleInfoW(LOCALE_USER_DEFAULT, which, wide, DESIGNATOR_UNITS);
    if (units <= 0) return 0;
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, wide, units, out, DESIGNATOR_BYTES, NULL, &usedDefault);
    if (n <= 1 || usedDefault) return 0;
    return n - 1;
}


// The designators looked for, in this order: the user's, which the pictures
// write, then the locale's own, which the system format writes. Even
// entries are afternoon ones; the AM ones come after the PM ones, since an
// AM designator may hold a P.
const LCTYPE DESIGNATORS[] = {
    LOCALE_S2359,
    LOCALE_S1159,
    LOCALE_S2359 | LOCALE_NOUSEROVERRIDE,
    LOCALE_S1159 | LOCALE_NOUSEROVERRIDE,
};
const int DESIGNATOR_COUNT = sizeof DESIGNATORS / sizeof DESIGNATORS[0];


// Where the first of DESIGNATORS that the first len characters of text
// hold lies, or -1: its index in *found (DESIGNATOR_COUNT for none) and its
// length in *length. Each is asked for once, the later ones only when the
// earlier are not there.
__attribute__((noinline)) int FindDesignator(const char* text, int len, int* found, int* length) {
    char designator[DESIGNATOR_BYTES];
    int at = -1;
    int d = 0;
    for (; d < DESIGNATOR_COUNT; d++) {
        *length = Designator(DESIGNATORS[d], designator);
        at = Find(text, len, designator, *length);
        if (at >= 0) break;
    }
    *found = d;
    return at;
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


// The low 32 bits of n / 10,000,000 for n below 2^63, in 32-bit steps: n /
// 128 first, then long division by 78125 (10,000,000 / 128, below 2^17),
// fifteen bits of the low word at a time so that no step passes 32 bits. The
// quotient of the high word only makes bits from 32 up, so only its
// remainder is carried. Divisions by a constant need no runtime routine,
// where a 64-bit '/' on a 32-bit ARM core calls one.
static uint32_t LowSecondsOfTicks(uint64_t n) {
    const uint32_t D = (uint32_t)(FILETIME_PER_SECOND / 128);
    uint64_t n128 = n >> 7;
    uint32_t low = (uint32_t)n128;
    uint32_t r = (uint32_t)(n128 >> 32) % D;
    r = (r << 15) | (low >> 17);
    uint32_t q = r / D;
    r = ((r % D) << 15) | ((low >> 2) & 0x7FFFu);
    q = (q << 15) | (r / D);
    r = ((r % D) << 2) | (low & 3u);
    return (q << 2) | (r / D);
}


// Reads the local clock and counts whole seconds since 1904, truncating toward
// zero (milliseconds never carry); the result is the low 32 bits of the count.
TimeValue NowTimeValue(void) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME fileTime = {0, 0};
    SystemTimeToFileTime(&now, &fileTime);
    uint64_t ticks = ((uint64_t)fileTime.dwHighDateTime << 32) | fileTime.dwLowDateTime;
    // Before 1904 the count is negative: its magnitude divided, then negated.
    uint64_t since = ticks - (uint64_t)FILETIME_1904;
    int before = (int64_t)since < 0;
    uint32_t seconds = LowSecondsOfTicks(before ? 0u - since : since);
    return (TimeValue)(before ? 0u - seconds : seconds);
}


// Reads hours, one skipped character, minutes, one skipped character,
// seconds, and an afternoon mark in the first len characters, adding twelve
// hours once. The mark is the first designator of DESIGNATORS found there
// when it is a PM one; without any designator, a 'p' or 'P'. A found AM
// designator marks the morning (its letters may hold a P). Designators are
// asked for only when the text holds a letter (an ASCII letter or a byte
// above 0x7F, which every designator holds), each at most once, and none is
// kept for the next call: the user may change them between two. The length
// is strlen modulo 256 and every scan stops there, except the search for
// 'm'/'M' that undoes hour 12, which runs through the whole text; hour 12 is
// undone too when a designator was found. No field is range-tested. A
// designator that begins the text ("tt h:mm:ss") is passed over with the
// spaces behind it; any other text that does not start with a digit counts
// from -1. Returns -1 for an empty text. Allocates nothing.
int32_t ParseTimeText(const char* text) {
    int len = (int)(uint8_t)strlen(text);
    if (len == 0) return -1;

    // A designator holds a letter, an ASCII one or a byte above 0x7F, both
    // at or above 'A'; without a letter none is asked for.
    bool letter = false;
    for (int p = 0; p < len && !letter; p++) letter = (unsigned char)text[p] >= 'A';

    int found = DESIGNATOR_COUNT;
    int at = -1;
    int from = 0;
    if (letter) {
        at = FindDesignator(text, len, &found, &from);
        if (at == 0) {  // one at the start is passed over with its spaces
            while (from < len && text[from] == ' ') from++;
        } else {
            from = 0;
        }
    }
    bool afternoon = at >= 0 && found % 2 == 0;
    for (int p = 0; letter && at < 0 && p < len && !afternoon; p++) afternoon = (text[p] | 0x20) == 'p';

    int32_t hours;
    int32_t rest = ReadFields(text, from, len, &hours);
    int32_t r = hours < 0 ? -1 : hours * SECONDS_PER_HOUR;
    if (r == TWELVE_HOURS && (at >= 0 || strchr(text, 'm') || strchr(text, 'M'))) r = 0;
    r += rest;
    if (afternoon) r += TWELVE_HOURS;
    return r;
}


// Formats the time of day of value into a cleared buffer of TIME_TEXT_UNITS
// with the platform's formatter, then narrows it into out (TIME_TEXT_SIZE
// bytes, room for two bytes a unit). A format above 8, read as unsigned,
// takes the locale's own time format and ignores the user's changes; 0 to 8
// take a picture under the user's settings. Returns 1 when the whole text was
// written; 0 when the formatter failed (the text does not fit the capacity,
// or a capacity of 0 or below) or the narrowed text does not fit, and out
// then receives an empty text, never a cut one.
int32_t FormatTimeOfDay(char* out, TimeValue value, int32_t format, int32_t capacity) {
    WCHAR buffer[TIME_TEXT_UNITS];
    memset(buffer, 0, sizeof buffer);
    SYSTEMTIME time;
    TimeValueToSystemTime(value, &time);
    int cap = capacity >= TIME_TEXT_UNITS ? TIME_TEXT_UNITS : capacity;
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
    return NarrowText(out, TIME_TEXT_SIZE, buffer) > 0 ? 1 : 0;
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


// Widens src through the system's code page into dst, writing at most limit
// units. A text that does not fit is cut to at most limit - 1 bytes, which
// never give more units than that, and terminated; a limit of 0 or below
// writes nothing. Bytes that are no character of the code page become its
// stand-in character.
void WidenText(WCHAR* dst, const char* src, int32_t limit) {
    if (limit <= 0) return;
    size_t length = strlen(src);
    int32_t n = length < (size_t)limit ? (int32_t)length : limit - 1;
    int units = 0;
    if (n > 0) units = MultiByteToWideChar(CP_ACP, 0, src, n, dst, limit - 1);
    dst[units > 0 ? units : 0] = 0;
}


// Converts src and its terminator through the system's code page into dst,
// writing at most size bytes; a character the code page lacks becomes its
// stand-in, '?'. Returns the bytes written with the terminator, or 0 when
// the text does not fit (or size is 0 or below); dst then holds an empty
// text, when it has room for one.
int32_t NarrowText(char* dst, int32_t size, const WCHAR* src) {
    if (size <= 0) return 0;
    int n = WideCharToMultiByte(CP_ACP, 0, src, -1, dst, size, NULL, NULL);
    if (n <= 0) {
        dst[0] = '\0';  // a failed call may leave part of the text behind
        return 0;
    }
    return n;
}
