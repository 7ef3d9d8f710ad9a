// platform.h: the system API as the module, the host and the tests see it:
// <windows.h> on Windows (at the CE API level for the device), the device
// library's declarations (coredll.h) elsewhere. Its one home, beside the
// layer's own headers, so that each of them reaches it without the other's
// sources.
#ifndef HOURDIAL_PLATFORM_H
#define HOURDIAL_PLATFORM_H

#if defined(_WIN32_WCE)
// The device: mingw-w64's <windows.h> at the Windows CE API level that the
// build defines (_WIN32_WCE, UNDER_CE), Unicode only, with a 16-bit wchar_t
// (-fshort-wchar).
#if !defined(UNICODE) || !defined(_UNICODE)
#error "the device build is Unicode only"
#endif
#include <windows.h>
#define WIDE(s) L##s  // UTF-16 literal: WCHAR is wchar_t
#elif defined(_WIN32)
#include <windows.h>
#define WIDE(s) L##s  // UTF-16 literal: WCHAR is wchar_t on Windows
#else
#include "coredll.h"
#define WIDE(s) u##s  // UTF-16 literal: WCHAR is char16_t elsewhere
#endif

#endif
