// Widening host text into UTF-16 buffers and narrowing it back, through
// the code page of the selected locale.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "coredll_auto.h"
#include "timetext/timetext.h"

namespace {

// Each case starts and ends in en-US, whose code page is 1252.
class Conversion : public ::testing::Test {
protected:
    void SetUp() override { AutoResetTimeAndLocale(); }
    void TearDown() override { AutoResetTimeAndLocale(); }
};

const WCHAR UNTOUCHED = 0xBEEF;

// src widened into a buffer of size units behind one more unit that lies
// before the destination, which must stay untouched (also for a limit of 0).
std::vector<WCHAR> Widen(const char* src, int32_t limit, size_t size = 8) {
    std::vector<WCHAR> dst(size + 1, UNTOUCHED);
    WidenText(dst.data() + 1, src, limit);
    EXPECT_EQ(dst[0], UNTOUCHED) << "written before the destination, limit " << limit;
    dst.erase(dst.begin());
    return dst;
}

struct WidenCase {
    int32_t limit;
    std::vector<WCHAR> expected;  // the first 6 units of an 8-unit buffer
};

TEST(WidenText, WritesAtMostLimitUnitsAndTerminates) {
    const WCHAR U = UNTOUCHED;
    const WidenCase cases[] = {
        {100, {'a', 'b', 'c', 0, U, U}},
        {5, {'a', 'b', 'c', 0, U, U}},
        {4, {'a', 'b', 'c', 0, U, U}},
        {3, {'a', 'b', 0, U, U, U}},  // cut to fit and terminated
        {2, {'a', 0, U, U, U, U}},
        {1, {0, U, U, U, U, U}},
        {0, {U, U, U, U, U, U}},
        {-1, {U, U, U, U, U, U}},
        {INT32_MIN, {U, U, U, U, U, U}},
    };
    for (const WidenCase& c : cases) {
        std::vector<WCHAR> dst = Widen("abc", c.limit);
        dst.resize(6);
        EXPECT_EQ(dst, c.expected) << "limit " << c.limit;
    }
}

TEST(WidenText, EmptyTextIsATerminator) {
    EXPECT_EQ(Widen("", 256)[0], 0);
    EXPECT_EQ(Widen("", 256)[1], UNTOUCHED);
}

TEST(WidenText, CapsALongTextAtTheLimit) {
    std::string longText(300, 'q');
    std::vector<WCHAR> dst = Widen(longText.c_str(), 256, 260);
    for (int i = 0; i < 255; i++) ASSERT_EQ(dst[i], u'q') << i;
    EXPECT_EQ(dst[255], 0);
    EXPECT_EQ(dst[256], UNTOUCHED);
}

// Host texts are in the system's code page. In 1252 every byte is a
// character, so each widens and narrows back to itself.
TEST_F(Conversion, EveryByteOf1252WidensAndNarrowsBack) {
    char text[256];
    for (int i = 1; i < 256; i++) text[i - 1] = (char)i;
    text[255] = '\0';
    std::vector<WCHAR> wide(257, UNTOUCHED);
    WidenText(wide.data(), text, 256);
    EXPECT_EQ(wide[0x41 - 1], u'A');
    EXPECT_EQ(wide[0x80 - 1], 0x20AC) << "0x80 is the euro sign";
    EXPECT_EQ(wide[0x9F - 1], 0x0178);
    EXPECT_EQ(wide[0x81 - 1], 0x0081) << "an unassigned byte keeps its value";
    EXPECT_EQ(wide[0xE9 - 1], 0x00E9);
    EXPECT_EQ(wide[255], 0);
    EXPECT_EQ(wide[256], UNTOUCHED);

    char back[260];
    memset(back, 0x77, sizeof back);
    EXPECT_EQ(NarrowText(back, 256, wide.data()), 256);
    EXPECT_EQ(memcmp(back, text, 256), 0);
    EXPECT_EQ(back[256], 0x77) << "narrowing wrote past the terminator";
}

struct LocaleTextCase {
    const char* locale;
    std::u16string wide;
    std::string bytes;
};

// A title or designator of each locale, in its own code page both ways.
TEST_F(Conversion, TextOfEachLocaleTakesItsCodePage) {
    const LocaleTextCase cases[] = {
        {"en-US", u"9:05 PM", "9:05 PM"},
        {"de-DE", u"Gr\u00FC\u00DFe \u20AC", "Gr\xFC\xDF" "e \x80"},
        {"ko-KR", u"9:05 \uC624\uD6C4", "9:05 \xBF\xC0\xC8\xC4"},
        {"ko-KR", u"\uC624\uC804 12:30", "\xBF\xC0\xC0\xFC 12:30"},
        {"ja-JP", u"9:05 \u5348\u5F8C", "9:05 \x8C\xDF\x8C\xE3"},
        {"ja-JP", u"\u5348\u524D", "\x8C\xDF\x91\x4F"},
    };
    for (const LocaleTextCase& c : cases) {
        ASSERT_TRUE(AutoSetLocale(c.locale));
        char narrow[32];
        memset(narrow, 0x77, sizeof narrow);
        EXPECT_EQ(NarrowText(narrow, 32, c.wide.c_str()), (int32_t)c.bytes.size() + 1) << c.locale;
        EXPECT_EQ(std::string(narrow), c.bytes) << c.locale;
        std::vector<WCHAR> wide(32, UNTOUCHED);
        WidenText(wide.data(), c.bytes.c_str(), 32);
        EXPECT_TRUE(std::u16string(wide.data()) == c.wide) << c.locale;
        EXPECT_EQ(wide[c.wide.size() + 1], UNTOUCHED) << c.locale;
    }
}

// A character the code page lacks becomes '?'; a unit whose low byte is 0
// no longer ends the text early.
TEST_F(Conversion, CharactersTheCodePageLacksBecomeQuestionMarks) {
    const WCHAR src[] = {0x20AC, 0x00E9, 0x0141, 0x0100, u'b', 0xC624, 0};
    char dst[10];
    memset(dst, 0x77, sizeof dst);
    EXPECT_EQ(NarrowText(dst, 10, src), 7);
    EXPECT_EQ(std::string(dst), "\x80\xE9??b?");
    EXPECT_EQ(dst[7], 0x77);
}

// Narrowing writes at most size bytes: a text that does not fit is a failure
// with an empty text, never a cut one, and nothing past the size.
TEST_F(Conversion, NarrowingIsBoundedByTheSize) {
    ASSERT_TRUE(AutoSetLocale("ko-KR"));
    const std::u16string text = u"9:05 \uC624\uD6C4";  // 9 bytes and the terminator
    struct Case {
        int32_t size;
        int32_t result;
        const char* text;  // null: dst not written at all
    };
    const Case cases[] = {
        {12, 10, "9:05 \xBF\xC0\xC8\xC4"},
        {10, 10, "9:05 \xBF\xC0\xC8\xC4"},
        {9, 0, ""},
        {7, 0, ""},  // the text would break inside a character
        {1, 0, ""},
        {0, 0, nullptr},
        {-1, 0, nullptr},
        {INT32_MIN, 0, nullptr},
    };
    for (const Case& c : cases) {
        char dst[24];
        memset(dst, 0x77, sizeof dst);
        EXPECT_EQ(NarrowText(dst + 4, c.size, text.c_str()), c.result) << "size " << c.size;
        for (int i = 0; i < 4; i++) EXPECT_EQ(dst[i], 0x77) << "size " << c.size << ": wrote before dst";
        int bound = c.size > 0 ? c.size : 0;
        for (int i = 4 + bound; i < 24; i++) {
            ASSERT_EQ(dst[i], 0x77) << "size " << c.size << ": wrote byte " << i - 4;
        }
        if (c.text) {
            EXPECT_EQ(std::string(dst + 4), c.text) << "size " << c.size;
        } else {
            EXPECT_EQ(dst[4], 0x77) << "size " << c.size;
        }
    }
}

// A text longer than the limit is cut to limit - 1 bytes: in a double-byte
// page that never gives more units than the limit, and the copy ends with a
// terminator within it.
TEST_F(Conversion, WideningADoubleByteTextStaysWithinTheLimit) {
    ASSERT_TRUE(AutoSetLocale("ko-KR"));
    const char title[] = "\xBF\xC0\xC8\xC4\xBF\xC0\xC8\xC4";  // four characters
    for (int32_t limit = 1; limit <= 10; limit++) {
        std::vector<WCHAR> wide(12, UNTOUCHED);
        WidenText(wide.data(), title, limit);
        size_t length = std::u16string(wide.data()).size();
        EXPECT_LT(length, (size_t)limit) << "limit " << limit;
        for (size_t i = (size_t)limit; i < wide.size(); i++)
            ASSERT_EQ(wide[i], UNTOUCHED) << "limit " << limit << ": wrote unit " << i;
        if (limit >= 3) {
            EXPECT_EQ(wide[0], 0xC624) << "limit " << limit;
        }
        if (limit >= 9) {
            EXPECT_TRUE(std::u16string(wide.data()) == u"\uC624\uD6C4\uC624\uD6C4") << "limit " << limit;
        }
    }
}

}  // namespace
