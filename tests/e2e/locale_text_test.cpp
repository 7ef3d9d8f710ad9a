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

// A time text of 31 units is written whole, whatever its bytes: the user's
// designator of 26 Korean syllables gives "9:30 " and 52 bytes in 949.
TEST_F(LocaleText, AKoreanTextOf31UnitsAnd57BytesIsWritten) {
    ASSERT_TRUE(AutoSetLocale("ko-KR"));
    std::u16string am, pm;
    std::string pmBytes;
    for (int i = 0; i < 13; i++) {
        am += u"\uC624\uC804";
        pm += u"\uC624\uD6C4";
        pmBytes += KO_PM;
    }
    AutoSetUserDesignators(am.c_str(), pm.c_str());
    Begin({{"EDITCTRL", BOUND_FIELD}, {"TIMEFORMAT", "1"}}, "9:05 PM");

    WhenPickerOpens(Pick(21, 3, 0));
    TapField(edit);

    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(host().ControlText(edit), "9:30 " + pmBytes);
    EXPECT_EQ(host().TextChanges().size(), 1u);
}

// The caption holds at most 31 bytes, cut between two characters of the
// system's code page, never inside one: from the designer's FORMTITLE, and
// from method 15, whose title the host has cut at 31 bytes already.
TEST_F(LocaleText, TitlesAreCutBetweenCharactersOfTheCodePage) {
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; i++) out += s;
        return out;
    };
    const std::string KO = "\xC3\xE2", KO_UTF8 = "\xEC\xB6\x9C";  // 출
    const std::string JA = "\x8C\x81", JA_UTF8 = "\xE6\x88\x9F";  // 戟: its trail is a lead byte
    struct Case {
        const char* what;
        const char* locale;
        std::string title, stored, caption;
    };
    const Case cases[] = {
        {"949: 16 syllables keep 15", "ko-KR", times(KO, 16), times(KO, 15), times(KO_UTF8, 15)},
        {"949: a letter and 15 syllables fit", "ko-KR", "A" + times(KO, 15), "A" + times(KO, 15),
         "A" + times(KO_UTF8, 15)},
        {"949: single bytes are cut at 31", "ko-KR", times("x", 40), times("x", 31), times("x", 31)},
        {"949: a lead byte without its trail is dropped", "ko-KR", "AB\xC3", "AB", "AB"},
        {"932: 16 characters keep 15", "ja-JP", times(JA, 16), times(JA, 15), times(JA_UTF8, 15)},
        {"932: a trail byte in the lead range ends a character", "ja-JP", "A" + times(JA, 16),
         "A" + times(JA, 15), "A" + times(JA_UTF8, 15)},
        {"1252: cut at 31 bytes, as before", "en-US", times("\xE9", 40), times("\xE9", 31),
         times("\xC3\xA9", 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(AutoSetLocale(c.locale));
        Begin({{"EDITCTRL", BOUND_FIELD}, {"FORMTITLE", c.title}}, "");
        EXPECT_EQ(std::string(Record()->FormTitle), c.stored) << "FORMTITLE";
        WhenPickerOpens();
        TapField(edit);
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.Caption, c.caption);

        host().CallMethod(picker, 15, {sfxhost::Arg::Str("-")});
        host().CallMethod(picker, 15, {sfxhost::Arg::Str(c.title)});
        EXPECT_EQ(std::string(Record()->FormTitle), c.stored) << "method 15";
    }
}

// The title of methods 1 and 2 is the caption as it comes, up to 32 bytes:
// cut there, or ended by a lead byte without its trail, it keeps whole
// characters, never a "?" for half of one.
TEST_F(LocaleText, APickersTitleFromAScriptKeepsWholeCharacters) {
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; i++) out += s;
        return out;
    };
    const std::string KO = "\xC3\xE2", KO_UTF8 = "\xEC\xB6\x9C";  // 출
    struct Case {
        const char* what;
        const char* locale;
        std::string title, caption;
    };
    const Case cases[] = {
        {"949: 17 syllables keep 16", "ko-KR", times(KO, 17), times(KO_UTF8, 16)},
        {"949: a letter and 16 syllables keep 15", "ko-KR", "A" + times(KO, 16), "A" + times(KO_UTF8, 15)},
        {"949: a lead byte without its trail is dropped", "ko-KR", "AB\xC3", "AB"},
        {"1252: cut at 32 bytes, as before", "en-US", times("\xE9", 40), times("\xC3\xA9", 32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(AutoSetLocale(c.locale));
        Begin({}, "");
        WhenPickerOpens();
        host().CallMethod(picker, 1, {sfxhost::Arg::Int(9), sfxhost::Arg::Int(30), sfxhost::Arg::Str(c.title)});
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.Caption, c.caption) << "method 1";
        WhenPickerOpens();
        host().CallMethod(picker, 2, {sfxhost::Arg::Int(3600), sfxhost::Arg::Str(c.title)});
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.Caption, c.caption) << "method 2";
    }
}

}  // namespace
}  // namespace e2e
