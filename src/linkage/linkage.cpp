// linkage.cpp: the exported linkage record and the extension's load and
// unload. All setting up happens in OnExtensionLoad, all tearing down in
// OnExtensionUnload; the library's own entry routine only reports success.
#include "linkage/linkage.h"

#include <string.h>

#include "binding/binding.h"
#include "instance/instance.h"
#include "linkage/host_services.h"
#include "methods/methods.h"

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


// Allocates and registers the globals block, then the five handlers in the
// order the host expects: method, unload, create, destroy, filter. Returns 1.
// Without memory from the host the block stays unregistered (entry 2 is 0)
// and every handler that needs it does nothing; the handlers are registered
// all the same.
extern "C" int32_t OnExtensionLoad(void) {
    void* block = Host()->MemAlloc(sizeof(ExtensionGlobals));
    if (block) {
        Host()->SetEntry(&g_ExtLinkage, ENTRY_GLOBALS, (uintptr_t)block);
        memset(block, 0, sizeof(ExtensionGlobals));
        ExtensionGlobals* globals = Globals();
        if (globals) globals->DefaultTimeFormat = DEFAULT_TIME_FORMAT;
    }
    Host()->SetEntry(&g_ExtLinkage, ENTRY_METHOD, (uintptr_t)&OnMethodCall);
    Host()->SetEntry(&g_ExtLinkage, ENTRY_UNLOAD, (uintptr_t)&OnExtensionUnload);
    Host()->SetEntry(&g_ExtLinkage, ENTRY_CREATE, (uintptr_t)&OnInstanceCreate);
    Host()->SetEntry(&g_ExtLinkage, ENTRY_DESTROY, (uintptr_t)&OnInstanceDestroy);
    Host()->SetEntry(&g_ExtLinkage, ENTRY_FILTER, (uintptr_t)&OnMessageFilter);
    return 1;
}


// Gives the globals block back and clears entry 2; a second call finds the
// entry 0 and calls nothing. The handler entries stay as they are.
void OnExtensionUnload(void) {
    void* block = (void*)GetEntry(ENTRY_GLOBALS);
    if (!block) return;
    Host()->MemFree(block);
    Host()->SetEntry(&g_ExtLinkage, ENTRY_GLOBALS, 0);
}


#if defined(_WIN32)
// The system's load and unload of the library run none of the extension.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
#endif
