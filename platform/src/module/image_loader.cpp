// image_loader.cpp: LoadLibraryW, GetProcAddress and FreeLibrary. A file
// that begins as an ELF object is opened by the dynamic loader; one that
// begins with "MZ" is a PE DLL of the device, which is mapped as the
// device's loader maps it (image_map_arm.cpp, built for ARM only): only what that loader takes (pe::IsDeviceImage),
// its sections at their RVAs, always away from its preferred base and so
// always relocated, its imports bound by name to what the device's COREDLL
// exports through thunks, and DllMain told of the attach. Its code runs
// only where it is native (ARM); elsewhere a device DLL is refused after
// those checks as code of another processor.
//
// A refused file sets the last error (ERROR_BAD_EXE_FORMAT for a malformed
// file or one the device would not load, ERROR_PROC_NOT_FOUND for an import
// the device's COREDLL does not export or this library lacks,
// ERROR_MOD_NOT_FOUND for a file that is not there) and a text that says
// why, which AutoLastLoadError returns.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/text.h"
#include "coredll.h"
#include "coredll_auto.h"
#include "module/coredll_exports.h"
#include "module/image_module.h"
#include "module/loaded_object.h"

namespace coredll::module {
namespace {

// Files larger than this are refused unread: an image is at most
// pe::MAX_IMAGE_SIZE, and no device DLL carries that much beside it.
constexpr size_t MAX_FILE_SIZE = 4 * size_t(pe::MAX_IMAGE_SIZE);

std::recursive_mutex g_lock;                        // guards both lists
std::vector<std::unique_ptr<ImageModule>> g_images;  // mapped, oldest first

// An ELF object opened by LoadLibraryW, with the dlopen handle to close.
struct ElfLoad {
    uintptr_t handle = 0;      // as GetModuleHandleW gives it
    void* library = nullptr;   // dlopen's handle
    int references = 0;
};
std::vector<ElfLoad> g_elfLoads;

thread_local std::string g_loadError;  // why this thread's last LoadLibraryW failed


// The whole file; false with the reason when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* why) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *why = std::string("cannot open it (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *why = "not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) > MAX_FILE_SIZE) {
        close(fd);
        *why = "a file of " + std::to_string(info.st_size) + " bytes, too large for a module";
        return false;
    }
    bytes->resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes->size()) {
        ssize_t got = read(fd, bytes->data() + done, bytes->size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    bytes->resize(done);
    return true;
}


bool IsElf(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "\x7f" "ELF", 4) == 0;
}


// Whether an already mapped image answers to the name LoadLibraryW got: the
// same path, or for a bare name the same file name.
bool Answers(const ImageModule& image, const std::string& name, const std::string& where) {
    bool bare = name.find('/') == std::string::npos;
    return bare ? SameIgnoringCase(BaseName(image.path), name) : SameIgnoringCase(image.path, where);
}


HMODULE LoadElf(const std::string& where) {
    void* library = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        return Refuse(ERROR_MOD_NOT_FOUND, where, why ? why : "the dynamic loader refused it");
    }
    struct link_map* map = nullptr;
    uintptr_t handle = 0;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map) {
        ForEachLoadedObject([&](const LoadedObject& object) {
            bool match = !object.isMainProgram && object.loadBias == map->l_addr &&
                         std::strcmp(object.path, map->l_name ? map->l_name : "") == 0;
            if (match) handle = object.handle;
            return match;
        });
    }
    if (!handle) {
        dlclose(library);
        return Refuse(ERROR_MOD_NOT_FOUND, where, "loaded, but not among the process's objects");
    }
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    for (ElfLoad& load : g_elfLoads) {
        if (load.handle != handle) continue;
        load.references++;
        dlclose(library);  // the first dlopen handle stands for every reference
        return reinterpret_cast<HMODULE>(handle);
    }
    g_elfLoads.push_back(ElfLoad{handle, library, 1});
    return reinterpret_cast<HMODULE>(handle);
}


HMODULE LoadImage(const std::string& where, const std::vector<uint8_t>& bytes) {
    pe::Headers headers;
    std::string why;
    if (!pe::ReadHeaders(pe::Span{bytes.data(), bytes.size()}, &headers, &why))
        return Refuse(ERROR_BAD_EXE_FORMAT, where, "not a valid PE image: " + why);
    if (!(headers.characteristics & pe::FILE_DLL))
        return Refuse(ERROR_BAD_EXE_FORMAT, where, "a program, not a DLL");
    if (!pe::IsDeviceImage(headers, &why)) return Refuse(ERROR_BAD_EXE_FORMAT, where, why);
#if defined(__arm__)
    return MapImage(where, bytes, headers);
#else
    return Refuse(ERROR_BAD_EXE_FORMAT, where, "ARM code, which does not run on this system");
#endif
}


// Tells the DLL at base that it goes, then unmaps it; the caller holds the
// lock. It stays among the modules while its DllMain runs.
void Unmap(uintptr_t base) {
    for (const auto& image : g_images) {
        if (image->base != base || !image->headers.entryPoint) continue;
        auto entry = reinterpret_cast<DllEntry>(base + image->headers.entryPoint);
        entry(reinterpret_cast<HMODULE>(base), DLL_PROCESS_DETACH, nullptr);
        break;
    }
    for (auto it = g_images.begin(); it != g_images.end(); ++it) {
        if ((*it)->base != base) continue;
        munmap(reinterpret_cast<void*>(base), (*it)->mappedSize);
        g_images.erase(it);
        return;
    }
}

}  // namespace


HMODULE Refuse(DWORD error, const std::string& file, const std::string& why) {
    g_loadError = file + ": " + why;
    SetLastError(error);
    return nullptr;
}


void AddImage(std::unique_ptr<ImageModule> image) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_images.push_back(std::move(image));
}


void DropImage(uintptr_t base) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    for (auto it = g_images.begin(); it != g_images.end(); ++it) {
        if ((*it)->base != base) continue;
        munmap(reinterpret_cast<void*>(base), (*it)->mappedSize);
        g_images.erase(it);
        return;
    }
}


void ForEachImage(const std::function<bool(const ImageModule&)>& visit) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    for (const auto& image : g_images) {
        if (visit(*image)) return;
    }
}


bool FindImage(HMODULE handle, ImageModule* out) {
    bool found = false;
    ForEachImage([&](const ImageModule& image) {
        found = handle && image.base == reinterpret_cast<uintptr_t>(handle);
        if (found) *out = image;
        return found;
    });
    return found;
}


bool FindImageHolding(const void* address, ImageModule* out) {
    uintptr_t at = reinterpret_cast<uintptr_t>(address);
    bool found = false;
    ForEachImage([&](const ImageModule& image) {
        found = at >= image.base && at - image.base < image.mappedSize;
        if (found) *out = image;
        return found;
    });
    return found;
}

}  // namespace coredll::module


// The module file named fileName, loaded once and counted: a bare name is
// looked for in the current folder, ".dll" is understood without an
// extension. A file already loaded under that name (or path) gives its
// handle again. Null with the last error and AutoLastLoadError's text set
// when the file is missing, malformed, of another processor, or imports
// what this system lacks.
extern "C" HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) {
    using namespace coredll;
    using namespace coredll::module;
    g_loadError.clear();
    if (!fileName || !fileName[0]) {
        g_loadError = "no file name";
        SetLastError(fileName ? ERROR_MOD_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string name = WithDefaultExtension(Utf16ToUtf8(fileName));
    std::string where = name.find('/') == std::string::npos ? "./" + name : name;
    {
        std::lock_guard<std::recursive_mutex> hold(g_lock);
        for (const auto& image : g_images) {
            if (!Answers(*image, name, where)) continue;
            image->references++;
            return reinterpret_cast<HMODULE>(image->base);
        }
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(where, &bytes, &why)) return Refuse(ERROR_MOD_NOT_FOUND, where, why);
    if (IsElf(bytes)) return LoadElf(where);
    return LoadImage(where, bytes);
}


// The address of an export of module, by name or (a value below 0x10000) by
// ordinal; null with ERROR_PROC_NOT_FOUND when it has none of that name, or
// ERROR_MOD_NOT_FOUND for a handle that is no module. An export forwarded
// to another DLL is not followed.
extern "C" FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    using namespace coredll;
    using namespace coredll::module;
    if (!procName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ImageModule image;
    if (FindImage(module, &image)) {
        uint32_t rva = 0;
        if (IS_INTRESOURCE(procName)) {
            uint32_t ordinal = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(procName));
            rva = pe::FindExportByOrdinal(image.exports, ordinal);
        } else {
            rva = pe::FindExport(image.exports, procName);
        }
        if (!rva) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        return reinterpret_cast<FARPROC>(image.base + rva);
    }

    LoadedObject object;
    if (!FindLoadedObject(module, &object)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (IS_INTRESOURCE(procName)) {  // ELF objects export by name only
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* library = object.isMainProgram ? dlopen(nullptr, RTLD_LAZY)
                                         : dlopen(object.path, RTLD_LAZY | RTLD_NOLOAD);
    void* symbol = library ? dlsym(library, procName) : nullptr;
    if (library) dlclose(library);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}


// Gives back one LoadLibraryW of module. The last one of a PE image calls
// its DllMain with DLL_PROCESS_DETACH and unmaps it; that of an ELF object
// closes it. FALSE with ERROR_INVALID_HANDLE for a handle LoadLibraryW did
// not give (or gave and has taken back).
extern "C" BOOL WINAPI FreeLibrary(HMODULE module) {
    using namespace coredll;
    using namespace coredll::module;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    uintptr_t handle = reinterpret_cast<uintptr_t>(module);
    for (const auto& image : g_images) {
        if (!module || image->base != handle) continue;
        if (--image->references == 0) Unmap(handle);
        return TRUE;
    }
    for (auto it = g_elfLoads.begin(); module && it != g_elfLoads.end(); ++it) {
        if (it->handle != handle) continue;
        if (--it->references == 0) {
            void* library = it->library;
            g_elfLoads.erase(it);
            dlclose(library);
        }
        return TRUE;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}


// Why this thread's last LoadLibraryW failed ("" after a success).
WINUSERAPI std::string AutoLastLoadError() {
    return coredll::module::g_loadError;
}
