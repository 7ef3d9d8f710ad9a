// perf_alloc_test: what the module allocates on its hot paths. Not a timed
// test: it counts.
//
// Two kinds of allocation are counted over a stretch:
// - host blocks: calls of the services table's MemAlloc (slot 91);
// - heap blocks: calls of malloc, calloc, realloc, the aligned allocators
//   and every form of operator new, which this program defines itself (they
//   hand the work to glibc's __libc_* functions). The program's definitions
//   take the place of the C library's for every object of the process, the
//   module file and the layer included.
//
// Each heap call records its caller's address; after the counted stretch,
// dladdr says which object made it. A call made from the module file
// (ztk_hourdial.sfx) counts as the module's; a call from the layer
// (libcoredll.so, and the C++ runtime working for it) is the layer's own
// storage for windows, messages and list items and is reported, not held
// against the module. The module file is the built one, loaded the way the
// host loads it, over the shared fake services table.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "coredll.h"
#include "coredll_auto.h"
#include "fake_services.h"
#include "instance/instance.h"
#include "linkage/host_services.h"
#include "linkage/linkage.h"

/* ---- Counting allocator ------------------------------------------------ */

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

const int CALLERS_KEPT = 512;  // heap calls whose caller is recorded

struct HeapCount {
    bool counting = false;            // the flag: count only while set
    int calls = 0;                    // heap allocation calls while counting
    const void* callers[CALLERS_KEPT];  // return address of each call, in order
};

HeapCount g_heap;

inline void Note(const void* caller) {
    if (!g_heap.counting) return;
    if (g_heap.calls < CALLERS_KEPT) g_heap.callers[g_heap.calls] = caller;
    g_heap.calls++;
}

}  // namespace

#define CALLER __builtin_extract_return_addr(__builtin_return_address(0))

extern "C" {
void* malloc(size_t size) {
    Note(CALLER);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Note(CALLER);
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    Note(CALLER);
    return __libc_realloc(block, size);
}
void* memalign(size_t alignment, size_t size) {
    Note(CALLER);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Note(CALLER);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    Note(CALLER);
    void* block = __libc_memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}
void free(void* block) {
    __libc_free(block);
}
}

namespace {
void* NewBlock(size_t size, const void* caller) {
    Note(caller);
    void* block = __libc_malloc(size ? size : 1);
    if (!block) abort();  // this program is built without a use for bad_alloc
    return block;
}
void* NewAligned(size_t size, std::align_val_t alignment, const void* caller) {
    Note(caller);
    void* block = __libc_memalign((size_t)alignment, size ? size : 1);
    if (!block) abort();
    return block;
}
}  // namespace

void* operator new(size_t size) { return NewBlock(size, CALLER); }
void* operator new[](size_t size) { return NewBlock(size, CALLER); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewBlock(size, CALLER); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewBlock(size, CALLER); }
void* operator new(size_t size, std::align_val_t a) { return NewAligned(size, a, CALLER); }
void* operator new[](size_t size, std::align_val_t a) { return NewAligned(size, a, CALLER); }
void operator delete(void* block) noexcept { __libc_free(block); }
void operator delete[](void* block) noexcept { __libc_free(block); }
void operator delete(void* block, size_t) noexcept { __libc_free(block); }
void operator delete[](void* block, size_t) noexcept { __libc_free(block); }
void operator delete(void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { __libc_free(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { __libc_free(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { __libc_free(block); }

/* ---- The module file over a fake host ---------------------------------- */

namespace {

typedef void (*FilterFn)(const MSG* message, uint8_t* handled);

using fakehost::EDIT_CONTROL;
using fakehost::EDIT_FOCUS;
using fakehost::OTHER_FOCUS;
const char PICKER_TITLE[] = "Alloc picker";

// The shared fake host: every service answers from its state and none of
// them allocates, so that what is counted is the module's and the layer's.
fakehost::State& g_host = fakehost::TheState();
HostServices g_table;
ExtLinkage* g_link = nullptr;

// One counted stretch: what the module and everything else allocated.
struct Counts {
    int memAllocs = 0;     // MemAlloc calls
    int memFrees = 0;      // MemFree calls
    int moduleHeap = 0;    // heap calls made from the module file
    int otherHeap = 0;     // heap calls made from the layer and the runtime
    std::string where;     // where in the module file its heap calls were made
};


class AllocTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        module_ = dlopen("./ztk_hourdial.sfx", RTLD_NOW | RTLD_LOCAL);
        if (!module_) return;
        g_link = (ExtLinkage*)dlsym(module_, "g_ExtLinkage");
        Dl_info info;
        if (g_link && dladdr(g_link, &info)) moduleBase_ = info.dli_fbase;
    }

    void SetUp() override {
        ASSERT_NE(module_, nullptr) << "the module file ztk_hourdial.sfx did not load: " << dlerror();
        ASSERT_NE(g_link, nullptr) << "no g_ExtLinkage in the module file";
        ASSERT_NE(moduleBase_, nullptr);
        AutoResetWindows();
        AutoResetTimeAndLocale();
        fakehost::Reset();
        g_table = fakehost::Table();
        strcpy(g_host.record.FormTitle, PICKER_TITLE);
        fakehost::Install(g_link, &g_table);
        g_link->Entry[ENTRY_GLOBALS] = 0;
        auto load = (int32_t(*)(void))dlsym(module_, "OnExtensionLoad");
        ASSERT_NE(load, nullptr);
        ASSERT_EQ(load(), 1);
        ASSERT_NE(g_link->Entry[ENTRY_GLOBALS], 0u) << "the globals block was not registered";
        filter_ = (FilterFn)g_link->Entry[ENTRY_FILTER];
        ASSERT_NE(filter_, nullptr) << "no filter registered in entry 13";

        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"AllocTestForm";
        ASSERT_NE(RegisterClassW(&wc), 0);
        form_ = CreateWindowExW(0, u"AllocTestForm", u"Form", WS_POPUP | WS_VISIBLE, 0, 0, 240, 268,
                                nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(form_, nullptr);
        SetActiveWindow(form_);
    }

    void TearDown() override {
        auto unload = (void (*)(void))g_link->Entry[ENTRY_UNLOAD];
        if (unload) unload();
        g_link->Entry[ENTRY_SERVICES] = 0;
        EXPECT_FALSE(g_host.textOut) << "the control's text was not given back";
        AutoResetWindows();
    }

    // Runs the filter on one message while counting.
    Counts Filter(UINT number, WPARAM wParam, uint8_t* handled) {
        MSG message;
        memset(&message, 0, sizeof message);
        message.message = number;
        message.wParam = wParam;
        Begin();
        filter_(&message, handled);
        return End();
    }

    static void Begin() {
        g_host.memAllocs = 0;
        g_host.memFrees = 0;
        g_heap.calls = 0;
        g_heap.counting = true;
    }

    static Counts End() {
        g_heap.counting = false;
        Counts counts;
        counts.memAllocs = g_host.memAllocs;
        counts.memFrees = g_host.memFrees;
        for (int i = 0; i < g_heap.calls; i++) {
            if (i >= CALLERS_KEPT) {
                counts.otherHeap++;  // not recorded: counted against nobody
                continue;
            }
            Dl_info info;
            if (dladdr(g_heap.callers[i], &info) && info.dli_fbase == moduleBase_) {
                counts.moduleHeap++;
                char offset[32];  // the caller's offset in the file, for addr2line
                snprintf(offset, sizeof offset, " +0x%zx",
                         (size_t)((const char*)g_heap.callers[i] - (const char*)moduleBase_));
                counts.where += offset;
            } else {
                counts.otherHeap++;
            }
        }
        return counts;
    }

    // Closes the picker with OK (IDOK) or Cancel once its loop is idle.
    static void CloseWhenIdle(int command) {
        AutoWhenIdle([command] {
            HWND dialog = AutoFindWindow(nullptr, PICKER_TITLE);
            if (dialog) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
        });
    }

    static void* module_;
    static void* moduleBase_;
    FilterFn filter_ = nullptr;
    HWND form_ = nullptr;
};

void* AllocTest::module_ = nullptr;
void* AllocTest::moduleBase_ = nullptr;


/* ---- The counter itself ------------------------------------------------ */

// The counter sees heap calls made from another object (the layer) and only
// while the flag is set; a caller inside the module file is told apart.
TEST_F(AllocTest, CounterSeesTheLayerAndTellsTheModuleApart) {
    Begin();
    HWND window = CreateWindowExW(0, u"AllocTestForm", u"Counted", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    Counts counted = End();
    ASSERT_NE(window, nullptr);
    EXPECT_GT(counted.otherHeap, 0) << "a window made by the layer must show as heap calls";
    EXPECT_EQ(counted.moduleHeap, 0);

    DestroyWindow(window);
    g_heap.calls = 0;
    window = CreateWindowExW(0, u"AllocTestForm", u"Uncounted", WS_POPUP, 0, 0, 10, 10, nullptr,
                             nullptr, nullptr, nullptr);
    EXPECT_EQ(g_heap.calls, 0) << "heap calls counted while the flag was clear";
    DestroyWindow(window);

    Dl_info info;
    void* load = dlsym(module_, "OnExtensionLoad");
    ASSERT_TRUE(dladdr(load, &info));
    EXPECT_EQ(info.dli_fbase, moduleBase_) << "code of the module file is classed as the module's";
    ASSERT_TRUE(dladdr((void*)&CreateWindowExW, &info));
    EXPECT_NE(info.dli_fbase, moduleBase_) << "code of the layer is not the module's";
}


/* ---- The filter ---------------------------------------------------------- */

struct FilterCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    uint32_t editCtrl;
    bool pointerPending;  // a WM_LBUTTONUP waits in the queue
    uint8_t hitInside;
};

// Every path of the filter that does not open the picker: no host block, no
// heap block, and the handled flag written.
TEST_F(AllocTest, FilterPathsAllocateNothing) {
    const FilterCase cases[] = {
        {"WM_PAINT", WM_PAINT, 0, EDIT_CONTROL, false, 1},
        {"WM_KEYDOWN VK_UP", WM_KEYDOWN, VK_UP, EDIT_CONTROL, false, 1},
        {"WM_KEYDOWN VK_DOWN", WM_KEYDOWN, VK_DOWN, EDIT_CONTROL, false, 1},
        {"WM_KEYDOWN VK_LEFT", WM_KEYDOWN, VK_LEFT, EDIT_CONTROL, false, 1},
        {"WM_LBUTTONDOWN, nothing pending", WM_LBUTTONDOWN, 0, EDIT_CONTROL, false, 1},
        {"WM_LBUTTONDOWN, tap inside", WM_LBUTTONDOWN, 0, EDIT_CONTROL, true, 1},
        {"WM_LBUTTONDOWN, tap outside", WM_LBUTTONDOWN, 0, EDIT_CONTROL, true, 0},
        {"WM_LBUTTONDOWN, nothing bound", WM_LBUTTONDOWN, 0, 0, true, 0},
        {"WM_COMMAND EN_CHANGE", WM_COMMAND, MAKEWPARAM(12, EN_CHANGE), EDIT_CONTROL, false, 1},
        {"WM_COMMAND EN_KILLFOCUS", WM_COMMAND, MAKEWPARAM(12, EN_KILLFOCUS), EDIT_CONTROL, false, 1},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_host.record.EditCtrl = c.editCtrl;
        g_host.record.LastFocus = EDIT_FOCUS;
        g_host.hitInside = c.hitInside;
        if (c.pointerPending) {
            ASSERT_TRUE(PostMessageW(form_, WM_LBUTTONUP, 0, MAKELPARAM(20, 30)));
        }
        uint8_t handled = 1;
        Counts counts = Filter(c.message, c.wParam, &handled);
        EXPECT_EQ(handled, 0) << "the filter ran and wrote the handled flag";
        EXPECT_EQ(counts.memAllocs, 0) << "MemAlloc calls";
        EXPECT_EQ(counts.moduleHeap, 0) << "heap calls from the module:" << counts.where;
        MSG left;
        while (PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

TEST_F(AllocTest, NoCurrentInstanceAllocatesNothing) {
    g_host.current = nullptr;
    uint8_t handled = 7;
    Counts counts = Filter(WM_COMMAND, MAKEWPARAM(12, EN_SETFOCUS), &handled);
    EXPECT_EQ(handled, 7) << "without an instance the flag stays the host's";
    EXPECT_EQ(counts.memAllocs, 0);
    EXPECT_EQ(counts.moduleHeap, 0) << counts.where;
    EXPECT_EQ(counts.otherHeap, 0) << "nothing else runs either";
}


/* ---- The trigger's early exits ------------------------------------------ */

struct ExitCase {
    const char* name;
    uint32_t editCtrl;
    uint32_t focus;
    uint8_t allowEdits;
    uint32_t lastFocus;
    uint8_t enabled;
    uint8_t emptyOnly;
    const char* text;
    int frees;  // MemFree calls: the control's text given back
};

// EN_SETFOCUS paths that end before the picker: no host block and no heap
// block from the module; the control's text, where read, is given back.
TEST_F(AllocTest, TriggerEarlyExitsAllocateNothing) {
    const ExitCase cases[] = {
        {"no bound control", 0, EDIT_FOCUS, 0, 0, 1, 0, "9:05 PM", 0},
        {"no control focused", EDIT_CONTROL, 0, 0, 0, 1, 0, "9:05 PM", 0},
        {"another control focused", EDIT_CONTROL, OTHER_FOCUS, 0, 0, 1, 0, "9:05 PM", 0},
        {"LastFocus under AllowEdits", EDIT_CONTROL, EDIT_FOCUS, 1, EDIT_FOCUS, 1, 0, "9:05 PM", 0},
        {"picker disabled", EDIT_CONTROL, EDIT_FOCUS, 0, 0, 0, 0, "9:05 PM", 0},
        {"EmptyOnly with text", EDIT_CONTROL, EDIT_FOCUS, 0, 0, 1, 1, "9:05 PM", 1},
        {"EmptyOnly with text, AllowEdits", EDIT_CONTROL, EDIT_FOCUS, 1, 0, 1, 1, "9:05 PM", 1},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_host.record.EditCtrl = c.editCtrl;
        g_host.record.AllowEdits = c.allowEdits;
        g_host.record.LastFocus = c.lastFocus;
        g_host.record.Enabled = c.enabled;
        g_host.record.EmptyOnly = c.emptyOnly;
        g_host.focus = c.focus;
        strcpy(g_host.text, c.text);
        uint8_t handled = 1;
        Counts counts = Filter(WM_COMMAND, MAKEWPARAM(12, EN_SETFOCUS), &handled);
        EXPECT_EQ(handled, 0);
        EXPECT_EQ(counts.memAllocs, 0) << "MemAlloc calls";
        EXPECT_EQ(counts.memFrees, c.frees) << "MemFree calls";
        EXPECT_EQ(counts.moduleHeap, 0) << "heap calls from the module:" << counts.where;
        EXPECT_EQ(g_host.written[0], '\0') << "no text written on an early exit";
        EXPECT_EQ(AutoFindWindow(nullptr, PICKER_TITLE), nullptr) << "no picker left open";
    }
}


/* ---- A whole run, with the dialog filled ------------------------------- */

struct RunCase {
    const char* name;
    int32_t hourMode;
    int32_t minuteMode;
    const char* text;
    int command;           // IDOK or IDCANCEL
    const char* written;   // text written into the control ("" none)
    int memAllocs;         // MemAlloc calls the run makes
};

// The trigger opening the picker: the dialog is created and filled by the
// module (FillPicker inside the creation), run and closed. The module makes
// no heap call on the whole run, the filling included; its only host block
// is the duration text, which it gives back. The layer's own calls (windows,
// the list items' storage, messages) are reported but not counted against it.
TEST_F(AllocTest, PickerRunFillsWithoutModuleAllocations) {
    const RunCase cases[] = {
        {"time of day, cancelled", 0, 0, "9:05 PM", IDCANCEL, "", 0},
        {"time of day, OK", 0, 0, "9:05 PM", IDOK, "9:05 PM", 0},
        {"hour mode 100, minute mode 5, cancelled", 100, 5, "61:35", IDCANCEL, "", 0},
        {"hour mode 100, minute mode 5, OK", 100, 5, "61:35", IDOK, "61:35", 1},
        {"hour mode 8, tenths, OK", 8, 6, "1:30", IDOK, "1:30", 1},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_host.record.HMode = c.hourMode;
        g_host.record.MMode = c.minuteMode;
        g_host.record.LastFocus = 0;
        g_host.record.AllowEdits = 1;  // the focus stays where it is
        g_host.focus = EDIT_FOCUS;
        strcpy(g_host.text, c.text);
        g_host.written[0] = '\0';
        SetActiveWindow(form_);
        CloseWhenIdle(c.command);
        uint8_t handled = 1;
        Counts counts = Filter(WM_COMMAND, MAKEWPARAM(12, EN_SETFOCUS), &handled);
        EXPECT_EQ(handled, 0);
        EXPECT_STREQ(g_host.written, c.written) << "the picker ran and ended as intended";
        EXPECT_EQ(counts.memAllocs, c.memAllocs) << "MemAlloc calls";
        EXPECT_EQ(counts.memFrees, 1 + c.memAllocs) << "the text and each block given back";
        EXPECT_EQ(counts.moduleHeap, 0) << "heap calls from the module:" << counts.where;
        EXPECT_GT(counts.otherHeap, 0) << "the layer's own windows and lists are seen by the counter";
        RecordProperty(std::string(c.name) + " layer heap calls", counts.otherHeap);
        EXPECT_EQ(AutoFindWindow(nullptr, PICKER_TITLE), nullptr) << "the dialog is gone";
    }
}

}  // namespace
