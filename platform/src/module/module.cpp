// module.cpp: module handles for the shared objects of the process.
// GetModuleHandleW finds a loaded object by its file name, compared without
// regard to case, as the device does for its modules; the handle is the
// address at which the object's first segment is loaded. PE images that
// LoadLibraryW mapped are found the same way, before the ELF objects; their
// handle is their base address.
#include <link.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "coredll.h"
#include "module/image_module.h"
#include "module/loaded_object.h"

namespace coredll::module {
namespace {

struct IterateContext {
    const std::function<bool(const LoadedObject&)>* visit;
    bool first;
};


int VisitObject(struct dl_phdr_info* info, size_t, void* data) {
    auto* context = static_cast<IterateContext*>(data);
    LoadedObject object;
    object.loadBias = info->dlpi_addr;
    object.path = info->dlpi_name ? info->dlpi_name : "";
    object.isMainProgram = context->first;
    object.phdrs = info->dlpi_phdr;
    object.phdrCount = info->dlpi_phnum;
    context->first = false;

    uintptr_t lowest = UINTPTR_MAX;
    for (size_t i = 0; i < object.phdrCount; i++) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) continue;
        uintptr_t start = info->dlpi_addr + header.p_vaddr;
        if (start < lowest) lowest = start;
    }
    if (lowest == UINTPTR_MAX) return 0;  // nothing loaded: no handle to give
    object.handle = lowest;
    return (*context->visit)(object) ? 1 : 0;
}


// The path of the main program, which the loader lists without one.
std::string MainProgramPath() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace


// The text as UTF-8, the encoding of file names on this system.
std::string ToUtf8(LPCWSTR text) {
    std::string out;
    for (size_t i = 0; text[i]; i++) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}


char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}


bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}


bool HasSeparator(const std::string& path) {
    return path.find_first_of("/\\") != std::string::npos;
}


std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}


// The name as the device compares it: without an extension ".dll" is
// understood, and a trailing "." stands for no extension.
std::string WithDefaultExtension(std::string name) {
    std::string base = BaseName(name);
    if (!base.empty() && base.back() == '.') {
        name.pop_back();
    } else if (base.find('.') == std::string::npos) {
        name += ".dll";
    }
    return name;
}


void ForEachLoadedObject(const std::function<bool(const LoadedObject&)>& visit) {
    IterateContext context{&visit, true};
    dl_iterate_phdr(VisitObject, &context);
}


bool FindLoadedObject(HMODULE handle, LoadedObject* out) {
    bool found = false;
    ForEachLoadedObject([&](const LoadedObject& object) {
        bool match = handle ? object.handle == reinterpret_cast<uintptr_t>(handle)
                            : object.isMainProgram;
        if (match) {
            *out = object;
            found = true;
        }
        return match;
    });
    return found;
}

}  // namespace coredll::module


using coredll::module::LoadedObject;


// The handle of the loaded object named moduleName (a file name, compared
// with the object's file name without regard to case; with a path, compared
// with the whole path), or of the main program for null. Null with
// ERROR_MOD_NOT_FOUND when no loaded object has that name.
extern "C" HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
    using namespace coredll::module;
    if (!moduleName) {
        LoadedObject main;
        if (FindLoadedObject(nullptr, &main)) return reinterpret_cast<HMODULE>(main.handle);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }

    std::string wanted = WithDefaultExtension(ToUtf8(moduleName));
    bool byPath = HasSeparator(wanted);
    uintptr_t handle = 0;
    ForEachImage([&](const ImageModule& image) {
        bool match = byPath ? SameIgnoringCase(image.path, wanted)
                            : SameIgnoringCase(BaseName(image.path), wanted);
        if (match) handle = image.base;
        return match;
    });
    if (handle) return reinterpret_cast<HMODULE>(handle);
    ForEachLoadedObject([&](const LoadedObject& object) {
        std::string path = object.isMainProgram ? MainProgramPath() : object.path;
        if (path.empty()) return false;
        bool match = byPath ? SameIgnoringCase(path, wanted)
                            : SameIgnoringCase(BaseName(path), wanted);
        if (match) handle = object.handle;
        return match;
    });
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(handle);
}
