// The hour list of a time of day in the clock HOURLABELS chooses, on the real
// Windows API: 12 the fixed labels, 24 "0" to "23", 0 the user's clock as
// the system reports it (LOCALE_ITIME, the locale's designators in the code
// page of the texts). Wine takes the session's locale from LC_ALL as a
// program starts: hour_labels_locales.sh runs these cases once in each of
// en-US, de-DE, ko-KR and ja-JP; the suite's own run is en-US.
#include "wine_fixture.h"

#include <stdlib.h>

using namespace winetest;
using sfxhost::Arg;
using sfxhost::MethodResult;

namespace {

using Labels = std::vector<std::wstring>;

// The fixed labels with am and pm at 0 and 6, 12 and 18.
Labels TwelveHours(const std::wstring& am, const std::wstring& pm) {
    Labels labels;
    for (int hour = 0; hour < 24; ++hour) {
        int shown = hour % 12 == 0 ? 12 : hour % 12;
        std::wstring label = (shown < 10 ? L" " : L"") + std::to_wstring(shown);
        const std::wstring& designator = hour < 12 ? am : pm;
        if (hour % 6 == 0 && !designator.empty()) label += L" " + designator;
        labels.push_back(label);
    }
    return labels;
}

Labels TwentyFourHours() {
    Labels labels;
    for (int hour = 0; hour < 24; ++hour) labels.push_back(std::to_wstring(hour));
    return labels;
}

const Labels FIXED = TwelveHours(L"AM", L"PM");
const Labels H24 = TwentyFourHours();


std::wstring UserLocaleName() {
    WCHAR name[LOCALE_NAME_MAX_LENGTH] = {0};
    GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    return name;
}


std::wstring LocaleText(LCTYPE type) {
    WCHAR text[64] = {0};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 64);
    return text;
}


class HourLabelsWine : public WineScene {
protected:
    // Method 1 preset to 21:05 and Enter; the labels seen. The selection,
    // the top row and the result are those of the fixed labels.
    Labels PickAtNineFive(const char* value) {
        Begin({{"HOURLABELS", value}});
        DialogSeen seen;
        MethodResult r = Pick({Arg::Int(21), Arg::Int(5), Arg::Str("Hours")}, "Hours", {Press(VK_RETURN)}, &seen);
        EXPECT_TRUE(seen.Opened);
        EXPECT_EQ(seen.HourItems, 24);
        EXPECT_EQ(seen.HourTop, 14) << "21 less 4, lowered to 14, whatever the labels";
        EXPECT_EQ(seen.HourSel, 21) << "row 21 is hour 21";
        EXPECT_EQ(r.Number, 21 * 3600 + 5 * 60);
        End();
        return seen.HourLabels;
    }
};


// Every value in the session's locale: en-US and ko-KR keep a 12-hour
// clock, de-DE and ja-JP a 24-hour one.
TEST_F(HourLabelsWine, EveryValueInTheSessionsLocale) {
    const std::wstring locale = UserLocaleName();
    if (const char* expected = getenv("SFX_HOUR_LABELS_LOCALE")) {
        ASSERT_EQ(locale, Wide(expected)) << "the session runs in the locale it was started for";
    }
    struct Case {
        const wchar_t* locale;
        Labels users;  // the labels of value 0
    };
    const Case cases[] = {
        {L"en-US", FIXED},
        {L"de-DE", H24},
        // Wine's ko-KR has the designators AM and PM (a Korean device's, as
        // the layer's, are 오전 and 오후: KoreanDesignators sets them).
        {L"ko-KR", FIXED},
        {L"ja-JP", H24},
    };
    const Case* found = nullptr;
    for (const Case& c : cases)
        if (locale == c.locale) found = &c;
    if (!found) GTEST_SKIP() << "no expectations for this locale";
    EXPECT_EQ(PickAtNineFive("12"), FIXED);
    EXPECT_EQ(PickAtNineFive("24"), H24);
    EXPECT_EQ(PickAtNineFive("0"), found->users)
        << "the clock LOCALE_ITIME " << Narrow(LocaleText(LOCALE_ITIME)) << " reports, with the designators "
        << Narrow(LocaleText(LOCALE_S1159)) << " and " << Narrow(LocaleText(LOCALE_S2359)) << " (the locale's: "
        << Narrow(LocaleText(LOCALE_S1159 | LOCALE_NOUSEROVERRIDE)) << ")";
    EXPECT_EQ(PickAtNineFive("abc"), FIXED) << "a value not understood is the default";
}


// Saves the user's time format and designators, and puts them back.
struct UserSettings {
    std::wstring format = LocaleText(LOCALE_STIMEFORMAT), am = LocaleText(LOCALE_S1159),
                 pm = LocaleText(LOCALE_S2359);
    ~UserSettings() {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, format.c_str());
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, am.c_str());
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, pm.c_str());
    }
};


// Korean designators of the user's in code page 949: two syllables are four
// bytes and show whole; of three, the third is cut, never half of it.
TEST_F(HourLabelsWine, KoreanDesignators) {
    if (UserLocaleName() != L"ko-KR") GTEST_SKIP() << "the cases are for ko-KR";
    ASSERT_EQ(GetACP(), 949u);
    UserSettings saved;
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, L"\uC624\uC804"));
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, L"\uC624\uD6C4"));
    const Labels korean = TwelveHours(L"\uC624\uC804", L"\uC624\uD6C4");
    EXPECT_EQ(PickAtNineFive("0"), korean);
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, L"\uC624\uC804\uC5D0"));
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, L"\uC624\uD6C4\uC5D0"));
    EXPECT_EQ(PickAtNineFive("0"), korean);
    EXPECT_EQ(PickAtNineFive("12"), FIXED);
}


// The user's own settings, which SetLocaleInfoW changes for every program of
// the session (put back afterwards): a 24-hour time format turns
// LOCALE_ITIME to 1, as the layer has it; the user's designators label the
// 12-hour clock, cut to four bytes.
TEST_F(HourLabelsWine, TheUsersOwnSettings) {
    if (UserLocaleName() != L"en-US") GTEST_SKIP() << "the cases are for en-US";
    UserSettings saved;

    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, L"HH:mm:ss"));
    EXPECT_EQ(LocaleText(LOCALE_ITIME), L"1") << "the clock follows the time format";
    EXPECT_EQ(PickAtNineFive("0"), H24);
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, saved.format.c_str()));
    EXPECT_EQ(LocaleText(LOCALE_ITIME), L"0");

    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, L"a.m."));
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, L"afternoon"));
    EXPECT_EQ(PickAtNineFive("0"), TwelveHours(L"a.m.", L"afte"));
    EXPECT_EQ(PickAtNineFive("12"), FIXED);
}

}  // namespace
