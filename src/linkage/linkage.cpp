// linkage.cpp: the exported linkage record with its initial words. The host
// writes entry 1 before the load; the module writes the others through
// SetEntry (extension.cpp).
#include "linkage/linkage.h"

extern "C" {
ExtLinkage g_ExtLinkage = {
    {0, 0},       /* header words, the host's */
    0x53465800u,  /* tag */
    {
        15,          /* 0: fixed value */
        0,           /* 1 ENTRY_SERVICES: HostServices, written by the host */
        0,           /* 2 ENTRY_GLOBALS: ExtensionGlobals */
        0,           /* 3 */
        0,           /* 4 ENTRY_UNLOAD: OnExtensionUnload */
        0,           /* 5 ENTRY_CREATE: OnInstanceCreate */
        0,           /* 6 */
        0,           /* 7 */
        0,           /* 8 ENTRY_DESTROY: OnInstanceDestroy */
        0,           /* 9 */
        0,           /* 10 */
        0,           /* 11 */
        0,           /* 12 */
        0,           /* 13 ENTRY_FILTER: OnMessageFilter */
        0,           /* 14 ENTRY_METHOD: OnMethodCall */
        0,           /* 15 */
        0xFFFFFFFFu, /* 16: fixed value */
    },
};
}

