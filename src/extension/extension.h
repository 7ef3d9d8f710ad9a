// extension.h: the module's entry points: the exported load function, and
// the unload handler it registers.
#ifndef HOURDIAL_EXTENSION_H
#define HOURDIAL_EXTENSION_H

#include <stdint.h>

#include "linkage/linkage.h"

extern "C" {
// Exported: the host calls it once, after writing entry 1.
SFX_EXPORT int32_t OnExtensionLoad(void);
}

// Handler at ENTRY_UNLOAD.
void OnExtensionUnload(void);

#endif
