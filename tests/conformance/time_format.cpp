// GetTimeFormatW: picture elements, flags, size queries and errors. Each
// case holds on the layer and on the real system; the texts are those of
// en-US (0x0409) without user changes.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "narrow.h"
#include "platform.h"

namespace {

typedef std::basic_string<WCHAR> Text;

const LCID EN_US = 0x0409;

SYSTEMTIME At(int hour, int minute, int second, int ms = 0) {
    SYSTEMTIME st;
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDayOfWeek = 2;
    st.wDay = 5;
    st.wHour = (WORD)hour;
    st.wMinute = (WORD)minute;
    st.wSecond = (WORD)second;
    st.wMilliseconds = (WORD)ms;
    return st;
}

// The text, or "<error N>" with the last error when the call fails.
std::string Format(LCID locale, DWORD flags, const SYSTEMTIME& time, const WCHAR* picture) {
    WCHAR buffer[64];
    SetLastError(0);
    int n = GetTimeFormatW(locale, flags, &time, picture, buffer, 64);
    if (n == 0) return "<error " + std::to_string(GetLastError()) + ">";
    std::string out;
    for (int i = 0; i + 1 < n; i++) {
        if (buffer[i] < 0x80) {
            out += (char)buffer[i];
        } else {
            char hex[12];
            snprintf(hex, sizeof hex, "\\u%04X", (unsigned)buffer[i]);
            out += hex;
        }
    }
    if (buffer[n - 1] != 0) out += "<unterminated>";
    return out;
}

using testsupport::Narrow;


struct ElementCase {
    const WCHAR* picture;
    const char* at0000;  // 00:00:00
    const char* at0905;  // 09:05:07
    const char* at1200;  // 12:00:00
    const char* at2359;  // 23:59:59
};

const ElementCase ELEMENT_CASES[] = {
    {WIDE("h"), "12", "9", "12", "11"},
    {WIDE("hh"), "12", "09", "12", "11"},
    {WIDE("H"), "0", "9", "12", "23"},
    {WIDE("HH"), "00", "09", "12", "23"},
    {WIDE("m"), "0", "5", "0", "59"},
    {WIDE("mm"), "00", "05", "00", "59"},
    {WIDE("s"), "0", "7", "0", "59"},
    {WIDE("ss"), "00", "07", "00", "59"},
    {WIDE("t"), "A", "A", "P", "P"},
    {WIDE("tt"), "AM", "AM", "PM", "PM"},
    {WIDE("h:mm:ss tt"), "12:00:00 AM", "9:05:07 AM", "12:00:00 PM", "11:59:59 PM"},
    {WIDE("HH:mm:ss"), "00:00:00", "09:05:07", "12:00:00", "23:59:59"},
    {WIDE("tt h:mm"), "AM 12:00", "AM 9:05", "PM 12:00", "PM 11:59"},
    {WIDE("H.mm"), "0.00", "9.05", "12.00", "23.59"},
    {WIDE("H,mm"), "0,00", "9,05", "12,00", "23,59"},
    {WIDE("'at' h"), "at 12", "at 9", "at 12", "at 11"},
    {WIDE("h 'o''clock' tt"), "12 o'clock AM", "9 o'clock AM", "12 o'clock PM", "11 o'clock PM"},
    {WIDE("'h:mm' h"), "h:mm 12", "h:mm 9", "h:mm 12", "h:mm 11"},
    {WIDE("hh'h'mm"), "12h00", "09h05", "12h00", "11h59"},
    {WIDE("M d y"), "M d y", "M d y", "M d y", "M d y"},  // date letters pass unchanged
    {WIDE(""), "", "", "", ""},
};

TEST(GetTimeFormat, PictureElements) {
    for (const ElementCase& c : ELEMENT_CASES) {
        std::string name = "picture \"" + Narrow(c.picture) + "\"";
        EXPECT_EQ(Format(EN_US, 0, At(0, 0, 0), c.picture), c.at0000) << name << " at 00:00:00";
        EXPECT_EQ(Format(EN_US, 0, At(9, 5, 7), c.picture), c.at0905) << name << " at 09:05:07";
        EXPECT_EQ(Format(EN_US, 0, At(12, 0, 0), c.picture), c.at1200) << name << " at 12:00:00";
        EXPECT_EQ(Format(EN_US, 0, At(23, 59, 59), c.picture), c.at2359) << name << " at 23:59:59";
    }
}

// The 12-hour and 24-hour hour of every hour of the day.
TEST(GetTimeFormat, EveryHour) {
    for (int hour = 0; hour < 24; hour++) {
        int h12 = hour % 12 == 0 ? 12 : hour % 12;
        char expected[32];
        snprintf(expected, sizeof expected, "%d %02d %d %02d %s", h12, h12, hour, hour,
                 hour < 12 ? "AM" : "PM");
        EXPECT_EQ(Format(EN_US, 0, At(hour, 30, 0), WIDE("h hh H HH tt")), expected) << "hour " << hour;
    }
}


struct FlagCase {
    const WCHAR* picture;  // null: the locale's format
    DWORD flags;
    const char* text;      // at 21:05:07
};

const FlagCase FLAG_CASES[] = {
    {nullptr, 0, "9:05:07 PM"},
    {nullptr, LOCALE_NOUSEROVERRIDE, "9:05:07 PM"},
    {nullptr, TIME_NOSECONDS, "9:05 PM"},
    {nullptr, TIME_NOMINUTESORSECONDS, "9 PM"},
    {nullptr, TIME_NOTIMEMARKER, "9:05:07"},
    {nullptr, TIME_FORCE24HOURFORMAT, "21:05:07 PM"},
    {nullptr, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, "21:05:07"},
    {nullptr, TIME_NOSECONDS | TIME_NOTIMEMARKER, "9:05"},
    {nullptr, LOCALE_NOUSEROVERRIDE | TIME_NOSECONDS, "9:05 PM"},
    // A removed field takes the separator before it back to the last hour,
    // minute or second written; behind it only plain spaces stay.
    {WIDE("HH:mm:ss"), TIME_NOSECONDS, "21:05"},
    {WIDE("HH:mm:ss"), TIME_NOMINUTESORSECONDS, "21"},
    {WIDE("h.mm.ss"), TIME_NOSECONDS, "9.05"},
    {WIDE("tt h:mm:ss"), TIME_NOSECONDS, "PM 9:05"},
    {WIDE("tt h:mm:ss"), TIME_NOMINUTESORSECONDS, "PM 9"},
    {WIDE("tt h:mm:ss"), TIME_NOTIMEMARKER, " 9:05:07"},
    {WIDE("h:mm tt"), TIME_NOTIMEMARKER, "9:05"},
    {WIDE("h:mm 'x' tt"), TIME_NOTIMEMARKER, "9:05"},
    {WIDE("h:mm 'x' tt"), TIME_NOMINUTESORSECONDS, "9  PM"},
    {WIDE("h:mm:ssx"), TIME_NOSECONDS, "9:05"},
    {WIDE("mm:ss:tt"), TIME_NOSECONDS, "05PM"},
    {WIDE("ss:mm:hh"), TIME_NOSECONDS, "05:09"},
    {WIDE("h:mm tt ss"), TIME_NOSECONDS, "9:05"},
    {WIDE("tt:mm:ss"), TIME_NOMINUTESORSECONDS, ""},
    {WIDE("h:mm:ss tt 'z'"), TIME_NOTIMEMARKER, "9:05:07 "},
    {WIDE("h:mm:ss 'a b' tt"), TIME_NOSECONDS, "9:05  PM"},
    {WIDE("h:mm:ss' 'tt"), TIME_NOSECONDS, "9:05PM"},
    {WIDE("h m s t"), TIME_NOSECONDS, "9 5 P"},
    {WIDE("h:mm"), TIME_FORCE24HOURFORMAT, "21:05"},
    {WIDE("hh tt"), TIME_FORCE24HOURFORMAT, "21 PM"},
};

TEST(GetTimeFormat, Flags) {
    for (const FlagCase& c : FLAG_CASES) {
        EXPECT_EQ(Format(EN_US, c.flags, At(21, 5, 7), c.picture), c.text)
            << "picture " << (c.picture ? "\"" + Narrow(c.picture) + "\"" : std::string("null"))
            << " flags 0x" << std::hex << c.flags;
    }
}

// Locale 0 (neutral), the user default and the system default name the
// selected locale; an unknown identifier is refused.
TEST(GetTimeFormat, DefaultLocales) {
    std::string user = Format(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, At(21, 5, 7), nullptr);
    EXPECT_EQ(user.find("<error"), std::string::npos) << user;
    EXPECT_EQ(Format(LOCALE_NEUTRAL, LOCALE_NOUSEROVERRIDE, At(21, 5, 7), nullptr), user);
    std::string system = Format(LOCALE_SYSTEM_DEFAULT, LOCALE_NOUSEROVERRIDE, At(21, 5, 7), nullptr);
    EXPECT_EQ(system.find("<error"), std::string::npos) << system;
    EXPECT_EQ(Format(0x12345, 0, At(21, 5, 7), WIDE("h:mm")), "<error 87>");
}

// The count includes the terminator; capacity 0 asks for it and writes
// nothing, with or without a buffer.
TEST(GetTimeFormat, SizeQueries) {
    SYSTEMTIME t = At(21, 5, 7);
    WCHAR buffer[16];
    for (int i = 0; i < 16; i++) buffer[i] = 0x7777;
    EXPECT_EQ(GetTimeFormatW(EN_US, 0, &t, nullptr, nullptr, 0), 11);
    EXPECT_EQ(GetTimeFormatW(EN_US, 0, &t, nullptr, buffer, 0), 11);
    EXPECT_EQ(GetTimeFormatW(EN_US, TIME_NOSECONDS, &t, nullptr, nullptr, 0), 8);
    EXPECT_EQ(GetTimeFormatW(EN_US, 0, &t, WIDE("h:mm"), nullptr, 0), 5);
    EXPECT_EQ(GetTimeFormatW(EN_US, 0, &t, WIDE(""), nullptr, 0), 1);
    EXPECT_EQ(buffer[0], 0x7777) << "a size query wrote into the buffer";

    EXPECT_EQ(GetTimeFormatW(EN_US, 0, &t, nullptr, buffer, 11), 11) << "exactly enough room";
    EXPECT_EQ(Narrow(buffer), "9:05:07 PM");
    EXPECT_EQ(buffer[11], 0x7777) << "wrote past the count";
}

// Too small a buffer fails with ERROR_INSUFFICIENT_BUFFER. What stays in it
// is as much of the text as fits, terminated; nothing beyond the capacity.
TEST(GetTimeFormat, BufferTooSmall) {
    SYSTEMTIME t = At(21, 5, 7);
    const char* partial[] = {"", "9", "9:", "9:0", "9:05", "9:05:", "9:05:0", "9:05:07", "9:05:07 ",
                             "9:05:07 P"};
    for (int capacity = 1; capacity <= 10; capacity++) {
        WCHAR buffer[16];
        for (int i = 0; i < 16; i++) buffer[i] = 0x7777;
        SetLastError(0);
        EXPECT_EQ(GetTimeFormatW(EN_US, 0, &t, nullptr, buffer, capacity), 0) << "capacity " << capacity;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER) << "capacity " << capacity;
        EXPECT_EQ(buffer[capacity - 1], 0) << "capacity " << capacity;
        EXPECT_EQ(Narrow(buffer), partial[capacity - 1]) << "capacity " << capacity;
        EXPECT_EQ(buffer[capacity], 0x7777) << "capacity " << capacity << ": wrote past it";
    }
}

TEST(GetTimeFormat, Errors) {
    struct Case {
        const char* name;
        SYSTEMTIME time;
        DWORD flags;
        const WCHAR* picture;
        const char* result;
    };
    const Case cases[] = {
        {"picture with LOCALE_NOUSEROVERRIDE", At(21, 5, 7), LOCALE_NOUSEROVERRIDE, WIDE("h:mm"),
         "<error 1004>"},
        {"hour 24", At(24, 0, 0), 0, nullptr, "<error 87>"},
        {"minute 60", At(23, 60, 0), 0, nullptr, "<error 87>"},
        {"second 60", At(23, 59, 60), 0, nullptr, "<error 87>"},
        {"millisecond 1000", At(23, 59, 59, 1000), 0, nullptr, "<error 87>"},
        {"hour 24 in a picture without hours", At(24, 5, 0), 0, WIDE("mm"), "<error 87>"},
        {"millisecond 999", At(23, 59, 59, 999), 0, nullptr, "11:59:59 PM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(EN_US, c.flags, c.time, c.picture), c.result) << c.name;
    }

    // The date fields are not read.
    SYSTEMTIME odd = At(21, 5, 7);
    odd.wMonth = 13;
    odd.wDay = 45;
    odd.wDayOfWeek = 9;
    odd.wYear = 0;
    EXPECT_EQ(Format(EN_US, 0, odd, nullptr), "9:05:07 PM");

    SYSTEMTIME t = At(21, 5, 7);
    WCHAR buffer[8];
    SetLastError(0);
    EXPECT_EQ(GetTimeFormatW(EN_US, 0, &t, WIDE("h"), buffer, -1), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER) << "negative capacity";
    SetLastError(0);
    EXPECT_EQ(GetTimeFormatW(EN_US, 0, &t, WIDE("h"), nullptr, 8), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER) << "no buffer for a capacity";
}

// Without a SYSTEMTIME the current local time is formatted.
TEST(GetTimeFormat, NullTimeIsNow) {
    SYSTEMTIME before, after;
    WCHAR buffer[8];
    for (int attempt = 0; attempt < 3; attempt++) {
        GetLocalTime(&before);
        int n = GetTimeFormatW(EN_US, 0, nullptr, WIDE("HH:mm"), buffer, 8);
        GetLocalTime(&after);
        if (before.wMinute != after.wMinute) continue;  // the minute turned over
        ASSERT_EQ(n, 6);
        char expected[16];
        snprintf(expected, sizeof expected, "%02d:%02d", before.wHour, before.wMinute);
        EXPECT_EQ(Narrow(buffer), expected);
        return;
    }
}

}  // namespace
