// GetTimeFormatW in the locales the layer carries data for, named by their
// identifiers, and (on the layer only) the selected locale and the user's
// overrides set through the automation interface.
#include <gtest/gtest.h>

#include <string>

#include "platform.h"
#include "message_sequence.h"
#if !defined(_WIN32)
#include "coredll_auto.h"
#endif

namespace {

SYSTEMTIME At(int hour, int minute, int second) {
    SYSTEMTIME st = {2024, 3, 2, 5, (WORD)hour, (WORD)minute, (WORD)second, 0};
    return st;
}

// The text as UTF-16 units, or an empty text with the error in *error.
std::u16string Format(LCID locale, DWORD flags, const SYSTEMTIME& time, const WCHAR* picture,
                      DWORD* error = nullptr) {
    WCHAR buffer[64];
    SetLastError(0);
    int n = GetTimeFormatW(locale, flags, &time, picture, buffer, 64);
    if (error) *error = n == 0 ? GetLastError() : 0;
    std::u16string out;
    for (int i = 0; i + 1 < n; i++) out += (char16_t)buffer[i];
    return out;
}

std::string Show(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += (char)c;
        } else {
            char hex[12];
            snprintf(hex, sizeof hex, "\\u%04X", (unsigned)c);
            out += hex;
        }
    }
    return out;
}

struct LocaleCase {
    const char* name;
    LCID lcid;
    std::u16string at2105;  // 21:05:07
    std::u16string at0905;  // 09:05:07
    std::u16string noSeconds;  // 21:05:07 with TIME_NOSECONDS
    struct OnWine {
        std::u16string at2105, at0905, noSeconds;
    } wine;  // where Wine is known to differ; empty where it agrees
};

TEST(GetTimeFormatLocales, StandardFormatOfEachLocale) {
    // Wine's Korean data has the designators AM and PM where Windows has
    // its own.
    const LocaleCase cases[] = {
        {"en-US", 0x0409, u"9:05:07 PM", u"9:05:07 AM", u"9:05 PM", {}},
        {"en-GB", 0x0809, u"21:05:07", u"09:05:07", u"21:05", {}},
        {"de-DE", 0x0407, u"21:05:07", u"09:05:07", u"21:05", {}},
        {"ja-JP", 0x0411, u"21:05:07", u"9:05:07", u"21:05", {}},
        {"ko-KR", 0x0412, u"\uC624\uD6C4 9:05:07", u"\uC624\uC804 9:05:07", u"\uC624\uD6C4 9:05",
         {u"PM 9:05:07", u"AM 9:05:07", u"PM 9:05"}},
    };
    for (const LocaleCase& c : cases) {
        const LocaleCase::OnWine& wine = c.wine.at2105.empty()
                                             ? LocaleCase::OnWine{c.at2105, c.at0905, c.noSeconds}
                                             : c.wine;
        EXPECT_EQ_KNOWN_ON_WINE(Show(Format(c.lcid, LOCALE_NOUSEROVERRIDE, At(21, 5, 7), nullptr)),
                                Show(c.at2105), Show(wine.at2105))
            << c.name;
        EXPECT_EQ_KNOWN_ON_WINE(Show(Format(c.lcid, LOCALE_NOUSEROVERRIDE, At(9, 5, 7), nullptr)),
                                Show(c.at0905), Show(wine.at0905))
            << c.name;
        EXPECT_EQ_KNOWN_ON_WINE(
            Show(Format(c.lcid, LOCALE_NOUSEROVERRIDE | TIME_NOSECONDS, At(21, 5, 7), nullptr)),
            Show(c.noSeconds), Show(wine.noSeconds))
            << c.name;
    }
}

// LOCALE_ITIME: "0" for a 12-hour clock, "1" for a 24-hour one, as each
// locale's own time format has it; as a number with LOCALE_RETURN_NUMBER.
TEST(GetLocaleInfoClock, EachLocalesOwnClock) {
    struct Case {
        const char* name;
        LCID lcid;
        const char* clock;
    };
    const Case cases[] = {
        {"en-US", 0x0409, "0"}, {"en-GB", 0x0809, "1"}, {"de-DE", 0x0407, "1"},
        {"ja-JP", 0x0411, "1"}, {"ko-KR", 0x0412, "0"},
    };
    for (const Case& c : cases) {
        WCHAR text[8] = {0};
        EXPECT_EQ(GetLocaleInfoW(c.lcid, LOCALE_ITIME | LOCALE_NOUSEROVERRIDE, text, 8), 2) << c.name;
        EXPECT_EQ(Show(std::u16string(text, text + 1)), c.clock) << c.name;
        DWORD number = 99;
        EXPECT_EQ(GetLocaleInfoW(c.lcid, LOCALE_ITIME | LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER,
                                 (LPWSTR)&number, 2),
                  2)
            << c.name;
        EXPECT_EQ(number, (DWORD)(c.clock[0] - '0')) << c.name;
    }
}

#if !defined(_WIN32)

class LayerLocale : public ::testing::Test {
protected:
    void SetUp() override { AutoResetTimeAndLocale(); }
    void TearDown() override { AutoResetTimeAndLocale(); }
};

TEST_F(LayerLocale, SelectedLocaleIsWhatTheDefaultsName) {
    for (LCID lcid : {LOCALE_NEUTRAL, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT}) {
        EXPECT_EQ(Show(Format(lcid, 0, At(21, 5, 7), nullptr)), "9:05:07 PM") << "lcid " << lcid;
    }
    ASSERT_TRUE(AutoSetLocale("de-DE"));
    for (LCID lcid : {LOCALE_NEUTRAL, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT}) {
        EXPECT_EQ(Show(Format(lcid, 0, At(21, 5, 7), nullptr)), "21:05:07") << "lcid " << lcid;
        EXPECT_EQ(Show(Format(lcid, 0, At(21, 5, 7), u"h:mm tt")), "9:05 ") << "lcid " << lcid;
    }
    EXPECT_EQ(Show(Format(0x0409, 0, At(21, 5, 7), nullptr)), "9:05:07 PM") << "en-US by number";
    ASSERT_TRUE(AutoSetLocale("ko-kr")) << "names match without regard to case";
    EXPECT_EQ(Show(Format(0, 0, At(21, 5, 7), nullptr)), "\\uC624\\uD6C4 9:05:07");
    EXPECT_EQ(Show(Format(0, TIME_NOTIMEMARKER, At(21, 5, 7), nullptr)), " 9:05:07");
    EXPECT_EQ(Show(Format(0, 0, At(21, 5, 7), u"t")), "\\uC624");
}

TEST_F(LayerLocale, UnknownNamesAreRefused) {
    EXPECT_FALSE(AutoSetLocale("xx-YY"));
    EXPECT_FALSE(AutoSetLocale(""));
    EXPECT_FALSE(AutoSetLocale(nullptr));
    EXPECT_EQ(Show(Format(0, 0, At(21, 5, 7), nullptr)), "9:05:07 PM") << "selection unchanged";
    std::vector<std::string> names = AutoLocaleNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "en-US");
    for (const std::string& name : names) EXPECT_TRUE(AutoSetLocale(name.c_str())) << name;
}

// The user's designators and time format apply under flags 0, to pictures
// and to the standard format; LOCALE_NOUSEROVERRIDE ignores them.
TEST_F(LayerLocale, UserOverrides) {
    AutoSetUserDesignators(u"vorm.", u"nachm.");
    AutoSetUserTimeFormat(u"HH 'Uhr' mm");
    struct Case {
        DWORD flags;
        const WCHAR* picture;
        const char* text;
    };
    const Case cases[] = {
        {0, nullptr, "21 Uhr 05"},
        {0, u"h:mm tt", "9:05 nachm."},
        {0, u"t", "n"},
        {TIME_NOMINUTESORSECONDS, nullptr, "21"},  // the literal before the minutes goes too
        {LOCALE_NOUSEROVERRIDE, nullptr, "9:05:07 PM"},
        {LOCALE_NOUSEROVERRIDE | TIME_NOSECONDS, nullptr, "9:05 PM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Show(Format(0, c.flags, At(21, 5, 7), c.picture)), c.text)
            << "flags 0x" << std::hex << c.flags << " picture " << (c.picture ? Show(c.picture) : "null");
    }
    EXPECT_EQ(Show(Format(0x0407, 0, At(21, 5, 7), u"h:mm tt")), "9:05 ")
        << "overrides belong to the selected locale only";

    AutoSetUserDesignators(nullptr, u"");
    AutoSetUserTimeFormat(u"");
    EXPECT_EQ(Show(Format(0, 0, At(21, 5, 7), nullptr)), "9:05:07 PM") << "cleared";
    AutoSetUserDesignators(u"a", u"p");
    AutoResetTimeAndLocale();
    EXPECT_EQ(Show(Format(0, 0, At(21, 5, 7), u"tt")), "PM") << "reset";
}

// GetLocaleInfoW gives the user's designators and time format for the
// selected locale, as GetTimeFormatW applies them; LOCALE_NOUSEROVERRIDE and
// the other locales give the built-in values.
TEST_F(LayerLocale, LocaleInfoCarriesTheUsersOverrides) {
    auto Info = [](LCID lcid, LCTYPE type) {
        WCHAR buffer[32];
        int n = GetLocaleInfoW(lcid, type, buffer, 32);
        return n > 0 ? Show(buffer) : "<error " + std::to_string(GetLastError()) + ">";
    };
    ASSERT_TRUE(AutoSetLocale("de-DE"));
    AutoSetUserDesignators(u"vorm.", u"nachm.");
    AutoSetUserTimeFormat(u"HH 'Uhr' mm");
    struct Case {
        LCID lcid;
        LCTYPE type;
        const char* value;
    };
    const Case cases[] = {
        {LOCALE_USER_DEFAULT, LOCALE_S1159, "vorm."},
        {LOCALE_USER_DEFAULT, LOCALE_S2359, "nachm."},
        {LOCALE_NEUTRAL, LOCALE_S2359, "nachm."},
        {0x0407, LOCALE_S2359, "nachm."},
        {LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, "HH 'Uhr' mm"},
        {LOCALE_USER_DEFAULT, LOCALE_S2359 | LOCALE_NOUSEROVERRIDE, ""},
        {LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT | LOCALE_NOUSEROVERRIDE, "HH:mm:ss"},
        {0x0409, LOCALE_S2359, "PM"},
        {LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, "1252"},
        {LOCALE_USER_DEFAULT, LOCALE_S2359 | LOCALE_RETURN_NUMBER, "<error 1004>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Info(c.lcid, c.type), c.value) << "lcid 0x" << std::hex << c.lcid << " type 0x" << c.type;
    }
    WCHAR picture[16];
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, picture, 16), 0);
    EXPECT_EQ(Show(Format(0, 0, At(21, 5, 7), u"tt")), Show(picture)) << "what GetTimeFormatW writes";
}

// LOCALE_ITIME follows the user's time format (as SetLocaleInfoW's change
// of LOCALE_STIMEFORMAT sets it on Windows): an H outside quotes is the
// 24-hour clock.
TEST_F(LayerLocale, TheClockFollowsTheUsersTimeFormat) {
    struct Case {
        const char* locale;
        const char16_t* format;  // null: the locale's
        const char* clock;
        const char* locales;     // with LOCALE_NOUSEROVERRIDE
    };
    const Case cases[] = {
        {"en-US", nullptr, "0", "0"},       {"en-US", u"HH:mm", "1", "0"},
        {"en-US", u"h:mm 'H' tt", "0", "0"}, {"en-US", u"'it''s' H.mm", "1", "0"},
        {"de-DE", u"h:mm tt", "0", "1"},    {"ko-KR", nullptr, "0", "0"},
    };
    for (const Case& c : cases) {
        AutoResetTimeAndLocale();
        ASSERT_TRUE(AutoSetLocale(c.locale));
        if (c.format) AutoSetUserTimeFormat((const WCHAR*)c.format);
        WCHAR text[8] = {0};
        ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, text, 8), 2) << c.locale;
        EXPECT_EQ(Show(text), c.clock) << c.locale << " " << (c.format ? Show(c.format) : "");
        ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME | LOCALE_NOUSEROVERRIDE, text, 8), 2);
        EXPECT_EQ(Show(text), c.locales) << c.locale;
    }
}


// GetACP, and so CP_ACP, follows the selected locale.
TEST_F(LayerLocale, SystemCodePageFollowsTheLocale) {
    struct Case {
        const char* locale;
        UINT codePage;
        const char* bytes;  // U+C624 U+5348 U+00E9 and the terminator
    };
    const Case cases[] = {
        {"en-US", 1252, "?\?\xE9"},
        {"en-GB", 1252, "?\?\xE9"},
        {"de-DE", 1252, "?\?\xE9"},
        {"ko-KR", 949, "\xBF\xC0\xE7\xED?"},
        {"ja-JP", 932, "?\x8C\xDF?"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(AutoSetLocale(c.locale));
        EXPECT_EQ(GetACP(), c.codePage) << c.locale;
        char bytes[16];
        int n = WideCharToMultiByte(CP_ACP, 0, u"\uC624\u5348\u00E9", -1, bytes, 16, nullptr, nullptr);
        ASSERT_GT(n, 0) << c.locale;
        EXPECT_EQ(std::string(bytes), c.bytes) << c.locale;
    }
}

TEST_F(LayerLocale, FixedAndOffsetClocks) {
    SYSTEMTIME fixed = {2031, 7, 0, 4, 13, 14, 15, 160};
    AutoSetFixedClock(fixed);
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2031);
    EXPECT_EQ(now.wMonth, 7);
    EXPECT_EQ(now.wDay, 4);
    EXPECT_EQ(now.wDayOfWeek, 5) << "the day of the week follows the date";
    EXPECT_EQ(now.wHour, 13);
    EXPECT_EQ(now.wMinute, 14);
    EXPECT_EQ(now.wSecond, 15);
    EXPECT_EQ(now.wMilliseconds, 160);
    EXPECT_EQ(Show(Format(0, 0, At(0, 0, 0), nullptr)), "12:00:00 AM");
    WCHAR buffer[16];
    ASSERT_GT(GetTimeFormatW(0, 0, nullptr, u"HH:mm:ss", buffer, 16), 0);
    EXPECT_EQ(Show(buffer), "13:14:15") << "a null time reads the fixed clock";

    // Two days ahead of the real clock.
    AutoUseRealClock();
    SYSTEMTIME real;
    GetLocalTime(&real);
    AutoSetClockOffset(2 * 86400 * 1000LL);
    GetLocalTime(&now);
    FILETIME a, b;
    ASSERT_TRUE(SystemTimeToFileTime(&real, &a));
    ASSERT_TRUE(SystemTimeToFileTime(&now, &b));
    int64_t ta = (int64_t)(((uint64_t)a.dwHighDateTime << 32) | a.dwLowDateTime);
    int64_t tb = (int64_t)(((uint64_t)b.dwHighDateTime << 32) | b.dwLowDateTime);
    int64_t hours = (tb - ta) / 36000000000LL;
    EXPECT_GE(hours, 47) << "daylight saving may move local time by an hour";
    EXPECT_LE(hours, 49);
}

#endif

}  // namespace
