// round_trip.h: the round trip of time-of-day texts, every minute of the
// day in every format, shared by the layer's test and Wine's. What a format
// does not show cannot come back, so the expected reading is what the text
// shows:
// - "h:mm" and "h.mm" have no day half: they read as the 12-hour clock's
//   hour taken as it stands (00:30 and 12:30 both write and read 12:30);
// - "h tt" and "H" show the hour only;
// - "h:mm tt", "h.mm tt" and "h tt" keep the day half only where the
//   designators are written and told apart: not where they are empty, nor
//   when the code page lacks them and both are written as question marks.
// A text that needs more than the module's units or bytes is not written at all.
#ifndef TIMETEXT_ROUND_TRIP_H
#define TIMETEXT_ROUND_TRIP_H

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "platform.h"
#include "timetext/timetext.h"

namespace roundtrip {

const int32_t SYSTEM_FORMAT = 9;

// The pictures of formats 0 to 8, as the module documents them.
inline const WCHAR* Picture(int32_t format) {
    static const WCHAR* const PICTURES[] = {
        WIDE("h:mm"), WIDE("h:mm tt"), WIDE("H:mm"), WIDE("h.mm"), WIDE("h.mm tt"),
        WIDE("H.mm"), WIDE("h tt"),    WIDE("H"),    WIDE("H,mm"),
    };
    return PICTURES[format];
}


// Whether the text fits the module's UTF-16 buffer and its narrowed text,
// asked of the platform's formatter and code page.
inline bool Fits(const SYSTEMTIME& time, int32_t format) {
    bool system = format == SYSTEM_FORMAT;
    WCHAR text[128];
    int units = GetTimeFormatW(LOCALE_NEUTRAL, system ? LOCALE_NOUSEROVERRIDE : 0, &time,
                               system ? NULL : Picture(format), text, 128);
    if (units <= 0 || units > TIME_TEXT_UNITS) return false;
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, NULL, 0, NULL, NULL);
    return bytes > 0 && bytes <= TIME_TEXT_SIZE;
}


// The seconds that the text of minute in format shows.
inline int32_t Shown(int minute, int32_t format, bool halves) {
    int hour = minute / 60, minutes = minute % 60;
    int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    int32_t full = minute * 60;
    int32_t twelve = hour12 * 3600 + minutes * 60;
    switch (format) {
    case 0: case 3: return twelve;
    case 1: case 4: return halves ? full : twelve;
    case 6: return (halves ? hour : hour12) * 3600;
    case 7: return hour * 3600;
    default: return full;  // 2, 5, 8 and the system's format
    }
}


// Writes every minute of the day in every format and reads it back under
// the platform's current settings; name says which in a failure. halves:
// the designators written tell the day halves apart. The system format
// writes the locale's own designators, whatever the user's are.
inline void EveryMinuteOfEveryFormat(const std::string& name, bool halves) {
    for (int32_t format = 0; format <= SYSTEM_FORMAT; format++) {
        for (int minute = 0; minute < 24 * 60; minute++) {
            TimeValue value = (TimeValue)minute * 60;
            SYSTEMTIME time;
            ASSERT_TRUE(TimeValueToSystemTime(value, &time));
            char out[TIME_TEXT_SIZE + 4];
            memset(out, 0x5A, sizeof out);
            int32_t written = FormatTimeOfDay(out, value, format, TIME_TEXT_UNITS);
            ASSERT_EQ(out[TIME_TEXT_SIZE], 0x5A) << name << ", format " << format << ": wrote past its bytes";
            bool fits = Fits(time, format);
            ASSERT_EQ(written, fits ? 1 : 0) << name << ", format " << format << ", minute " << minute;
            if (!fits) {
                ASSERT_STREQ(out, "") << name << ", format " << format << ", minute " << minute;
                continue;
            }
            ASSERT_EQ(ParseTimeText(out), Shown(minute, format, halves))
                << name << ", format " << format << ", minute " << minute << ": \"" << out << "\"";
        }
    }
}

}  // namespace roundtrip

#endif
