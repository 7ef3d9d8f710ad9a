// locale_text_test.cpp: a bound field in Korean and Japanese. The field's
// text, in the system's code page, presets the picker with its day half; the
// chosen time is written back in that code page; the caption shows in its
// own script; a text longer than the field's 11 bytes is not written.
#include <gmock/gmock.h>

#include "e2e_fixture.h"

namespace e2e {
namespace {

class LocaleText : public Scene {};

const char KO_PM[] = "\xBF\xC0\xC8\xC4";  // 오후 in 949
const char JA_AM[] = "\x8C\xDF\x91\x4F";  // 午前 in 932


TEST_F(LocaleText, AKoreanFieldReadsItsAfternoonAndGetsItsTimeInItsCodePage) {
    ASSERT_TRUE(AutoSetLocale("ko-KR"));
    Begin({{"EDITCTRL", BOUND_FIELD},
           {"TIMEFORMAT", "1"},
           {"FORMTITLE", "\xC3\xE2\xB9\xDF"}},  // 출발 in 949
          std::string("9:05 ") + KO_PM);

    WhenPickerOpens(Pick(21, 3, 0));
    TapField(edit);

    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.HourSel, 21) << "the designator marks the afternoon";
    EXPECT_EQ(seen.UnitSel, 5);
    EXPECT_EQ(seen.Caption, "\xEC\xB6\x9C\xEB\xB0\x9C") << "the caption in its own script";
    EXPECT_EQ(host().ControlText(edit), std::string("9:30 ") + KO_PM);
    EXPECT_EQ(host().TextChanges().size(), 1u);
}

TEST_F(LocaleText, AJapaneseMorningAtTwelveReadsAsMidnight) {
    ASSERT_TRUE(AutoSetLocale("ja-JP"));
    Begin({{"EDITCTRL", BOUND_FIELD}, {"TIMEFORMAT", "4"}}, std::string("12.30 ") + JA_AM);

    WhenPickerOpens(Pick(0, 4, 5));
    TapField(edit);

    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.HourSel, 0) << "12 with the AM designator is hour 0";
    EXPECT_EQ(seen.MinSel, 3);
    EXPECT_EQ(host().ControlText(edit), std::string("12.45 ") + JA_AM);
}

// The Korean system format, "오후 9:30:00", is 11 units but 13 bytes with
// the terminator in code page 949: it is written whole, with its length.
TEST_F(LocaleText, AKoreanSystemTextOfThirteenBytesIsWritten) {
    ASSERT_TRUE(AutoSetLocale("ko-KR"));
    Begin({{"EDITCTRL", BOUND_FIELD}, {"TIMEFORMAT", "9"}}, std::string("9:05 ") + KO_PM);

    WhenPickerOpens(Pick(21, 3, 0));
    TapField(edit);

    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(host().ControlText(edit), std::string(KO_PM) + " 9:30:00");
    EXPECT_EQ(host().TextChanges().size(), 1u);
}

// A text longer than the module's buffer (the user's designator of 30
// letters) is not written: the field keeps its text, the host hears of no
// change.
TEST_F(LocaleText, ATextLongerThanTheBufferIsNotWritten) {
    const std::u16string am(30, u'A'), pm(30, u'Z');
    AutoSetUserDesignators(am.c_str(), pm.c_str());
    Begin({{"EDITCTRL", BOUND_FIELD}, {"TIMEFORMAT", "1"}}, "9:05 PM");

    WhenPickerOpens(Pick(21, 3, 0));
    TapField(edit);

    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(host().ControlText(edit), "9:05 PM");
    EXPECT_TRUE(host().TextChanges().empty());
}

}  // namespace
}  // namespace e2e
