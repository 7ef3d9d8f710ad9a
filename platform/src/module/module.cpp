// module.cpp: module handles for the shared objects of the process.
// GetModuleHandleW finds a loaded object by its file name, compared without
// regard to case, as the device does for its modules; the handle is the
// address at which the object's first segment is loaded. PE images that
// LoadLibraryW mapped are found the same way, before the ELF objects; their
// handle is their base address.
#include <link.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "base/text.h"
#include "coredll.h"
#include "module/image_module.h"
#include "module/loaded_object.h"

namespace coredll::module {
namespace {

// The loaded objects as of the dynamic loader's counts of objects added and
// removed: a look-up compares the counts (the first object's report gives
// them) and lists the objects again only when they have moved.
struct Listed {
    LoadedObject object;
    std::string_view path;  // its path, the main program's too
    std::string_view name;  // the file name of that path
};
struct Snapshot {
    unsigned long long adds = ~0ULL;
    unsigned long long subs = ~0ULL;
    std::vector<Listed> objects;
};
std::recursive_mutex g_snapshotLock;  // guards g_snapshot
Snapshot g_snapshot;


int CompareCounts(struct dl_phdr_info* info, size_t, void* data) {
    auto* stale = static_cast<bool*>(data);
    *stale = info->dlpi_adds != g_snapshot.adds || info->dlpi_subs != g_snapshot.subs;
    return 1;  // the first object's report is enough
}


// The path of the main program, which the loader lists without one; read
// once, as it stays the same for the life of the process.
const std::string& MainProgramPath() {
    static const std::string path = [] {
        char buffer[PATH_MAX];
        ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
    }();
    return path;
}


// Lists one object; the first one reported is the main program, and its
// report carries the counts the list is as of.
int ListObject(struct dl_phdr_info* info, size_t, void* data) {
    auto* first = static_cast<bool*>(data);
    LoadedObject object;
    object.loadBias = info->dlpi_addr;
    object.path = info->dlpi_name ? info->dlpi_name : "";
    object.isMainProgram = *first;
    object.phdrs = info->dlpi_phdr;
    object.phdrCount = info->dlpi_phnum;
    if (*first) {
        g_snapshot.adds = info->dlpi_adds;
        g_snapshot.subs = info->dlpi_subs;
        *first = false;
    }

    uintptr_t lowest = UINTPTR_MAX;
    for (size_t i = 0; i < object.phdrCount; i++) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD) continue;
        uintptr_t start = info->dlpi_addr + header.p_vaddr;
        if (start < lowest) lowest = start;
    }
    if (lowest == UINTPTR_MAX) return 0;  // nothing loaded: no handle to give
    object.handle = lowest;
    std::string_view path = object.isMainProgram ? std::string_view(MainProgramPath())
                                                 : std::string_view(object.path);
    g_snapshot.objects.push_back(Listed{object, path, BaseName(path)});
    return 0;
}


// Brings g_snapshot up to date; the caller holds g_snapshotLock.
void Refresh() {
    bool stale = true;
    dl_iterate_phdr(CompareCounts, &stale);
    if (!stale) return;
    g_snapshot.objects.clear();
    bool first = true;
    dl_iterate_phdr(ListObject, &first);
}

}  // namespace


void ForEachLoadedObject(const std::function<bool(const LoadedObject&)>& visit) {
    std::lock_guard<std::recursive_mutex> hold(g_snapshotLock);
    Refresh();
    // By index: a visit that loads an object refreshes the list under it.
    for (size_t i = 0; i < g_snapshot.objects.size(); i++) {
        if (visit(g_snapshot.objects[i].object)) return;
    }
}


bool FindLoadedObject(HMODULE handle, LoadedObject* out) {
    std::lock_guard<std::recursive_mutex> hold(g_snapshotLock);
    Refresh();
    for (const Listed& listed : g_snapshot.objects) {
        const LoadedObject& object = listed.object;
        if (handle ? object.handle == reinterpret_cast<uintptr_t>(handle) : object.isMainProgram) {
            *out = object;
            return true;
        }
    }
    return false;
}


// The handle of the first loaded object whose file name is wanted, compared
// without regard to case; 0 when none is.
uintptr_t FindObjectNamed(std::string_view wanted) {
    std::lock_guard<std::recursive_mutex> hold(g_snapshotLock);
    Refresh();
    for (const Listed& listed : g_snapshot.objects) {
        if (!listed.path.empty() && SameIgnoringCase(listed.name, wanted))
            return listed.object.handle;
    }
    return 0;
}

}  // namespace coredll::module


using coredll::module::LoadedObject;


// The handle of the loaded object named moduleName, or of the main program
// for null. As on the device, a path is ignored: only the file name counts,
// compared with the object's file name without regard to case, and a name
// without an extension has ".dll" added (a trailing "." stands for none).
// Null with ERROR_MOD_NOT_FOUND when no loaded object has that name.
extern "C" HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName) {
    using namespace coredll;
    using namespace coredll::module;
    if (!moduleName) {
        LoadedObject main;
        if (FindLoadedObject(nullptr, &main)) return reinterpret_cast<HMODULE>(main.handle);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }

    std::string wanted(BaseName(WithDefaultExtension(Utf16ToUtf8(moduleName))));
    uintptr_t handle = 0;
    ForEachImage([&](const ImageModule& image) {
        bool match = SameIgnoringCase(BaseName(image.path), wanted);
        if (match) handle = image.base;
        return match;
    });
    if (!handle) handle = FindObjectNamed(wanted);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(handle);
}
