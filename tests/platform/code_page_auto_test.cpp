// The layer's conversions by code page number, for tools that hand the
// system texts of a page of their choosing: any built-in page whatever the
// locale, and UTF-8, while the device's own calls take only CP_ACP and
// CP_OEMCP.
#include <gtest/gtest.h>

#include <string>

#include "coredll_auto.h"

namespace {

const WCHAR AFTERNOON_KO[] = {0xC624, 0xD6C4};  // "오후"
const char AFTERNOON_949[] = "\xBF\xC0\xC8\xC4";

TEST(CodePageAutomation, AnyBuiltInPageByNumberWhateverTheLocale) {
    ASSERT_TRUE(AutoSetLocale("en-US"));
    char bytes[8] = {};
    BOOL usedDefault = TRUE;
    ASSERT_EQ(AutoWideToCodePage(949, AFTERNOON_KO, 2, bytes, sizeof bytes, &usedDefault), 4);
    EXPECT_EQ(std::string(bytes, 4), std::string(AFTERNOON_949, 4));
    EXPECT_FALSE(usedDefault);

    WCHAR wide[4] = {};
    ASSERT_EQ(AutoCodePageToWide(949, AFTERNOON_949, 4, wide, 4), 2);
    EXPECT_EQ(wide[0], AFTERNOON_KO[0]);
    EXPECT_EQ(wide[1], AFTERNOON_KO[1]);

    // The device's call under the same locale refuses the number.
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(949, 0, AFTERNOON_KO, 2, bytes, sizeof bytes, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST(CodePageAutomation, AMissingCharacterAndAPageWithoutDataAreSaid) {
    char bytes[8] = {};
    BOOL usedDefault = FALSE;
    ASSERT_EQ(AutoWideToCodePage(1252, AFTERNOON_KO, 1, bytes, sizeof bytes, &usedDefault), 1);
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(bytes[0], '?');

    SetLastError(0);
    EXPECT_EQ(AutoWideToCodePage(65000, AFTERNOON_KO, 2, bytes, sizeof bytes, nullptr), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    WCHAR wide[4];
    EXPECT_EQ(AutoCodePageToWide(65000, "a", 1, wide, 4), 0);
}


std::u16string FromUtf8(const std::string& bytes) {
    WCHAR wide[16] = {};
    int n = AutoCodePageToWide(CP_UTF8, bytes.data(), (int)bytes.size(), wide, 16);
    return std::u16string(wide, wide + (n > 0 ? n : 0));
}


std::string ToUtf8(const std::u16string& wide) {
    char bytes[32] = {};
    int n = AutoWideToCodePage(CP_UTF8, wide.data(), (int)wide.size(), bytes, sizeof bytes, nullptr);
    return std::string(bytes, bytes + (n > 0 ? n : 0));
}


TEST(CodePageAutomation, Utf8ReadsEachByteThatBeginsNoCharacterAsAReplacement) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"one to four bytes", "a\xC3\xA9\xE5\x8D\x88\xF0\x9F\x98\x80", u"a\u00E9\u5348\U0001F600"},
        {"a stray trail byte", "a\x80" "b", u"a\uFFFDb"},
        {"a lead without its trails", "\xE5\x8D" "a", u"\uFFFD\uFFFDa"},
        {"a lead at the end", "a\xC3", u"a\uFFFD"},
        {"an overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"an overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"a surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"no lead at all", "\xF8\xFF", u"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.bytes), c.wide) << c.what;
}


TEST(CodePageAutomation, Utf8WritesAnUnpairedSurrogateAsAReplacement) {
    struct Case {
        const char* what;
        std::u16string wide;
        std::string bytes;
    } cases[] = {
        {"a pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"a high surrogate alone", std::u16string{0xD83D, u'a'}, "\xEF\xBF\xBD" "a"},
        {"a low surrogate alone", std::u16string{0xDE00}, "\xEF\xBF\xBD"},
        {"a pair the wrong way round", std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"the highest of the basic plane", u"\uFFFF\u07FF", "\xEF\xBF\xBF\xDF\xBF"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUtf8(c.wide), c.bytes) << c.what;
}


TEST(CodePageAutomation, Utf8CountsAndBuffersAsTheWindowsCalls) {
    const char text[] = "\xC3\xA9t\xC3\xA9";  // 3 characters, 5 bytes
    WCHAR wide[8] = {};
    EXPECT_EQ(AutoCodePageToWide(CP_UTF8, text, -1, nullptr, 0), 4) << "with the terminator";
    EXPECT_EQ(AutoCodePageToWide(CP_UTF8, text, -1, wide, 8), 4);
    EXPECT_EQ(wide[3], 0);
    SetLastError(0);
    EXPECT_EQ(AutoCodePageToWide(CP_UTF8, text, 5, wide, 2), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);

    char bytes[8] = {};
    EXPECT_EQ(AutoWideToCodePage(CP_UTF8, wide, -1, nullptr, 0, nullptr), 6);
    EXPECT_EQ(AutoWideToCodePage(CP_UTF8, wide, -1, bytes, 8, nullptr), 6);
    EXPECT_EQ(std::string(bytes), std::string(text));
    SetLastError(0);
    EXPECT_EQ(AutoWideToCodePage(CP_UTF8, wide, 3, bytes, 4, nullptr), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);

    // As for the Windows calls: no default character to report, no text, no count.
    BOOL usedDefault = FALSE;
    const struct {
        const char* what;
        int result;
    } refused[] = {
        {"a default-character flag", AutoWideToCodePage(CP_UTF8, wide, 3, bytes, 8, &usedDefault)},
        {"no UTF-16 text", AutoWideToCodePage(CP_UTF8, nullptr, 3, bytes, 8, nullptr)},
        {"no UTF-8 text", AutoCodePageToWide(CP_UTF8, nullptr, 3, wide, 8)},
        {"a count of 0", AutoCodePageToWide(CP_UTF8, text, 0, wide, 8)},
        {"no buffer", AutoCodePageToWide(CP_UTF8, text, 5, nullptr, 8)},
    };
    for (const auto& r : refused) EXPECT_EQ(r.result, 0) << r.what;
    SetLastError(0);
    AutoCodePageToWide(CP_UTF8, text, 0, wide, 8);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

}  // namespace
