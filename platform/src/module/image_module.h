// image_module.h: the PE images that LoadLibraryW has mapped, as module
// handles beside the process's ELF objects, and the thunks through which
// their code calls this library.
#ifndef COREDLL_MODULE_IMAGE_MODULE_H
#define COREDLL_MODULE_IMAGE_MODULE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "coredll.h"
#include "module/pe_image.h"

namespace coredll::module {

// One mapped image. Its handle is its base address, as on the device.
struct ImageModule {
    uintptr_t base = 0;        // the HMODULE
    size_t mappedSize = 0;     // bytes mapped from base, whole pages
    std::string path;          // as it was opened
    int references = 0;        // LoadLibraryW calls not yet freed
    pe::Headers headers;
    pe::Exports exports;
    std::vector<pe::Resource> resources;
};

// Calls visit with a copy of each mapped image, oldest first; visit returns
// true to stop.
void ForEachImage(const std::function<bool(const ImageModule&)>& visit);

// A copy of the mapped image whose handle is handle; false when none has it.
bool FindImage(HMODULE handle, ImageModule* out);

// A copy of the mapped image whose bytes hold address; false when none does.
bool FindImageHolding(const void* address, ImageModule* out);

// A function of this library that an image may import from COREDLL.
struct ImportTarget {
    const char* name;  // the export name on the device
    void* function;    // null when this build of the library lacks it
    int arguments;     // 32-bit words it takes
};

// The import of that name, or null.
const ImportTarget* FindImportTarget(const std::string& name);

// The address an image's code calls to reach function, which takes
// arguments 32-bit words: on ARM a thunk that gives it the stack alignment
// of this system's calling convention (the device's code keeps only 4
// bytes). Null when no executable memory can be had.
void* ThunkFor(void* function, int arguments);

// An image's DllMain.
using DllEntry = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// Null, with the last error and the text AutoLastLoadError gives ("file:
// why") set for this thread.
HMODULE Refuse(DWORD error, const std::string& file, const std::string& why);

// A mapped image among the modules, and taken away again unmapped (its
// DllMain not told); both take the list's lock.
void AddImage(std::unique_ptr<ImageModule> image);
void DropImage(uintptr_t base);

// On ARM only (image_map_arm.cpp): the checked image mapped at an address
// of its own, relocated, bound, protected and attached; its handle, or
// null through Refuse.
HMODULE MapImage(const std::string& where, const std::vector<uint8_t>& bytes, const pe::Headers& headers);

}  // namespace coredll::module

#endif
