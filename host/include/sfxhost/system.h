// system.h: the system API as the host sees it: <windows.h> on Windows, the
// device library's declarations (coredll.h) elsewhere.
#ifndef SFXHOST_SYSTEM_H
#define SFXHOST_SYSTEM_H

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#define SFXHOST_WIDE(s) L##s  // UTF-16 literal: WCHAR is wchar_t on Windows
#else
#include "coredll.h"
#define SFXHOST_WIDE(s) u##s  // UTF-16 literal: WCHAR is char16_t elsewhere
#endif

#endif
