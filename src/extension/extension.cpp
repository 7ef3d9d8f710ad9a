// extension.cpp: the extension's load and unload. All setting up happens in
// OnExtensionLoad, all tearing down in OnExtensionUnload; the library's own
// entry routine only reports success. This is the one place that knows every
// subsystem's handlers.
#include "extension/extension.h"

#include <string.h>

#include "binding/binding.h"
#include "instance/instance.h"
#include "linkage/host_services.h"
#include "methods/methods.h"


// Entry index of the linkage record set to value through the host. Out of
// line: one call a handler where the host call took five instructions.
static __attribute__((noinline)) void SetLinkageEntry(int32_t index, uintptr_t value) {
    Host()->SetEntry(&g_ExtLinkage, index, value);
}


// Allocates and registers the globals block, then the five handlers in the
// order the host expects: method, unload, create, destroy, filter. Returns 1.
// Without memory from the host the block stays unregistered (entry 2 is 0)
// and every handler that needs it does nothing; the handlers are registered
// all the same.
extern "C" int32_t OnExtensionLoad(void) {
    void* block = Host()->MemAlloc(sizeof(ExtensionGlobals));
    if (block) {
        SetLinkageEntry(ENTRY_GLOBALS, (uintptr_t)block);
        memset(block, 0, sizeof(ExtensionGlobals));
        ExtensionGlobals* globals = Globals();
        if (globals) globals->DefaultTimeFormat = DEFAULT_TIME_FORMAT;
    }
    SetLinkageEntry(ENTRY_METHOD, (uintptr_t)&OnMethodCall);
    SetLinkageEntry(ENTRY_UNLOAD, (uintptr_t)&OnExtensionUnload);
    SetLinkageEntry(ENTRY_CREATE, (uintptr_t)&OnInstanceCreate);
    SetLinkageEntry(ENTRY_DESTROY, (uintptr_t)&OnInstanceDestroy);
    SetLinkageEntry(ENTRY_FILTER, (uintptr_t)&OnMessageFilter);
    return 1;
}


// Gives the globals block back and clears entry 2; a second call finds the
// entry 0 and calls nothing. The handler entries stay as they are.
void OnExtensionUnload(void) {
    void* block = (void*)GetEntry(ENTRY_GLOBALS);
    if (!block) return;
    Host()->MemFree(block);
    SetLinkageEntry(ENTRY_GLOBALS, 0);
}


#if defined(_WIN32)
// The system's load and unload of the library run none of the extension.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
#endif
