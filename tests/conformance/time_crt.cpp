// The C-library extras the time code relies on (_itoa, _isctype and wcslen
// over platform text), and the per-thread last error.
#include <gtest/gtest.h>
#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "platform.h"

#if !defined(_WIN32)
#include <thread>
#endif

namespace {

TEST(CRuntime, Itoa) {
    struct Case {
        int value;
        int radix;
        const char* text;
    };
    const Case cases[] = {
        {0, 10, "0"},          {7, 10, "7"},         {998, 10, "998"},
        {-5400, 10, "-5400"},  {INT_MAX, 10, "2147483647"}, {INT_MIN, 10, "-2147483648"},
        {255, 16, "ff"},       {-1, 16, "ffffffff"},  {5, 2, "101"},
        {35, 36, "z"},         {-8, 8, "37777777770"},
    };
    for (const Case& c : cases) {
        char buffer[40];
        memset(buffer, 0x55, sizeof buffer);
        EXPECT_EQ(_itoa(c.value, buffer, c.radix), buffer);
        EXPECT_STREQ(buffer, c.text) << c.value << " in radix " << c.radix;
    }
}

// Among 0x00 to 0x7F exactly '0' to '9' are digits, and the letter and space
// classes agree with the C locale.
TEST(CRuntime, IsctypeClassesOfTheAsciiRange) {
    for (int c = 0; c < 0x80; c++) {
        EXPECT_EQ(_isctype(c, _DIGIT) != 0, c >= '0' && c <= '9') << "code " << c;
        EXPECT_EQ(_isctype(c, _UPPER) != 0, c >= 'A' && c <= 'Z') << "code " << c;
        EXPECT_EQ(_isctype(c, _LOWER) != 0, c >= 'a' && c <= 'z') << "code " << c;
        EXPECT_EQ(_isctype(c, _SPACE) != 0, c == ' ' || (c >= 9 && c <= 13)) << "code " << c;
    }
    EXPECT_EQ(_isctype(-1, _DIGIT), 0) << "EOF";
    EXPECT_NE(_isctype('5', _DIGIT | _UPPER), 0) << "any class of the mask";
}

// The codes _isctype calls digits, among every value a char can carry,
// signed or not: "-128" to "255", as a list.
std::string DigitCodes() {
    std::string codes;
    for (int c = -128; c <= 255; c++)
        if (_isctype(c, _DIGIT)) codes += (codes.empty() ? "" : " ") + std::to_string(c);
    return codes;
}

// '0' to '9' are digits and nothing else, whatever the value: the bytes
// above 0x7F and their negative (signed char) forms are none, on the device
// (CE 3.0 SDK, "isdigit": the "C" locale) as on the desktop.
TEST(CRuntime, IsctypeDigitsOverEveryByteValue) {
    EXPECT_EQ(DigitCodes(), "48 49 50 51 52 53 54 55 56 57");
}

TEST(CRuntime, WcslenCountsUnits) {
    const WCHAR empty[] = {0};
    const WCHAR text[] = {'9', ':', '0', '5', ' ', 0xC624, 0xD6C4, 0, 'x', 0};
    EXPECT_EQ(wcslen(empty), 0u);
    EXPECT_EQ(wcslen(text), 7u);
    EXPECT_EQ(wcslen(WIDE("h:mm tt")), 7u);
}


DWORD g_otherThreadSaw = 0xFFFFFFFF;

// Runs on a second thread: what the last error is there before and after
// that thread sets its own.
void LastErrorOnOtherThread() {
    DWORD before = GetLastError();
    SetLastError(ERROR_INVALID_FLAGS);
    g_otherThreadSaw = before == ERROR_INSUFFICIENT_BUFFER ? 0xBAD : GetLastError();
}

#if defined(_WIN32)
DWORD WINAPI LastErrorThread(LPVOID) {
    LastErrorOnOtherThread();
    return 0;
}
#endif

TEST(LastError, IsKeptPerThread) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
#if defined(_WIN32)
    HANDLE thread = CreateThread(nullptr, 0, LastErrorThread, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
#else
    std::thread thread(LastErrorOnOtherThread);
    thread.join();
#endif
    EXPECT_EQ(g_otherThreadSaw, (DWORD)ERROR_INVALID_FLAGS) << "0xBAD: this thread's code showed there";
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
