// Duration text in host blocks, and time-of-day text through the platform's
// formatter.
#include <gtest/gtest.h>

#include <string>

#include "coredll_auto.h"
#include "fake_host.h"
#include "format_spy.h"
#include "timetext/timetext.h"

namespace {

struct DurationCase {
    int32_t seconds;
    const char* text;
};

const DurationCase DURATION_CASES[] = {
    {0, "0:00"},
    {59, "0:00"},
    {60, "0:01"},
    {600, "0:10"},
    {3599, "0:59"},
    {3600, "1:00"},
    {5400, "1:30"},
    {7740, "2:09"},
    {86399, "23:59"},
    {90000, "25:00"},
    {360000, "100:00"},
    {3596399, "998:59"},
    {3596400, "0:00"},
    {3600000, "1:00"},
    {INT32_MAX, "120:14"},  // 2147483647 mod 3596400 is 432847
    // Negative counts keep their sign while the text fits the block; from
    // 100 hours on they stop at -99:59. Less than a minute reads 0:00.
    {-1, "0:00"},
    {-59, "0:00"},
    {-60, "-0:01"},
    {-5400, "-1:30"},
    {-86399, "-23:59"},
    {-359999, "-99:59"},
    {-360000, "-99:59"},
    {-3596399, "-99:59"},
    {-3596400, "0:00"},
    {-3600000, "-1:00"},
    {INT32_MIN, "-99:59"},
};

using FormatDuration_ = HostTest;

TEST_F(FormatDuration_, WritesHoursAndTwoDigitMinutesIntoASevenByteBlock) {
    for (const DurationCase& c : DURATION_CASES) {
        int allocsBefore = fakehost::TheState().memAllocs;
        char* text = FormatDuration(c.seconds);
        ASSERT_NE(text, nullptr) << c.seconds;
        EXPECT_EQ(fakehost::TheState().memAllocs, allocsBefore + 1) << c.seconds;
        EXPECT_EQ(fakehost::TheState().lastSize, 7u) << c.seconds;
        EXPECT_STREQ(text, c.text) << "seconds " << c.seconds;
        EXPECT_TRUE(fakehost::GuardIntact(text, 7)) << "seconds " << c.seconds;
        Release(text);
    }
}

// Every count of minutes a duration can show, written and read back.
TEST_F(FormatDuration_, EveryMinuteOfNineHundredNinetyNineHours) {
    char expected[16];
    for (int32_t minutes = 0; minutes < 999 * 60; minutes++) {
        char* text = FormatDuration(minutes * 60 + 59);
        ASSERT_NE(text, nullptr);
        snprintf(expected, sizeof expected, "%d:%02d", minutes / 60, minutes % 60);
        ASSERT_STREQ(text, expected);
        Release(text);
    }
}

TEST_F(FormatDuration_, ReturnsNullWhenTheHostHasNoMemory) {
    fakehost::TheState().failAlloc = true;
    EXPECT_EQ(FormatDuration(5400), nullptr);
    EXPECT_EQ(FormatDuration(-360000), nullptr);
    EXPECT_EQ(fakehost::TheState().memAllocs, 2);
}

// The table is read from entry 1 at each call, never kept.
TEST_F(FormatDuration_, AsksTheTableInEntryOneAtEachCall) {
    HostServices other{};
    other.MemAlloc = [](uint32_t) -> void* { return nullptr; };
    g_ExtLinkage.Entry[ENTRY_SERVICES] = (uintptr_t)&other;
    EXPECT_EQ(FormatDuration(60), nullptr);
    g_ExtLinkage.Entry[ENTRY_SERVICES] = (uintptr_t)&table;
    char* text = FormatDuration(60);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "0:01");
    Release(text);
}


// FormatTimeOfDay into a text of TIME_TEXT_SIZE bytes with guard bytes behind it.
struct TimeText {
    char bytes[TIME_TEXT_SIZE + 8];
    TimeText() { memset(bytes, 0x5A, sizeof bytes); }
    bool GuardIntact() const {
        for (size_t i = TIME_TEXT_SIZE; i < sizeof bytes; i++)
            if (bytes[i] != 0x5A) return false;
        return true;
    }
};

// The text written, and in *result what FormatTimeOfDay returned: 1 for a
// whole text, 0 for a failed formatter (the text then empty).
std::string Format(TimeValue value, int32_t format, int32_t capacity = TIME_TEXT_UNITS, int32_t* result = nullptr) {
    TimeText out;
    int32_t done = FormatTimeOfDay(out.bytes, value, format, capacity);
    EXPECT_TRUE(out.GuardIntact()) << "format " << format << " wrote past its bytes";
    EXPECT_TRUE(done == 0 || done == 1) << "format " << format << " returned " << done;
    if (done == 0) {
        EXPECT_STREQ(out.bytes, "") << "format " << format << ": failed, yet a text";
    }
    if (result) *result = done;
    return std::string(out.bytes);
}

struct PictureCase {
    int32_t format;
    const char* at2105;
    const char* at0030;
};

const PictureCase PICTURE_CASES[] = {
    {0, "9:05", "12:30"},     {1, "9:05 PM", "12:30 AM"}, {2, "21:05", "0:30"},
    {3, "9.05", "12.30"},     {4, "9.05 PM", "12.30 AM"}, {5, "21.05", "0.30"},
    {6, "9 PM", "12 AM"},     {7, "21", "0"},             {8, "21,05", "0,30"},
};

using FormatTimeOfDay_ = HostTest;

TEST_F(FormatTimeOfDay_, WritesTheNinePictures) {
    for (const PictureCase& c : PICTURE_CASES) {
        EXPECT_EQ(Format(75900, c.format), c.at2105) << "format " << c.format << " at 21:05";
        EXPECT_EQ(Format(1800, c.format), c.at0030) << "format " << c.format << " at 00:30";
    }
}

// Formats above 8, read as unsigned, take the locale's own time format.
TEST_F(FormatTimeOfDay_, OtherFormatsTakeTheSystemFormat) {
    const int32_t formats[] = {9, 100, -1, INT32_MIN, INT32_MAX};
    for (int32_t format : formats) {
        EXPECT_EQ(Format(75900, format), "9:05:00 PM") << "format " << format;
        EXPECT_EQ(Format(1800 + 7, format), "12:30:07 AM") << "format " << format;
    }
    ASSERT_TRUE(AutoSetLocale("de-DE"));
    EXPECT_EQ(Format(75900, DEFAULT_TIME_FORMAT), "21:05:00");
    EXPECT_EQ(Format(75900, 1), "9:05 ") << "de-DE has no designators";
}

TEST_F(FormatTimeOfDay_, OnlyTheTimeOfDayCounts) {
    for (int32_t format = -1; format <= 9; format++) {
        EXPECT_EQ(Format(106200, format), Format(19800, format)) << "format " << format;
        EXPECT_EQ(Format(4294967295u, format), Format(6 * 3600 + 28 * 60 + 15, format))
            << "format " << format;
    }
}

// The user's designators and time format apply to the pictures, never to
// the system format.
TEST_F(FormatTimeOfDay_, UserSettingsApplyToPicturesOnly) {
    AutoSetUserDesignators(u"a.m.", u"p.m.");
    AutoSetUserTimeFormat(u"HH:mm");
    EXPECT_EQ(Format(75900, 1), "9:05 p.m.");
    EXPECT_EQ(Format(1800, 4), "12.30 a.m.");
    EXPECT_EQ(Format(75900, 6), "9 p.m.");
    EXPECT_EQ(Format(75900, 2), "21:05");
    EXPECT_EQ(Format(75900, -1), "9:05:00 PM");
    EXPECT_EQ(Format(75900, DEFAULT_TIME_FORMAT), "9:05:00 PM");
}

// What reaches the formatter: locale 0, and either LOCALE_NOUSEROVERRIDE with
// no picture or flags 0 with the picture; the time of the value; a cleared
// buffer; the capacity capped at the buffer's 32 units and passed unchanged
// below that.
TEST_F(FormatTimeOfDay_, CallsTheFormatterAsDocumented) {
    struct Case {
        int32_t format;
        int32_t capacity;
        DWORD flags;
        const char16_t* picture;  // null: none
        int passedCapacity;
    };
    const Case cases[] = {
        {9, 12, LOCALE_NOUSEROVERRIDE, nullptr, 12},
        {100, 12, LOCALE_NOUSEROVERRIDE, nullptr, 12},
        {-1, 12, LOCALE_NOUSEROVERRIDE, nullptr, 12},
        {DEFAULT_TIME_FORMAT, 12, LOCALE_NOUSEROVERRIDE, nullptr, 12},
        {0, 12, 0, u"h:mm", 12},
        {1, 13, 0, u"h:mm tt", 13},
        {2, 100, 0, u"H:mm", 32},
        {1, 32, 0, u"h:mm tt", 32},
        {4, 33, 0, u"h.mm tt", 32},
        {DEFAULT_TIME_FORMAT, INT32_MAX, LOCALE_NOUSEROVERRIDE, nullptr, 32},
        {3, 5, 0, u"h.mm", 5},
        {4, 12, 0, u"h.mm tt", 12},
        {5, 0, 0, u"H.mm", 0},
        {6, -7, 0, u"h tt", -7},
        {7, 12, 0, u"H", 12},
        {8, 12, 0, u"H,mm", 12},
    };
    for (const Case& c : cases) {
        formatspy::Calls().clear();
        Format(106200, c.format, c.capacity);
        ASSERT_EQ(formatspy::Calls().size(), 1u) << "format " << c.format;
        const formatspy::Call& call = formatspy::Calls()[0];
        EXPECT_EQ(call.locale, 0u) << "format " << c.format;
        EXPECT_EQ(call.flags, c.flags) << "format " << c.format;
        EXPECT_EQ(call.hasPicture, c.picture != nullptr) << "format " << c.format;
        if (c.picture) {
            EXPECT_TRUE(call.picture == c.picture) << "format " << c.format;
        }
        EXPECT_EQ(call.capacity, c.passedCapacity) << "format " << c.format << " capacity " << c.capacity;
        EXPECT_TRUE(call.bufferCleared) << "format " << c.format;
        EXPECT_EQ(call.time.wYear, 1904) << "format " << c.format;
        EXPECT_EQ(call.time.wDay, 2) << "format " << c.format;
        EXPECT_EQ(call.time.wHour, 5) << "format " << c.format;
        EXPECT_EQ(call.time.wMinute, 30) << "format " << c.format;
    }
}

// The capacity is capped at the buffer's 32 units. A designator long enough
// to need 33 shows it: capped, the formatter refuses the text as too long for
// the buffer, and nothing is written, not a cut text. One unit less fits.
TEST_F(FormatTimeOfDay_, CapsTheCapacityAtTheBuffer) {
    const std::u16string am27(27, u'A'), pm27(27, u'Z');  // "9:05 ZZ...Z" is 32 and the terminator
    AutoSetUserDesignators(am27.c_str(), pm27.c_str());
    for (int32_t capacity : {32, 33, 100, INT32_MAX}) {
        int32_t result = -1;
        EXPECT_EQ(Format(75900, 1, capacity, &result), "") << "capacity " << capacity;
        EXPECT_EQ(result, 0) << "capacity " << capacity;
    }
    const std::u16string pm26(26, u'Z');
    AutoSetUserDesignators(am27.c_str(), pm26.c_str());
    int32_t result = -1;
    EXPECT_EQ(Format(75900, 1, 33, &result), "9:05 " + std::string(26, 'Z'));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Format(75900, 1, 31, &result), "") << "a capacity below the text's is refused";
    EXPECT_EQ(result, 0);
}

// A smaller capacity passes unchanged: a text that fits is written; one that
// does not, or a capacity that cannot hold anything, fails with an empty text.
TEST_F(FormatTimeOfDay_, PassesASmallerCapacityOn) {
    struct Case {
        int32_t format, capacity;
        const char* text;
        int32_t result;
        bool unterminated = false;  // the formatter fails leaving its units unterminated
    };
    const Case cases[] = {
        {0, 5, "9:05", 1},       // fits exactly
        {1, 5, "", 0},           // "9:05 PM" does not fit: refused, not cut
        {-1, 5, "", 0},
        {2, 1, "", 0},
        {2, 0, "", 0},           // capacity 0 only asks for the size
        {2, -1, "", 0},          // a negative capacity fails
        {2, INT32_MIN, "", 0},
        {2, 12, "", 0, true},
    };
    for (const Case& c : cases) {
        formatspy::FailNextUnterminated() = c.unterminated;
        int32_t result = -1;
        EXPECT_EQ(Format(75900, c.format, c.capacity, &result), c.text)
            << "format " << c.format << ", capacity " << c.capacity;
        EXPECT_EQ(result, c.result) << "format " << c.format << ", capacity " << c.capacity;
    }
}

}  // namespace
