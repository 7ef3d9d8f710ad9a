// running_on_wine.h: tells Wine from Windows, so that a case can mark the few
// places where Wine is known to differ. False on every other system.
#ifndef TESTS_SUPPORT_RUNNING_ON_WINE_H
#define TESTS_SUPPORT_RUNNING_ON_WINE_H

#include "sfxhost/system.h"

// Wine's ntdll exports wine_get_version; Windows' does not.
inline bool RunningOnWine() {
#if defined(_WIN32)
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

#endif
