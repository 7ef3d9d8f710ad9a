// image_map_arm.cpp: a device image mapped into memory to run, on ARM
// only (the device's processor): laid out at an address of its own away
// from its preferred base, relocated, its COREDLL imports bound to this
// library's thunks, each page given its section's access, and its DllMain
// told of the attach.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "coredll.h"
#include "module/coredll_exports.h"
#include "module/image_module.h"

namespace coredll::module {
namespace {

constexpr uint32_t SCN_CNT_CODE = 0x00000020;


size_t PageSize() {
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}


bool IsCoredll(const std::string& name) {
    return SameIgnoringCase(name, "coredll.dll") || SameIgnoringCase(name, "coredll");
}


struct Mapping {
    uint8_t* base = nullptr;
    size_t length = 0;
    ~Mapping() {
        if (base) munmap(base, length);
    }
};


// Writes the thunk address of every import into the image's address table;
// false with the error and its text set. A name the device's COREDLL does
// not export is refused even where this library has the function.
bool BindImports(const std::string& where, uint8_t* image,
                 const std::vector<pe::ImportedModule>& modules) {
    std::string foreign;  // names the device does not export
    std::string missing;  // names it exports and this library lacks
    for (const pe::ImportedModule& module : modules) {
        if (!IsCoredll(module.name)) {
            Refuse(ERROR_MOD_NOT_FOUND, where,
                   "imports from " + module.name + ", and this system has only COREDLL.dll");
            return false;
        }
        for (const pe::Import& import : module.imports) {
            if (import.byOrdinal) {
                Refuse(ERROR_PROC_NOT_FOUND, where,
                       "imports ordinal " + std::to_string(import.ordinal) + " of " + module.name +
                           "; COREDLL imports are bound by name only");
                return false;
            }
            if (!CoredllExports(import.name)) {
                foreign += (foreign.empty() ? "" : ", ") + import.name;
                continue;
            }
            const ImportTarget* target = FindImportTarget(import.name);
            if (!target) {
                missing += (missing.empty() ? "" : ", ") + import.name;
                continue;
            }
            void* thunk = ThunkFor(target->function, target->arguments);
            if (!thunk) {
                Refuse(ERROR_NOT_ENOUGH_MEMORY, where, "no memory for the import thunks");
                return false;
            }
            uint32_t address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(thunk));
            std::memcpy(image + import.slotRva, &address, sizeof address);
        }
    }
    if (!foreign.empty()) {
        Refuse(ERROR_PROC_NOT_FOUND, where,
               "imports " + foreign + ", which COREDLL.dll does not export");
        return false;
    }
    if (!missing.empty()) {
        Refuse(ERROR_PROC_NOT_FOUND, where,
               "imports from COREDLL.dll what this system does not have: " + missing);
        return false;
    }
    return true;
}


// Gives each page the access its sections ask for (headers and gaps read
// only; a page that two sections share gets what either needs).
bool Protect(uint8_t* image, size_t length, const pe::Headers& headers) {
    size_t page = PageSize();
    std::vector<int> access(length / page, PROT_READ);
    for (const pe::Section& section : headers.sections) {
        if (!section.imageSize) continue;
        int wanted = PROT_READ;
        if (section.characteristics & pe::SCN_MEM_WRITE) wanted |= PROT_WRITE;
        if (section.characteristics & (pe::SCN_MEM_EXECUTE | SCN_CNT_CODE)) wanted |= PROT_EXEC;
        size_t first = section.virtualAddress / page;
        size_t last = (size_t(section.virtualAddress) + section.imageSize - 1) / page;
        for (size_t i = first; i <= last && i < access.size(); i++) access[i] |= wanted;
    }
    __builtin___clear_cache(reinterpret_cast<char*>(image), reinterpret_cast<char*>(image + length));
    for (size_t start = 0; start < access.size();) {
        size_t end = start;
        while (end < access.size() && access[end] == access[start]) end++;
        if (mprotect(image + start * page, (end - start) * page, access[start]) != 0) return false;
        start = end;
    }
    return true;
}


// Anonymous memory for an image of length bytes anywhere but at its
// preferred base, as the device places a DLL loaded from RAM; null when
// none can be had.
uint8_t* MapAwayFromBase(size_t length, uint32_t preferred) {
    auto map = [length] {
        void* memory = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return memory == MAP_FAILED ? nullptr : static_cast<uint8_t*>(memory);
    };
    uint8_t* memory = map();
    if (memory && reinterpret_cast<uintptr_t>(memory) == preferred) {
        uint8_t* other = map();  // while the first still holds the base
        munmap(memory, length);
        memory = other;
    }
    return memory;
}

}  // namespace


HMODULE MapImage(const std::string& where, const std::vector<uint8_t>& bytes,
                 const pe::Headers& headers) {
    pe::Span file{bytes.data(), bytes.size()};
    size_t page = PageSize();
    Mapping mapping;
    mapping.length = (size_t(headers.sizeOfImage) + page - 1) / page * page;
    mapping.base = MapAwayFromBase(mapping.length, headers.imageBase);
    if (!mapping.base) return Refuse(ERROR_NOT_ENOUGH_MEMORY, where, "no memory to map it");
    uint8_t* image = mapping.base;
    pe::LayOut(file, headers, image);

    auto module = std::make_unique<ImageModule>();
    pe::Span view{image, headers.sizeOfImage};
    std::vector<pe::ImportedModule> imports;
    std::vector<uint32_t> relocations;
    std::string why;
    if (!pe::ReadImports(view, headers, &imports, &why) ||
        !pe::ReadRelocations(view, headers, &relocations, &why) ||
        !pe::ReadExports(view, headers, &module->exports, &why) ||
        !pe::ReadResources(view, headers, &module->resources, &why)) {
        return Refuse(ERROR_BAD_EXE_FORMAT, where, why);
    }
    uint32_t delta = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image)) - headers.imageBase;
    pe::ApplyRelocations(image, relocations, delta);
    if (!BindImports(where, image, imports)) return nullptr;
    if (!Protect(image, mapping.length, headers))
        return Refuse(ERROR_NOT_ENOUGH_MEMORY, where, "cannot set the access of its pages");

    module->base = reinterpret_cast<uintptr_t>(image);
    module->mappedSize = mapping.length;
    module->path = where;
    module->references = 1;
    module->headers = headers;
    HMODULE handle = reinterpret_cast<HMODULE>(image);
    AddImage(std::move(module));
    mapping.base = nullptr;  // the list owns it now

    if (headers.entryPoint) {
        auto entry = reinterpret_cast<DllEntry>(image + headers.entryPoint);
        if (!entry(handle, DLL_PROCESS_ATTACH, nullptr)) {
            DropImage(reinterpret_cast<uintptr_t>(image));
            return Refuse(ERROR_DLL_INIT_FAILED, where, "its DllMain refused the attach");
        }
    }
    return handle;
}

}  // namespace coredll::module
