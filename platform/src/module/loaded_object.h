// loaded_object.h: the shared objects of the process as module handles, and
// the resource notes that they carry.
#ifndef COREDLL_MODULE_LOADED_OBJECT_H
#define COREDLL_MODULE_LOADED_OBJECT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <link.h>

#include "coredll.h"

namespace coredll::module {

// One loaded object: its handle (the address of its lowest loaded segment,
// never null) and its path as the dynamic loader knows it ("" for the main
// program; the loader's own text, valid while the object stays loaded).
struct LoadedObject {
    uintptr_t handle = 0;
    uintptr_t loadBias = 0;  // dlpi_addr: added to every p_vaddr
    const char* path = "";
    bool isMainProgram = false;
    const ElfW(Phdr)* phdrs = nullptr;  // its program headers, in the image
    size_t phdrCount = 0;
};

// A byte range of the loaded image.
struct ByteRange {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// Calls visit for each loaded object, the main program first; visit returns
// true to stop.
void ForEachLoadedObject(const std::function<bool(const LoadedObject&)>& visit);

// The loaded object whose handle is handle; null handle = the main program.
// False when no loaded object has that handle.
bool FindLoadedObject(HMODULE handle, LoadedObject* out);

// The descriptor of the object's resource note (the bytes of a .res file),
// or an empty range when it carries none. The note is named "WinRes", type
// RESOURCE_NOTE_TYPE, and lies in a PT_NOTE segment of the loaded image.
ByteRange ResourceNote(const LoadedObject& object);

constexpr uint32_t RESOURCE_NOTE_TYPE = 1;
constexpr char RESOURCE_NOTE_NAME[] = "WinRes";

}  // namespace coredll::module

#endif
