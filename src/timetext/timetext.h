// timetext.h: time values, the clock, reading time text, writing time and
// duration text, and converting texts between 8-bit and UTF-16.
#ifndef HOURDIAL_TIMETEXT_H
#define HOURDIAL_TIMETEXT_H

#include <stdint.h>

#include "platform.h"

// Seconds since 1904-01-01 00:00:00 local wall-clock time.
typedef uint32_t TimeValue;

enum {
    TIME_TEXT_UNITS = 32,    // time-of-day text in UTF-16: 31 units and the terminator,
                             // room for the longest that any locale writes
    TIME_TEXT_SIZE = 2 * (TIME_TEXT_UNITS - 1) + 1,  // narrowed: 2 bytes a unit, the terminator
    DURATION_TEXT_SIZE = 7,  // duration text: "998:59" and the terminator
    TIME_FORMAT_LAST = 8,    // formats 0 to 8 are pictures; others the system's
};

// Calendar fields of value, taken as unsigned; the platform's success flag.
BOOL TimeValueToSystemTime(TimeValue value, SYSTEMTIME* out);

// The current local time as a TimeValue (low 32 bits, milliseconds dropped).
TimeValue NowTimeValue(void);

// Seconds named by a typed time text, twelve hours more for an afternoon mark
// (a PM designator, the user's or the locale's own, or a p or P in a text
// without any designator); -1 for an empty text. Never rejects.
int32_t ParseTimeText(const char* text);

// The time of day of value as text in out (TIME_TEXT_SIZE bytes), in picture
// format (0 to 8) or the system's format. capacity counts UTF-16 units with
// the terminator, at most TIME_TEXT_UNITS. 1 when the whole text was written;
// 0 when the formatter failed, out empty.
int32_t FormatTimeOfDay(char* out, TimeValue value, int32_t format, int32_t capacity);

// Duration text "h:mm" of seconds in a new 7-byte block from the host, or
// null when the host has no memory. The caller owns the block.
char* FormatDuration(int32_t seconds);

// src, text in the system's code page, as UTF-16 in dst: at most limit
// units, the last one a terminator; nothing for a limit of 0 or below.
void WidenText(WCHAR* dst, const char* src, int32_t limit);

// src as text in the system's code page in dst, terminator included, at
// most size bytes. The bytes written, or 0 when it does not fit (dst empty).
int32_t NarrowText(char* dst, int32_t size, const WCHAR* src);

#endif
