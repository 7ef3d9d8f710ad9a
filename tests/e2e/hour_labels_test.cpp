// hour_labels_test.cpp: the hour list of a time of day in the clock that
// HOURLABELS or method 17 chooses (12 the fixed labels, 24 "0" to "23", 0
// the user's own clock), in English, German, Korean and Japanese and with
// the user's own settings: the labels, the same selection, top row and
// result whatever they are, the designators in the code page of the texts and
// cut to fit, whole on every device screen, and durations left alone.
#include <gmock/gmock.h>

#include "e2e_fixture.h"

namespace e2e {
namespace {

using sfxhost::Arg;
using sfxhost::MethodResult;

using Labels = std::vector<std::string>;

// The fixed labels with am and pm at 0 and 6, 12 and 18.
Labels TwelveHours(const std::string& am, const std::string& pm) {
    Labels labels;
    for (int hour = 0; hour < 24; ++hour) {
        int shown = hour % 12 == 0 ? 12 : hour % 12;
        std::string label = (shown < 10 ? " " : "") + std::to_string(shown);
        if (hour % 6 == 0 && !(hour < 12 ? am : pm).empty()) label += " " + (hour < 12 ? am : pm);
        labels.push_back(label);
    }
    return labels;
}

Labels TwentyFourHours() {
    Labels labels;
    for (int hour = 0; hour < 24; ++hour) labels.push_back(std::to_string(hour));
    return labels;
}

const Labels FIXED = TwelveHours("AM", "PM");
const Labels H24 = TwentyFourHours();
const std::string KO_AM = "\xEC\x98\xA4\xEC\xA0\x84", KO_PM = "\xEC\x98\xA4\xED\x9B\x84";  // 오전, 오후
const std::string JA_AM = "\xE5\x8D\x88\xE5\x89\x8D", JA_PM = "\xE5\x8D\x88\xE5\xBE\x8C";  // 午前, 午後


class HourLabels : public Scene {
protected:
    // Method 1 preset to 21:05, OK at once; the labels seen, and the
    // selection, top row and result checked against the fixed labels' run.
    Labels PickAtNineFive(const Properties& properties) {
        Begin(properties);
        WhenPickerOpens(PressOk());
        MethodResult r = host().CallMethod(picker, 1, {Arg::Int(21), Arg::Int(5), Arg::Str("Hours")});
        EXPECT_TRUE(seen.Opened);
        EXPECT_EQ(seen.HourItems, 24);
        EXPECT_EQ(seen.HourTop, 14) << "the top row does not depend on the labels";
        EXPECT_EQ(seen.HourSel, 21) << "row 21 is hour 21";
        EXPECT_EQ(r.Number, 21 * 3600 + 5 * 60) << "nor does the result";
        return seen.HourLabels;
    }
};


// Every value in four locales as the system gives them: en-US and ko-KR
// keep a 12-hour clock, de-DE and ja-JP a 24-hour one.
TEST_F(HourLabels, EveryValueInEveryLocale) {
    struct Case {
        const char* locale;
        const char* value;
        Labels labels;
    };
    const Case cases[] = {
        {"en-US", "12", FIXED}, {"en-US", "24", H24}, {"en-US", "0", FIXED},
        {"de-DE", "12", FIXED}, {"de-DE", "24", H24}, {"de-DE", "0", H24},
        {"ko-KR", "12", FIXED}, {"ko-KR", "24", H24}, {"ko-KR", "0", TwelveHours(KO_AM, KO_PM)},
        {"ja-JP", "12", FIXED}, {"ja-JP", "24", H24}, {"ja-JP", "0", H24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + ", HOURLABELS " + c.value);
        ASSERT_TRUE(AutoSetLocale(c.locale));
        EXPECT_EQ(PickAtNineFive({{"HOURLABELS", c.value}}), c.labels);
        AutoResetTimeAndLocale();
    }
}


// Without the property, and with one not understood, the fixed labels: in
// ko-KR too, where the user's clock would differ.
TEST_F(HourLabels, MissingOrNotUnderstoodMeansTheFixedLabels) {
    ASSERT_TRUE(AutoSetLocale("ko-KR"));
    for (const char* value : {"", "abc", "x0", "7", "-24"}) {
        SCOPED_TRACE(std::string("HOURLABELS \"") + value + "\"");
        EXPECT_EQ(PickAtNineFive({{"HOURLABELS", value}}), FIXED);
    }
    EXPECT_EQ(PickAtNineFive({}), FIXED);
}


// The user's own clock is what the system reports for the user: their own
// time format decides 12 or 24 hours, their own designators label the
// 12-hour clock in the code page of the texts (a character it lacks shows as
// its "?"), and a designator of more than four bytes is cut before the
// character that would not fit whole.
TEST_F(HourLabels, TheUsersOwnClockWithTheirSettings) {
    struct Case {
        const char* what;
        const char* locale;
        const char16_t* format;  // null: the locale's
        const char16_t* am;      // null: the locale's
        const char16_t* pm;
        Labels labels;
    };
    const Case cases[] = {
        {"en-US set to 24 hours", "en-US", u"HH:mm:ss", nullptr, nullptr, H24},
        {"de-DE set to 12 hours", "de-DE", u"h:mm tt", u"vorm.", u"nachm.", TwelveHours("vorm", "nach")},
        {"ja-JP set to 12 hours", "ja-JP", u"tt h:mm:ss", nullptr, nullptr, TwelveHours(JA_AM, JA_PM)},
        {"a quoted H is no hour", "en-US", u"h:mm 'H' tt", nullptr, nullptr, FIXED},
        {"a.m. and p.m.", "en-US", nullptr, u"a.m.", u"p.m.", TwelveHours("a.m.", "p.m.")},
        {"thirty letters", "en-US", nullptr, u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", u"ZZZZZ",
         TwelveHours("AAAA", "ZZZZ")},
        {"three Korean syllables keep two", "ko-KR", nullptr, u"\uC624\uC804\uC5D0", u"\uC624\uD6C4\uC5D0",
         TwelveHours(KO_AM, KO_PM)},
        {"Korean in code page 1252", "en-US", nullptr, u"\uC624\uC804", u"\uC624\uD6C4", TwelveHours("??", "??")},
        {"12 hours without designators", "de-DE", u"h:mm", nullptr, nullptr, TwelveHours("", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(AutoSetLocale(c.locale));
        if (c.format) AutoSetUserTimeFormat((const WCHAR*)c.format);
        if (c.am) AutoSetUserDesignators((const WCHAR*)c.am, (const WCHAR*)c.pm);
        EXPECT_EQ(PickAtNineFive({{"HOURLABELS", "0"}}), c.labels);
        EXPECT_EQ(PickAtNineFive({{"HOURLABELS", "24"}}), H24) << "24 is 24 hours whatever the user's clock";
        EXPECT_EQ(PickAtNineFive({{"HOURLABELS", "12"}}), FIXED) << "12 is the fixed labels whatever it is";
        AutoResetTimeAndLocale();
    }
}


// Method 17 changes the labels of the next picker; a value it refuses
// leaves them.
TEST_F(HourLabels, MethodSeventeenReachesThePicker) {
    ASSERT_TRUE(AutoSetLocale("ko-KR"));
    Begin({});
    struct Step {
        int32_t value;
        int32_t result;
        Labels labels;
    };
    const Step steps[] = {{24, 1, H24}, {5, 0, H24}, {0, 1, TwelveHours(KO_AM, KO_PM)}, {12, 1, FIXED}};
    for (const Step& s : steps) {
        SCOPED_TRACE("method 17 with " + std::to_string(s.value));
        MethodResult set = host().CallMethod(picker, 17, {Arg::Int(s.value)});
        EXPECT_EQ(set.Result, MethodResult::INT);
        EXPECT_EQ(set.Number, s.result);
        WhenPickerOpens();
        host().CallMethod(picker, 1, {Arg::Int(3), Arg::Int(0), Arg::Str("Hours")});
        EXPECT_EQ(seen.HourLabels, s.labels);
        EXPECT_EQ(seen.HourSel, 3);
    }
}


// The labels are for the time of day: a duration's list counts its hours
// whatever HOURLABELS says.
TEST_F(HourLabels, DurationsKeepTheirNumbers) {
    for (const char* value : {"24", "0", "12"}) {
        SCOPED_TRACE(std::string("HOURLABELS ") + value);
        ASSERT_TRUE(AutoSetLocale("ko-KR"));
        Begin({{"HOURLABELS", value}, {"HMODE", "8"}});
        WhenPickerOpens();
        host().CallMethod(picker, 1, {Arg::Int(2), Arg::Int(0), Arg::Str("Hours")});
        EXPECT_EQ(seen.HourLabels, Labels({"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
        AutoResetTimeAndLocale();
    }
}


// The longest labels, a designator cut to four bytes and two double-byte
// characters, show whole in the list on every screen of a device: the
// rendered rows hold them with the list's edge beside them.
class HourLabelsOnScreens : public HourLabels, public ::testing::WithParamInterface<screens::Screen> {
protected:
    void SetUp() override { screen_ = &GetParam(); }
};

TEST_P(HourLabelsOnScreens, TheLongestLabelsShowWhole) {
    struct Case {
        const char* locale;
        const char16_t* am;
        const char16_t* pm;
        std::string first, sixth;  // rows 0 and 6 as rendered, from the selection mark on
    };
    const Case cases[] = {
        {"en-US", u"AAAAAAAA", u"ZZZZZZZZ", ">12 AAAA", "  6 AAAA"},
        {"ko-KR", nullptr, nullptr, ">12 " + KO_AM, "  6 " + KO_AM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        ASSERT_TRUE(AutoSetLocale(c.locale));
        if (c.am) AutoSetUserDesignators((const WCHAR*)c.am, (const WCHAR*)c.pm);
        Begin({{"HOURLABELS", "0"}});
        std::string dialog;
        WhenPickerOpens([&](HWND d) {
            dialog = AutoRender(d);
            Act(d, PressButton(IDCANCEL));
        });
        host().CallMethod(picker, 1, {Arg::Int(0), Arg::Int(0), Arg::Str("Hours")});
        ASSERT_TRUE(seen.Opened);
        // A row of the hour list: the list's border (beside the dialog's
        // frame, or a cell in from it at 192 DPI), the selection mark, the
        // label and a blank at least before the scroll bar's mark at the
        // list's right edge.
        EXPECT_THAT(dialog, ::testing::HasSubstr("|" + c.first + " ")) << dialog;
        EXPECT_THAT(dialog, ::testing::HasSubstr("|" + c.sixth + " ")) << dialog;
        AutoResetTimeAndLocale();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, HourLabelsOnScreens, ::testing::ValuesIn(screens::SCREENS),
                         screens::ScreenName());

}  // namespace
}  // namespace e2e
