// Widening host text into UTF-16 buffers and narrowing it back.
#include <gtest/gtest.h>

#include <vector>

#include "timetext/timetext.h"

namespace {

const WCHAR UNTOUCHED = 0xBEEF;

std::vector<WCHAR> Widen(const char* src, int32_t limit, size_t size = 8) {
    std::vector<WCHAR> dst(size, UNTOUCHED);
    WidenText(dst.data(), src, limit);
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

// Bytes above 0x7F become the units U+0080 to U+00FF, so narrowing gives
// back every byte.
TEST(WidenText, EveryByteWidensToItsLatin1UnitAndNarrowsBack) {
    char text[256];
    for (int i = 1; i < 256; i++) text[i - 1] = (char)i;
    text[255] = '\0';
    std::vector<WCHAR> wide(256, UNTOUCHED);
    WidenText(wide.data(), text, 256);
    for (int i = 1; i < 256; i++) ASSERT_EQ(wide[i - 1], (WCHAR)i) << "byte " << i;
    EXPECT_EQ(wide[255], 0);

    char back[257];
    memset(back, 0x77, sizeof back);
    NarrowText(back, wide.data());
    EXPECT_EQ(memcmp(back, text, 256), 0);
    EXPECT_EQ(back[256], 0x77) << "narrowing wrote past the terminator";
}

TEST(WidenText, CapsALongTextAtTheLimit) {
    std::string longText(300, 'q');
    std::vector<WCHAR> dst = Widen(longText.c_str(), 256, 260);
    for (int i = 0; i < 255; i++) ASSERT_EQ(dst[i], u'q') << i;
    EXPECT_EQ(dst[255], 0);
    EXPECT_EQ(dst[256], UNTOUCHED);
}

TEST(NarrowText, KeepsTheLowByteOfEachUnit) {
    const WCHAR src[] = {0x20AC, 0x00E9, 0x0141, 0};
    unsigned char dst[6];
    memset(dst, 0x77, sizeof dst);
    NarrowText((char*)dst, src);
    const unsigned char expected[] = {0xAC, 0xE9, 0x41, 0x00, 0x77, 0x77};
    EXPECT_EQ(memcmp(dst, expected, sizeof expected), 0)
        << std::hex << (int)dst[0] << " " << (int)dst[1] << " " << (int)dst[2] << " "
        << (int)dst[3] << " " << (int)dst[4];
}

TEST(NarrowText, UnitWhoseLowByteIsZeroEndsTheText) {
    const WCHAR src[] = {u'a', 0x0100, u'b', 0};
    char dst[8];
    memset(dst, 0x77, sizeof dst);
    NarrowText(dst, src);
    EXPECT_EQ(dst[0], 'a');
    EXPECT_EQ(dst[1], 0) << "U+0100 keeps its low byte, 0";
    EXPECT_EQ(dst[2], 'b') << "the copy runs to the unit terminator";
    EXPECT_EQ(dst[3], 0);
    EXPECT_EQ(dst[4], 0x77);
}

}  // namespace
