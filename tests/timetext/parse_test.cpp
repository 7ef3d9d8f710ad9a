// Reading typed time text into seconds, with the user's own designators.
#include <gtest/gtest.h>

#include <string>

#include "coredll_auto.h"
#include "timetext/timetext.h"

namespace {

struct ParseCase {
    std::string text;
    int32_t seconds;
    const char* reading;
};

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

const ParseCase PARSE_CASES[] = {
    {"9:05 PM", 75900, "21:05"},
    {"9:05:00 PM", 75900, "21:05:00"},
    {"12:30 AM", 1800, "00:30"},
    {"12:30 PM", 45000, "the M resets hour 12, the P adds twelve hours"},
    {"12:05 PM", 43500, "12:05"},
    {"12:30", 45000, "12:30"},
    {"12 AM", 0, "00:00"},
    {"12 PM", 43200, "12:00"},
    {"12", 43200, "12:00"},
    {"0:30 PM", 45000, "12:30"},
    {"5 pm", 61200, "17:00"},
    {"7.30 am", 27000, "07:30"},
    {"9h05", 32700, "any single character separates"},
    {"21,05", 75900, "21:05"},
    {"13:45:20", 49520, "13:45:20"},
    {"1:2:3", 3723, "01:02:03"},
    {"10:5", 36300, "each field has its own value"},
    {"007:08", 25680, "leading zeros"},
    {"23:59:59", 86399, "23:59:59"},
    {"9:75", 36900, "no range test"},
    {"12.30 a", 45000, "without an m or M hour 12 stays"},
    {"12:30 p", 88200, "hour 12 stays and twelve hours are added"},
    {"17:30 PM", 106200, "an afternoon mark on a 24-hour reading"},
    {"9::05", 32405, "two separators: the minute field is empty, 05 lands in the seconds"},
    {"9: 05", 32405, "one character is skipped, so 05 lands in the seconds"},
    {"9:05pm pm", 75900, "the afternoon mark counts once"},
    {"012 AM", 0, "hour field 012 reads as 12"},
    {"", -1, "the empty text"},
    // Texts that do not begin with a digit count from -1.
    {":30", 1799, "minutes behind a skipped first character"},
    {"x12", 719, "minutes behind a skipped first character"},
    {"pm", 43199, "only the afternoon mark"},
    {"noon", -1, "nothing read"},
    {" 9:05", 544, "a leading space: 9 is read as minutes, 05 as seconds"},
    {" 9:05 PM", 544 + 43200, "a leading space before a text with a designator too"},
    {" V 98P", 43199, "a leading space before a text with a letter but no designator: 98 is beyond the seconds field"},
    // A field takes its value from its first three digits; the whole run is
    // still passed over before the next field.
    {"1234", 442800, "hour run of four digits reads 123"},
    {"1234:05", 443100, "123 hours and 5 minutes"},
    {"1:2345:6", 3600 + 234 * 60 + 6, "minute run of four digits reads 234"},
    {"1:2:34567", 3600 + 120 + 345, "second run of five digits reads 345"},
    {"0000000009:05", 300, "the run's first three digits are 000"},
    {Repeat('9', 255), 999 * 3600, "a 255-digit hour run"},
    // Bytes above 0x7F are not digits.
    {"9\xB9", 32400, "superscript one is no digit"},
    {"\xB2" "30", 1799, "superscript two is no digit"},
    // Lengths count modulo 256.
    {"2:15" + Repeat('x', 252), -1, "256 characters count as empty"},
    {"2:15 " + Repeat('x', 290) + "p", 8100, "only the first 40 of 296 characters are searched for p"},
    {"2:15 " + Repeat('x', 249) + "p", 8100 + 43200, "255 characters: the p at the end counts"},
    {"12" + Repeat('x', 255) + "m", 0, "the m search runs past the 8-bit length"},
    {"12" + Repeat('x', 256), 43200, "no m anywhere: hour 12 stays"},
};

TEST(ParseTimeText, ReadsEachText) {
    for (const ParseCase& c : PARSE_CASES) {
        EXPECT_EQ(ParseTimeText(c.text.c_str()), c.seconds)
            << "text \"" << (c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text)
            << "\" (" << c.text.size() << " characters): " << c.reading;
    }
}

// The user's PM designator, as the selected locale or the user's change has
// it and narrowed through the locale's code page, marks the afternoon like a
// p; it and the AM designator undo hour 12 like an m.
struct DesignatorCase {
    const char* locale;
    const char16_t* am;  // the user's changes; null: the locale's own
    const char16_t* pm;
    std::string text;
    int32_t seconds;
    const char* reading;
};

const DesignatorCase DESIGNATOR_CASES[] = {
    {"ko-KR", nullptr, nullptr, "9:05 \xBF\xC0\xC8\xC4", 75900, "21:05"},
    {"ko-KR", nullptr, nullptr, "9:05 \xBF\xC0\xC0\xFC", 32700, "09:05"},
    {"ko-KR", nullptr, nullptr, "12:30 \xBF\xC0\xC8\xC4", 45000, "12:30: the designator undoes hour 12"},
    {"ko-KR", nullptr, nullptr, "12:30 \xBF\xC0\xC0\xFC", 1800, "00:30: so does the AM designator"},
    {"ko-KR", nullptr, nullptr, "12 \xBF\xC0\xC0\xFC", 0, "00:00"},
    {"ko-KR", nullptr, nullptr, "9:05 \xBF\xC0\xC8\xC4 p", 75900, "the afternoon counts once"},
    {"ko-KR", nullptr, nullptr, "9:05 PM", 75900, "the letter still counts"},
    {"ko-KR", nullptr, nullptr, "12:30", 45000, "no designator: hour 12 stays"},
    {"ko-KR", nullptr, nullptr, "9:05 \xBF\xC0", 32700, "half a designator is none"},
    {"ja-JP", nullptr, nullptr, "9:05 \x8C\xDF\x8C\xE3", 75900, "21:05"},
    {"ja-JP", nullptr, nullptr, "9.05 \x8C\xDF\x91\x4F", 32700, "09:05"},
    {"ja-JP", nullptr, nullptr, "12 \x8C\xDF\x8C\xE3", 43200, "12:00"},
    {"ja-JP", nullptr, nullptr, "12:30 \x8C\xDF\x91\x4F", 1800, "00:30"},
    {"de-DE", nullptr, nullptr, "12:30 ", 45000, "no designators to find"},
    {"de-DE", nullptr, nullptr, "9:05 ", 32700, "no designators to find"},
    {"de-DE", u"vorm.", u"nachm.", "9:05 nachm.", 75900, "the user's designator"},
    {"de-DE", u"vorm.", u"nachm.", "12:30 vorm.", 1800, "00:30"},
    {"en-US", u"matin", u"soir", "9:05 soir", 75900, "21:05"},
    {"en-US", u"matin", u"soir", "12:30 soir", 45000, "12:30: no m, the designator undoes hour 12"},
    {"en-US", u"matin", u"soir", "12:30 matin", 1800, "00:30"},
    {"en-US", u"matin", u"soir", "9:05 PM", 75900, "the letter still counts"},
    {"en-US", u"matin", u"soir", "9:05 SOIR", 32700, "the designator is matched as it is written"},
    {"en-US", u"matin", u"soir", "2:15 " + Repeat('x', 290) + "soir", 8100,
     "only the first 40 of 299 characters are searched"},
    {"en-US", u"matin", u"soir", "2:15 " + Repeat('x', 246) + "soir", 8100 + 43200,
     "255 characters: the designator at the end counts"},
    {"en-US", u"matin", u"soir", "2:15 " + Repeat('x', 247) + "soir", -1,
     "256 characters count as empty"},
    {"en-US", u"fm", u"em", "12:30 em", 45000, "12:30"},
    {"en-US", u"fm", u"em", "12:30 fm", 1800, "00:30"},
    {"en-GB", u"\u00E0m", u"\u00E9v", "9:05 \xE9v", 75900, "a designator in the upper half of 1252"},
    // A designator the code page lacks narrows to '?' and would match any
    // '?': it is not looked for.
    {"en-US", u"\uC624\uC804", u"\uC624\uD6C4", "9:05 ??", 32700, "no afternoon"},
    {"en-US", u"\uC624\uC804", u"\uC624\uD6C4", "12:30 ??", 45000, "hour 12 stays"},
    {"ko-KR", nullptr, u"", "9:05 \xBF\xC0\xC8\xC4", 75900, "an empty change leaves the locale's own"},
    // An AM designator that holds a P (sq-AL writes "9:30 PD" for the morning)
    // marks the morning; its P is no afternoon mark.
    {"en-US", u"PD", u"MD", "9:30 PD", 34200, "09:30"},
    {"en-US", u"PD", u"MD", "9:30 MD", 77400, "21:30"},
    {"en-US", u"PD", u"MD", "12:30 PD", 1800, "00:30"},
    {"en-US", u"PD", u"MD", "12:30 MD", 45000, "12:30"},
    {"en-US", u"PD", u"MD", "12 PD", 0, "00:00"},
    {"en-US", u"PD", u"MD", "9:30 PD p", 34200, "with the AM designator there, no p counts"},
    {"en-US", u"PD", u"MD", "9:30 pd", 77400, "not the designator as written: the p counts"},
    {"en-US", u"PD", u"MD", "9:30 P", 77400, "a P alone still counts"},
    {"en-US", u"p.d.", u"m.d.", "9:30 p.d.", 34200, "09:30"},
    {"en-US", nullptr, nullptr, "9:30 AM p", 34200, "the locale's own AM designator too"},
    // The longest designators: 14 characters, and 8 Korean ones of 16 bytes;
    // one of 15 does not come back from GetLocaleInfoW and is not looked for.
    {"en-US", u"ABCDEFGHIJKLNO", u"soirsoirsoirso", "9:05 soirsoirsoirso", 75900, "21:05"},
    {"en-US", u"ABCDEFGHIJKLNO", u"soirsoirsoirso", "12:30 ABCDEFGHIJKLNO", 1800, "00:30"},
    {"en-US", u"ABCDEFGHIJKLNOQ", u"soirsoirsoirsoi", "9:05 soirsoirsoirsoi", 32700, "no designator"},
    {"en-US", u"ABCDEFGHIJKLNOQ", u"soirsoirsoirsoi", "12:30 ABCDEFGHIJKLNOQ", 45000, "hour 12 stays"},
    {"ko-KR", nullptr, u"\uC624\uD6C4\uC624\uD6C4\uC624\uD6C4\uC624\uD6C4",
     "9:05 \xBF\xC0\xC8\xC4\xBF\xC0\xC8\xC4\xBF\xC0\xC8\xC4\xBF\xC0\xC8\xC4", 75900, "21:05"},
    // A designator at the very start of the text, as "tt h:mm:ss" writes it,
    // is passed over with the spaces behind it.
    {"en-US", u"matin", u"soir", "soir", 43199, "as \"pm\" alone reads"},
    {"en-US", u"matin", u"soir", "soir 9:05", 75900, "21:05"},
    {"en-US", u"matin", u"soir", "soir9:05", 75900, "21:05"},
    {"en-US", u"matin", u"soir", "matin   12:30:07", 1807, "00:30:07"},
    {"en-US", u"matin", u"soir", "soir 12:30", 45000, "12:30"},
    {"en-US", u"matin", u"soir", "soi 9:05", -1, "no designator: nothing read"},
    {"ko-KR", nullptr, nullptr, "\xBF\xC0\xC8\xC4 9:05:00", 75900, "the Korean system format"},
    {"ko-KR", nullptr, nullptr, "\xBF\xC0\xC0\xFC 12:05:00", 300, "00:05"},
    {"ko-KR", nullptr, nullptr, "\xBF\xC0\xC0\xFC 9:05", 32700, "09:05"},
    {"en-US", nullptr, nullptr, "PM 9:05", 75900, "the locale's own designator leads"},
    // The system format writes the locale's own designators, whatever the
    // user's are: those read back too, after the user's.
    {"ko-KR", u"AM", u"PM", "\xBF\xC0\xC8\xC4 9:05:00", 75900, "the locale's own PM leads"},
    {"ko-KR", u"AM", u"PM", "\xBF\xC0\xC0\xFC 12:05:00", 300, "the locale's own AM undoes hour 12"},
    {"ko-KR", u"AM", u"PM", "\xBF\xC0\xC0\xFC 9:05:00 p", 32700, "the locale's own AM: no p counts"},
    {"ko-KR", u"AM", u"PM", "9:05 PM", 75900, "the user's own"},
    {"ko-KR", u"AM", u"PM", "12:05 AM", 300, "the user's own"},
    {"en-US", u"a.m.", u"p.m.", "9:05:00 PM", 75900, "the locale's own PM"},
    {"en-US", u"a.m.", u"p.m.", "12:05:00 AM", 300, "the locale's own AM"},
    {"en-US", u"a.m.", u"p.m.", "9:05 p.m.", 75900, "the user's own"},
    {"en-US", u"a.m.", u"p.m.", "12:05 a.m.", 300, "the user's own"},
    {"en-US", u"AM", u"PM", "9:05:00 PM", 75900, "the user's and the locale's agree"},
    {"en-US", u"AM", u"PM", "12:05:00 AM", 300, "the user's and the locale's agree"},
    {"en-US", u"PM", u"AM", "9:05 PM", 32700, "swapped: the user's own AM comes before the locale's PM"},
    {"en-US", u"PM", u"AM", "9:05 AM", 75900, "swapped: the user's own PM"},
    {"en-US", u"PD", u"MD", "9:05:00 PM", 75900, "the locale's own PM, behind the user's AM"},
    {"en-US", u"PD", u"MD", "12:05:00 AM", 300, "the locale's own AM"},
    // A designator may hold no letter a field could be taken for: only the
    // bytes between and behind the fields are looked at for one.
    {"en-US", u"matin", u"soir", "9soir05", 32400 + 43200, "a designator as the separator"},
    {"en-US", u"matin", u"soir", "9:05soir", 75900, "right behind the minutes"},
    {"en-US", u"matin", u"soir", "9:05:07soir", 75907, "right behind the seconds"},
    {"en-US", nullptr, nullptr, "AM 12:05 p", 300, "the AM designator leads: no p counts"},
};

class ParseWithDesignators : public ::testing::Test {
protected:
    void SetUp() override { AutoResetTimeAndLocale(); }
    void TearDown() override { AutoResetTimeAndLocale(); }
};

TEST_F(ParseWithDesignators, ReadsEachText) {
    for (const DesignatorCase& c : DESIGNATOR_CASES) {
        ASSERT_TRUE(AutoSetLocale(c.locale));
        AutoSetUserDesignators(c.am, c.pm);
        EXPECT_EQ(ParseTimeText(c.text.c_str()), c.seconds)
            << c.locale << (c.pm ? " with the user's designators" : "") << ", text \""
            << (c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text) << "\" (" << c.text.size()
            << " characters): " << c.reading;
    }
}

// The texts the first table holds read the same in every locale, whose
// designators none of them carry.
TEST_F(ParseWithDesignators, PlainTextsReadAlikeInEveryLocale) {
    for (const std::string& locale : AutoLocaleNames()) {
        ASSERT_TRUE(AutoSetLocale(locale.c_str()));
        for (const ParseCase& c : PARSE_CASES) {
            EXPECT_EQ(ParseTimeText(c.text.c_str()), c.seconds)
                << locale << ", text \"" << (c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text)
                << "\": " << c.reading;
        }
    }
}

// The texts that the nine pictures write read back as the minute they show,
// morning times for the pictures without a designator; every minute of the
// day is tried.
TEST(ParseTimeText, ReadsBackEveryMinuteOfTheDay) {
    char text[16];
    for (int minute = 0; minute < 24 * 60; minute++) {
        int h = minute / 60, m = minute % 60;
        int h12 = h % 12 == 0 ? 12 : h % 12;
        snprintf(text, sizeof text, "%d:%02d %s", h12, m, h < 12 ? "AM" : "PM");
        ASSERT_EQ(ParseTimeText(text), minute * 60) << text;
        snprintf(text, sizeof text, "%d.%02d", h, m);
        ASSERT_EQ(ParseTimeText(text), minute * 60) << text;
        snprintf(text, sizeof text, "%d,%02d", h, m);
        ASSERT_EQ(ParseTimeText(text), minute * 60) << text;
        snprintf(text, sizeof text, "%d:%02d:00 %s", h12, m, h < 12 ? "AM" : "PM");
        ASSERT_EQ(ParseTimeText(text), minute * 60) << text;
    }
}

}  // namespace
