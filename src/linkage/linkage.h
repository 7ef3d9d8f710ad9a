// linkage.h: the exported linkage record, its entries, and the
// extension-wide globals behind entry 2.
#ifndef HOURDIAL_LINKAGE_H
#define HOURDIAL_LINKAGE_H

#include <stdint.h>

#include "platform.h"

#if defined(_WIN32) && defined(__ELF__)
// The device build compiles for an ELF target and links a PE file: its
// exports are those that linkage/exports.def lists.
#define SFX_EXPORT
#elif defined(_WIN32)
#define SFX_EXPORT __declspec(dllexport)
#else
#define SFX_EXPORT __attribute__((visibility("default")))
#endif

// The record the host finds by name: two header words, the tag and seventeen
// entries, each one address-width word (4 bytes on 32-bit targets).
struct ExtLinkage {
    uintptr_t Header[2];  // the host's; never read or written here
    uintptr_t Tag;        // 0x53465800; never read here
    uintptr_t Entry[17];  // entries 0 to 16, see ENTRY_*
};

enum {
    ENTRY_SERVICES = 1,  // HostServices table, written by the host before load
    ENTRY_GLOBALS = 2,   // ExtensionGlobals block; 0 when not loaded
    ENTRY_UNLOAD = 4,    // OnExtensionUnload
    ENTRY_CREATE = 5,    // OnInstanceCreate
    ENTRY_DESTROY = 8,   // OnInstanceDestroy
    ENTRY_FILTER = 13,   // OnMessageFilter
    ENTRY_METHOD = 14,   // OnMethodCall
};

// The one extension-wide block, allocated from the host at load.
struct ExtensionGlobals {
    int32_t DefaultTimeFormat;  // TimeFormat of every new instance: system format
    int32_t InitHour;           // preset hour for the dialog about to open
    int32_t InitMinute;         // preset minute for the dialog about to open
};

const int32_t DEFAULT_TIME_FORMAT = INT32_MIN;  // 0x80000000: the system's format

extern "C" {
SFX_EXPORT extern ExtLinkage g_ExtLinkage;
}

// Content of entry i, read from the record at each call; no range test.
// Inline: the filter reaches the table through it for every message.
inline uintptr_t GetEntry(int i) {
    return g_ExtLinkage.Entry[i];
}

// The globals block behind entry 2, or null before load and after unload.
inline ExtensionGlobals* Globals(void) {
    return (ExtensionGlobals*)GetEntry(ENTRY_GLOBALS);
}

#endif
