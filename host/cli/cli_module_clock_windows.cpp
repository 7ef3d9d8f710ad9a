// cli_module_clock_windows.cpp: the module's imports of GetLocalTime led to
// the scenario's clock, by rewriting the loaded image's import address table.
#include "cli_module_clock.h"

#include <string.h>

#include "sfxhost/host.h"

namespace cli {

namespace {

bool g_fixed = false;    // the module reads g_now, not the real clock
SYSTEMTIME g_now = {};   // the scenario's time, its weekday agreeing with its date


// What the module calls in place of GetLocalTime.
void WINAPI ScenarioLocalTime(LPSYSTEMTIME now) {
    if (g_fixed) *now = g_now;
    else GetLocalTime(now);
}


// The loaded image that holds `address`; null for none.
HMODULE ImageHolding(const void* address) {
    HMODULE module = nullptr;
    if (!address || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                            GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                        (LPCWSTR)address, &module))
        return nullptr;
    return module;
}


// Whether import slot `i` of a descriptor is `function`: by its name in the
// lookup table, or, where the linker left no lookup table, by the address
// the loader wrote into the slot.
bool IsImportOf(const BYTE* base, const IMAGE_IMPORT_DESCRIPTOR& d, size_t i, const char* function,
                uintptr_t resolved) {
    const IMAGE_THUNK_DATA* slots = (const IMAGE_THUNK_DATA*)(base + d.FirstThunk);
    if (!d.OriginalFirstThunk) return resolved && (uintptr_t)slots[i].u1.Function == resolved;
    const IMAGE_THUNK_DATA* names = (const IMAGE_THUNK_DATA*)(base + d.OriginalFirstThunk);
    if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal))
        return resolved && (uintptr_t)slots[i].u1.Function == resolved;
    const IMAGE_IMPORT_BY_NAME* by_name = (const IMAGE_IMPORT_BY_NAME*)(base + names[i].u1.AddressOfData);
    return strcmp((const char*)by_name->Name, function) == 0;
}

}  // namespace


int RedirectImport(HMODULE module, const char* function, uintptr_t replacement, std::string* why) {
    BYTE* base = (BYTE*)module;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
    if (!base || dos->e_magic != IMAGE_DOS_SIGNATURE) {
        *why = "the module's image has no DOS header";
        return -1;
    }
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC) {
        *why = "the module's image has no PE header of this target";
        return -1;
    }
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress || !imports.Size) return 0;
    int redirected = 0;
    for (const IMAGE_IMPORT_DESCRIPTOR* d = (const IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress);
         d->Name; ++d) {
        HMODULE library = GetModuleHandleA((const char*)(base + d->Name));
        uintptr_t resolved = library ? (uintptr_t)GetProcAddress(library, function) : 0;
        IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
        for (size_t i = 0; slots[i].u1.Function; ++i) {
            if (!IsImportOf(base, *d, i, function, resolved)) continue;
            ++redirected;
            if ((uintptr_t)slots[i].u1.Function == replacement) continue;
            // The table usually lies in a read-only section once loaded.
            void* slot = &slots[i].u1.Function;
            DWORD was = 0;
            if (!VirtualProtect(slot, sizeof slots[i].u1.Function, PAGE_READWRITE, &was)) {
                *why = "the module's import of " + std::string(function) + " cannot be written (error " +
                       std::to_string(GetLastError()) + ")";
                return -1;
            }
            slots[i].u1.Function = replacement;
            VirtualProtect(slot, sizeof slots[i].u1.Function, was, &was);
        }
    }
    return redirected;
}


bool SetModuleClock(const SYSTEMTIME* now, std::string* why) {
    if (!now) {
        g_fixed = false;
        return true;
    }
    sfxhost::Host* host = sfxhost::Host::Current();
    HMODULE module = ImageHolding(host ? (const void*)host->Linkage() : nullptr);
    if (!module) {
        *why = "no module file is loaded whose clock could be set";
        return false;
    }
    int redirected = RedirectImport(module, "GetLocalTime", (uintptr_t)&ScenarioLocalTime, why);
    if (redirected < 0) return false;
    if (redirected == 0) {
        *why = "the module does not import GetLocalTime, so its clock cannot be set on this target";
        return false;
    }
    g_now = *now;
    FILETIME file_time;
    SYSTEMTIME agreed;
    if (SystemTimeToFileTime(now, &file_time) && FileTimeToSystemTime(&file_time, &agreed))
        g_now.wDayOfWeek = agreed.wDayOfWeek;
    g_fixed = true;
    return true;
}

}  // namespace cli
