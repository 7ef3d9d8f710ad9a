// The round trip of time-of-day texts (round_trip.h) through the real
// GetTimeFormatW, GetLocaleInfoW and WideCharToMultiByte, under Wine: the
// session's locale with its own designators, then with designators of the
// user's own, set with SetLocaleInfoW and put back afterwards.
#include <gtest/gtest.h>

#include <string>

#include "round_trip.h"
#include "timetext/timetext.h"

namespace {

std::wstring Designator(LCTYPE which) {
    WCHAR text[32] = {0};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, which, text, 32);
    return text;
}


// Keeps the user's designators and puts them back when the test ends.
class UserDesignators : public ::testing::Test {
protected:
    std::wstring savedAm, savedPm;

    void SetUp() override {
        savedAm = Designator(LOCALE_S1159);
        savedPm = Designator(LOCALE_S2359);
    }
    void TearDown() override {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, savedAm.c_str());
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, savedPm.c_str());
        EXPECT_EQ(Designator(LOCALE_S1159), savedAm);
        EXPECT_EQ(Designator(LOCALE_S2359), savedPm);
    }

    static void Set(const WCHAR* am, const WCHAR* pm) {
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, am));
        ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, pm));
        ASSERT_EQ(Designator(LOCALE_S2359), pm) << "the change took";
    }
};

TEST_F(UserDesignators, EveryMinuteReadsBackThroughTheRealFormatterAndCodePage) {
    ASSERT_EQ(GetACP(), 1252u) << "the session is en-US";
    roundtrip::EveryMinuteOfEveryFormat("the session's designators", true);
    if (HasFatalFailure()) return;

    struct Case {
        const WCHAR* am;
        const WCHAR* pm;
        bool halves;
        const char* at2105;  // format 1 at 21:05
    };
    const Case cases[] = {
        {L"matin", L"soir", true, "9:05 soir"},
        {L"vorm.", L"nachm.", true, "9:05 nachm."},  // "12:30 nachm.": 13 units
        {L"\u00E0m", L"\u00E9v", true, "9:05 \xE9v"},
        {L"\uC544\uCE68", L"\uC800\uB141", false, "9:05 ??"},  // not in 1252
    };
    for (const Case& c : cases) {
        Set(c.am, c.pm);
        if (HasFatalFailure()) return;
        char out[TIME_TEXT_SIZE];
        EXPECT_EQ(FormatTimeOfDay(out, 75900, 1, TIME_TEXT_UNITS), 1);
        EXPECT_STREQ(out, c.at2105);
        EXPECT_EQ(FormatTimeOfDay(out, 45000, 1, TIME_TEXT_UNITS), 1);
        EXPECT_EQ(ParseTimeText(out), 45000) << out;
        roundtrip::EveryMinuteOfEveryFormat("designators " + std::string(c.at2105 + 5), c.halves);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
