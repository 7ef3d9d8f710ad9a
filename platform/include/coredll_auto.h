// coredll_auto.h: the automation interface of the Linux system library,
// apart from the Windows names. Tests, the host and sfxhost use it to set the
// clock and the locale, to act as the user (taps, keys, typing), and to read
// and render what is on the screen. Every name here begins with "Auto".
#ifndef COREDLL_AUTO_H
#define COREDLL_AUTO_H

#include <stdint.h>

#include <string>
#include <vector>

#include "coredll.h"

/* ---- Clock ------------------------------------------------------------ */

// GetLocalTime reads the real local wall clock (the default).
WINUSERAPI void AutoUseRealClock();
// GetLocalTime reads this fixed time until changed.
WINUSERAPI void AutoSetFixedClock(const SYSTEMTIME& now);
// GetLocalTime reads the real local clock moved by this many milliseconds.
WINUSERAPI void AutoSetClockOffset(int64_t milliseconds);

/* ---- Locale ----------------------------------------------------------- */

// Selects the built-in locale data by name ("en-US" is the default); false
// for a name without data.
WINUSERAPI bool AutoSetLocale(const char* name);
WINUSERAPI std::vector<std::string> AutoLocaleNames();
// User overrides, applied when GetTimeFormatW is called without
// LOCALE_NOUSEROVERRIDE; null or empty clears one.
WINUSERAPI void AutoSetUserTimeFormat(const WCHAR* picture);
WINUSERAPI void AutoSetUserDesignators(const WCHAR* am, const WCHAR* pm);
// Back to en-US without overrides and the real clock.
WINUSERAPI void AutoResetTimeAndLocale();

/* ---- Windows, input and rendering ------------------------------------- */
/* (window-layer section) */

#endif
