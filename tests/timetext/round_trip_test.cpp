// Every time-of-day text the module writes reads back as the time it shows
// (round_trip.h): every minute of the day, every format, every locale of the
// layer, with and without the user's own designators.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "coredll_auto.h"
#include "round_trip.h"
#include "timetext/timetext.h"

namespace {

using roundtrip::SYSTEM_FORMAT;

struct Setting {
    const char* locale;
    const char16_t* am;  // the user's designators; null: the locale's own
    const char16_t* pm;
    bool halves;         // the designators written tell the day halves apart
};

const Setting SETTINGS[] = {
    {"en-US", nullptr, nullptr, true},
    {"en-US", u"a.m.", u"p.m.", true},
    {"en-US", u"matin", u"soir", true},  // neither m nor p in the afternoon
    {"en-US", u"\uC544\uCE68", u"\uC800\uB141", false},  // both "??" in 1252
    {"en-GB", nullptr, nullptr, true},
    {"en-GB", u"\u00E0m", u"\u00E9v", true},
    {"de-DE", nullptr, nullptr, false},
    {"de-DE", u"vorm.", u"nachm.", true},  // "10:05 nachm." is 12 characters
    {"ko-KR", nullptr, nullptr, true},     // its own format, "tt h:mm:ss", takes 13 bytes
    {"ko-KR", u"\uC544\uCE68", u"\uC800\uB141", true},
    {"ja-JP", nullptr, nullptr, true},
    {"ja-JP", u"\u671D", u"\u591C", true},
    // The system format keeps the locale's own designators: "\uC624\uD6C4 9:05:00".
    {"ko-KR", u"AM", u"PM", true},
    {"en-US", u"AM", u"PM", true},  // the user's and the locale's agree
};

std::string Describe(const Setting& s) {
    std::string text = s.locale;
    if (s.pm) text += " with the user's designators";
    return text;
}


class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override { AutoResetTimeAndLocale(); }
    void TearDown() override { AutoResetTimeAndLocale(); }

    static void Use(const Setting& s) {
        ASSERT_TRUE(AutoSetLocale(s.locale));
        AutoSetUserDesignators(s.am, s.pm);
    }
};

TEST_F(RoundTrip, EveryMinuteOfEveryFormatInEveryLocale) {
    for (const Setting& s : SETTINGS) {
        Use(s);
        roundtrip::EveryMinuteOfEveryFormat(Describe(s), s.halves);
        if (HasFatalFailure()) return;
    }
}

// The texts themselves: each locale's designators in its own code page, and
// the texts that do not fit.
TEST_F(RoundTrip, WritesEachLocalesTextInItsCodePage) {
    struct Case {
        Setting setting;
        int32_t format;
        TimeValue value;
        const char* text;  // null: nothing written
    };
    const Case cases[] = {
        {SETTINGS[0], 1, 75900, "9:05 PM"},
        {SETTINGS[0], SYSTEM_FORMAT, 75900, "9:05:00 PM"},
        {SETTINGS[3], 1, 75900, "9:05 ??"},
        {SETTINGS[5], 4, 1800, "12.30 \xE0m"},
        {SETTINGS[7], 1, 75900, "9:05 nachm."},
        {SETTINGS[7], 1, 79500, "10:05 nachm."},
        {SETTINGS[7], 4, 45000, "12.30 nachm."},
        {SETTINGS[8], 1, 75900, "9:05 \xBF\xC0\xC8\xC4"},
        {SETTINGS[8], 6, 1800, "12 \xBF\xC0\xC0\xFC"},
        {SETTINGS[8], SYSTEM_FORMAT, 75900, "\xBF\xC0\xC8\xC4 9:05:00"},  // 11 units, 13 bytes
        {SETTINGS[8], SYSTEM_FORMAT, 37230, "\xBF\xC0\xC0\xFC 10:20:30"},
        {SETTINGS[9], 4, 75900, "9.05 \xC0\xFA\xB3\xE1"},
        {SETTINGS[10], 1, 75900, "9:05 \x8C\xDF\x8C\xE3"},
        {SETTINGS[10], SYSTEM_FORMAT, 75900, "21:05:00"},
        {SETTINGS[11], 1, 1800, "12:30 \x92\xA9"},
    };
    // The longest text written: 31 units, 57 bytes in 949; one unit more is
    // not written.
    std::u16string am26, pm26;
    std::string pmBytes;
    for (int i = 0; i < 13; i++) {
        am26 += u"\uC624\uC804";
        pm26 += u"\uC624\uD6C4";
        pmBytes += "\xBF\xC0\xC8\xC4";
    }
    const std::string longest = "9:05 " + pmBytes;
    const std::u16string pm27 = pm26 + u"\uC624";
    const Setting korean26 = {"ko-KR", am26.c_str(), pm26.c_str(), true};
    const Setting korean27 = {"ko-KR", am26.c_str(), pm27.c_str(), true};
    const Case longCases[] = {
        {korean26, 1, 75900, longest.c_str()},
        {korean27, 1, 75900, nullptr},
    };
    for (const Case& c : longCases) {
        Use(c.setting);
        char out[TIME_TEXT_SIZE];
        memset(out, 0x5A, sizeof out);
        EXPECT_EQ(FormatTimeOfDay(out, c.value, c.format, TIME_TEXT_UNITS), c.text ? 1 : 0);
        EXPECT_STREQ(out, c.text ? c.text : "") << "designators of " << (c.setting.pm == pm27.c_str() ? 27 : 26);
    }
    for (const Case& c : cases) {
        Use(c.setting);
        char out[TIME_TEXT_SIZE];
        int32_t written = FormatTimeOfDay(out, c.value, c.format, TIME_TEXT_UNITS);
        EXPECT_EQ(written, c.text ? 1 : 0) << Describe(c.setting) << ", format " << c.format;
        EXPECT_STREQ(out, c.text ? c.text : "") << Describe(c.setting) << ", format " << c.format;
    }
}

}  // namespace
