// system.h: the system API as the host sees it: <windows.h> on Windows, the
// device library's declarations (coredll.h) elsewhere.
#ifndef SFXHOST_SYSTEM_H
#define SFXHOST_SYSTEM_H

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include "coredll.h"
#endif

#endif
