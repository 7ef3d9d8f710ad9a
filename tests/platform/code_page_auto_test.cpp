// The layer's conversions by code page number, for tools that hand the
// system texts of a page of their choosing: any built-in page whatever the
// locale, while the device's own calls take only CP_ACP and CP_OEMCP.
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
    EXPECT_EQ(AutoWideToCodePage(65001, AFTERNOON_KO, 2, bytes, sizeof bytes, nullptr), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    WCHAR wide[4];
    EXPECT_EQ(AutoCodePageToWide(65001, "a", 1, wide, 4), 0);
}

}  // namespace
