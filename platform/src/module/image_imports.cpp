// image_imports.cpp: what a PE image may import from COREDLL, and the
// thunks its code calls them through.
//
// The device's code (ARM, the old APCS with soft float) and this library
// (EABI, hard float) pass 32-bit integer and pointer arguments alike: the
// first four in r0 to r3, the rest on the stack in 4-byte slots, the result
// in r0. They differ in three things, and the table keeps clear of two:
//  - the device keeps the stack 4-byte aligned, where EABI code may rely on
//    8 at every call: the thunk realigns it, copying the stack arguments of
//    functions that take more than four;
//  - a 64-bit argument takes other registers or slots, and an aggregate is
//    returned in memory on the device: no function of the table takes or
//    returns either (checked below at compile time);
//  - floating point: none crosses, so the float ABIs never meet.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <type_traits>
#include <utility>

#include "coredll.h"
#include "module/image_module.h"

namespace coredll::module {
namespace {

// Whether a value of type T crosses as one register (a 32-bit word on ARM)
// in both conventions.
template <typename T>
constexpr bool IsWord() {
    if constexpr (std::is_void_v<T>) {
        return false;
    } else {
        return (std::is_integral_v<T> || std::is_pointer_v<T> || std::is_enum_v<T>) &&
               sizeof(T) <= sizeof(void*);
    }
}


template <typename F>
struct Shape;

template <typename R, typename... A>
struct Shape<R(A...)> {
    static_assert(std::is_void_v<R> || IsWord<R>(), "the result must be one word");
    static_assert((IsWord<A>() && ...), "every argument must be one word");
    static constexpr int arguments = sizeof...(A);
};


// The C library as the device's COREDLL exports it.
void* CrtMemcpy(void* to, const void* from, size_t size) { return std::memcpy(to, from, size); }
void* CrtMemmove(void* to, const void* from, size_t size) { return std::memmove(to, from, size); }
void* CrtMemset(void* to, int value, size_t size) { return std::memset(to, value, size); }
int CrtMemcmp(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size); }
size_t CrtStrlen(const char* text) { return std::strlen(text); }
char* CrtStrchr(const char* text, int c) { return const_cast<char*>(std::strchr(text, c)); }
int CrtStrcmp(const char* a, const char* b) { return std::strcmp(a, b); }
int CrtStrncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }
char* CrtStrcpy(char* to, const char* from) { return std::strcpy(to, from); }
int CrtAtoi(const char* text) { return std::atoi(text); }
size_t CrtWcslen(const WCHAR* text) { return wcslen(text); }


#define IMPORT(name) {#name, reinterpret_cast<void*>(&name), Shape<decltype(name)>::arguments}
#define IMPORT_AS(name, function) \
    {name, reinterpret_cast<void*>(&function), Shape<decltype(function)>::arguments}

// By name, as the device exports them, and only names the device's COREDLL
// exports (coredll_exports.txt): LockResource, which this library has for
// its own callers, is not one. WindowFromPoint is left out: it takes a
// POINT by value.
const ImportTarget IMPORTS[] = {
    // Windows and classes
    IMPORT(RegisterClassW),
    IMPORT(UnregisterClassW),
    IMPORT(CreateWindowExW),
    IMPORT(DestroyWindow),
    IMPORT(IsWindow),
    IMPORT(DefWindowProcW),
    IMPORT(CallWindowProcW),
    IMPORT(GetWindowLongW),
    IMPORT(SetWindowLongW),
    IMPORT(ShowWindow),
    IMPORT(UpdateWindow),
    IMPORT(EnableWindow),
    IMPORT(IsWindowEnabled),
    IMPORT(IsWindowVisible),
    IMPORT(MoveWindow),
    IMPORT(GetClientRect),
    IMPORT(GetWindowRect),
    IMPORT(ScreenToClient),
    IMPORT(ClientToScreen),
    IMPORT(GetParent),
    IMPORT(GetDlgItem),
    IMPORT(GetDlgCtrlID),
    IMPORT(SetWindowTextW),
    IMPORT(GetWindowTextW),
    IMPORT(GetWindowTextLengthW),
    IMPORT(SetDlgItemTextW),
    IMPORT(GetDlgItemTextW),
    IMPORT(GetSystemMetrics),
    // Dialogs
    IMPORT(CreateDialogIndirectParamW),
    IMPORT(IsDialogMessageW),
    IMPORT(DefDlgProcW),
    IMPORT(GetNextDlgTabItem),
    // Messages and focus
    IMPORT(SendMessageW),
    IMPORT(PostMessageW),
    IMPORT(PostQuitMessage),
    IMPORT(GetMessageW),
    IMPORT(PeekMessageW),
    IMPORT(TranslateMessage),
    IMPORT(DispatchMessageW),
    IMPORT(SetFocus),
    IMPORT(GetFocus),
    IMPORT(GetActiveWindow),
    IMPORT(SetActiveWindow),
    IMPORT(GetTickCount),
    // Modules and resources
    IMPORT(GetModuleHandleW),
    IMPORT(FindResourceW),
    IMPORT(LoadResource),
    IMPORT(SizeofResource),
    IMPORT(LoadLibraryW),
    IMPORT(FreeLibrary),
    // Errors
    IMPORT(GetLastError),
    IMPORT(SetLastError),
    // Time and locale
    IMPORT(GetLocalTime),
    IMPORT(SystemTimeToFileTime),
    IMPORT(FileTimeToSystemTime),
    IMPORT(GetTimeFormatW),
    IMPORT(GetLocaleInfoW),
    IMPORT(WideCharToMultiByte),
    IMPORT(MultiByteToWideChar),
    IMPORT(IsDBCSLeadByteEx),
    // The C library
    IMPORT_AS("memcpy", CrtMemcpy),
    IMPORT_AS("memmove", CrtMemmove),
    IMPORT_AS("memset", CrtMemset),
    IMPORT_AS("memcmp", CrtMemcmp),
    IMPORT_AS("strlen", CrtStrlen),
    IMPORT_AS("strchr", CrtStrchr),
    IMPORT_AS("strcmp", CrtStrcmp),
    IMPORT_AS("strncmp", CrtStrncmp),
    IMPORT_AS("strcpy", CrtStrcpy),
    IMPORT_AS("atoi", CrtAtoi),
    IMPORT(_itoa),
    IMPORT(_isctype),
    IMPORT_AS("wcslen", CrtWcslen),
};

#undef IMPORT
#undef IMPORT_AS

}  // namespace


const ImportTarget* FindImportTarget(const std::string& name) {
    for (const ImportTarget& target : IMPORTS) {
        if (name == target.name) return target.function ? &target : nullptr;
    }
    return nullptr;
}

}  // namespace coredll::module


#if defined(__arm__)

// The common half of every thunk, in ARM state. A thunk enters it with ip
// pointing at its target {function, stack words}, the arguments in r0 to r3 and on the
// stack as the device's code left them, lr its return address. It copies
// the stack words below an 8-byte aligned stack pointer, calls the function
// (which may be Thumb code) and returns to the caller with r0 and r1 as the
// function left them.
asm(R"(
    .pushsection .text.coredll_image_call, "ax", %progbits
    .arm
    .align 2
    .hidden coredll_image_call
    .type coredll_image_call, %function
coredll_image_call:
    push {r4, r5, r6, lr}
    mov r4, sp
    ldr r5, [ip, #4]
    ldr ip, [ip]
    sub sp, sp, r5, lsl #2
    bic sp, sp, #7
    add r6, r4, #16
1:  subs r5, r5, #1
    ldrge lr, [r6, r5, lsl #2]
    strge lr, [sp, r5, lsl #2]
    bgt 1b
    blx ip
    mov sp, r4
    pop {r4, r5, r6, pc}
    .size coredll_image_call, . - coredll_image_call
    .popsection
)"
#if defined(__thumb__)
    "    .thumb\n"
#endif
);

extern "C" void coredll_image_call();

namespace coredll::module {
namespace {

// What a thunk calls: the function and its arguments beyond the fourth.
struct ThunkTarget {
    uint32_t function;
    uint32_t stackWords;
};

// One thunk: ARM code that loads the address of its target into ip and
// jumps to the common half. A page of them is written once, before it
// becomes executable, and never changes; the targets lie apart, in
// ordinary memory, and are filled in as thunks are handed out.
struct Thunk {
    uint32_t code[2];  // ldr ip, [pc, #0]; ldr pc, [pc, #0]
    uint32_t target;   // &ThunkTarget
    uint32_t common;   // coredll_image_call
};
static_assert(sizeof(Thunk) == 16, "the code's offsets assume 16 bytes");

constexpr uint32_t LDR_IP_PC_0 = 0xE59FC000;
constexpr uint32_t LDR_PC_PC_0 = 0xE59FF000;

std::mutex g_thunkLock;
std::map<std::pair<void*, int>, void*> g_thunks;  // made once, kept for the process
Thunk* g_page = nullptr;                          // the page being handed out
ThunkTarget* g_targets = nullptr;                 // its thunks' targets
size_t g_pageUsed = 0;                            // thunks handed out of it
size_t g_pageCapacity = 0;


// A fresh page of thunks, each bound to its own target, made executable;
// false when no memory can be had.
bool NewPage() {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t capacity = page / sizeof(Thunk);
    auto* targets = static_cast<ThunkTarget*>(calloc(capacity, sizeof(ThunkTarget)));
    void* memory = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (!targets || memory == MAP_FAILED) {
        free(targets);
        if (memory != MAP_FAILED) munmap(memory, page);
        return false;
    }
    auto* thunks = static_cast<Thunk*>(memory);
    for (size_t i = 0; i < capacity; i++) {
        thunks[i].code[0] = LDR_IP_PC_0;
        thunks[i].code[1] = LDR_PC_PC_0;
        thunks[i].target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&targets[i]));
        thunks[i].common = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&coredll_image_call));
    }
    __builtin___clear_cache(static_cast<char*>(memory), static_cast<char*>(memory) + page);
    if (mprotect(memory, page, PROT_READ | PROT_EXEC) != 0) {
        munmap(memory, page);
        free(targets);
        return false;
    }
    g_page = thunks;
    g_targets = targets;
    g_pageUsed = 0;
    g_pageCapacity = capacity;
    return true;
}

}  // namespace


void* ThunkFor(void* function, int arguments) {
    std::lock_guard<std::mutex> hold(g_thunkLock);
    auto key = std::make_pair(function, arguments);
    auto known = g_thunks.find(key);
    if (known != g_thunks.end()) return known->second;
    if ((!g_page || g_pageUsed == g_pageCapacity) && !NewPage()) return nullptr;
    size_t index = g_pageUsed++;
    g_targets[index].function = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(function));
    g_targets[index].stackWords = arguments > 4 ? static_cast<uint32_t>(arguments - 4) : 0;
    void* thunk = &g_page[index];
    g_thunks[key] = thunk;
    return thunk;
}

}  // namespace coredll::module

#else

namespace coredll::module {

// Images do not run here: their code is of another processor.
void* ThunkFor(void* function, int) {
    return function;
}

}  // namespace coredll::module

#endif


// A native function made callable from an image's code.
WINUSERAPI void* AutoImageCallable(void* function, int arguments) {
    if (!function || arguments < 0) return nullptr;
    return coredll::module::ThunkFor(function, arguments);
}
