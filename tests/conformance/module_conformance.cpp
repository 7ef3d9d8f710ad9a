// Module handles and resources: the names GetModuleHandleW compares and the
// module FindResourceW takes.
#include <gtest/gtest.h>

#include <string>

#include "platform.h"
#include "message_sequence.h"

namespace {

typedef std::basic_string<WCHAR> Units;

// A library every test program has loaded under this file name.
#if defined(_WIN32)
const Units SYSTEM_LIBRARY = WIDE("kernel32.dll");
#else
const Units SYSTEM_LIBRARY = WIDE("libcoredll.so");
#endif


// The device ignores a path and compares the file name only (CE 3.0 SDK,
// "GetModuleHandle": "All paths are ignored"). The desktop compares a path
// with the module's own.
TEST(ModuleHandle, APathIsIgnored) {
    HMODULE library = GetModuleHandleW(SYSTEM_LIBRARY.c_str());
    ASSERT_NE(library, nullptr);
    const Units paths[] = {WIDE("C:\\nowhere\\") + SYSTEM_LIBRARY,
                           WIDE("\\Windows\\") + SYSTEM_LIBRARY};
    for (const Units& path : paths) {
        SetLastError(0);
        EXPECT_EQ_KNOWN_ON_WINE(GetModuleHandleW(path.c_str()), library, HMODULE(nullptr));
    }
}


// A name without an extension is looked for with ".dll" (CE 3.0 SDK,
// "GetModuleHandle"), on the desktop too: this program, whatever its own
// file name, is not found by its bare name.
TEST(ModuleHandle, ANameWithoutAnExtensionMeansADll) {
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(WIDE("conformance")), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}


// The device refuses a null module (CE 3.0 SDK, "FindResource": "can not be
// set to NULL"); the desktop reads the program's own resources, of which
// this program has none.
TEST(Resources, ANullModuleIsRefused) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(5)), HRSRC(nullptr));
    EXPECT_EQ_KNOWN_ON_WINE(GetLastError(), DWORD(ERROR_INVALID_HANDLE),
                            DWORD(ERROR_RESOURCE_DATA_NOT_FOUND));
}

}  // namespace
