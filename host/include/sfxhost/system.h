// system.h: the system API as the host sees it: platform.h, the one switch
// between <windows.h> and the device library's declarations, without the
// min and max macros.
#ifndef SFXHOST_SYSTEM_H
#define SFXHOST_SYSTEM_H

#if defined(_WIN32) && !defined(NOMINMAX)
#define NOMINMAX
#endif
#include "platform.h"
#define SFXHOST_WIDE(s) WIDE(s)  // UTF-16 literal

#endif
