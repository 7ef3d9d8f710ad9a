// perf_counts: runs each measured operation of the module once, between two
// client requests of valgrind's callgrind: the counters are zeroed just
// before the operation and dumped under its name just after it. What the
// set-up does in between is outside both. scripts/counts runs this program
// under callgrind and adds up, per dump, the instructions of the module's own
// code; outside valgrind the requests do nothing and the program only runs
// the operations and checks their outcome.
//
// The same operations count the module file's instructions under qemu-arm
// (scripts/device-counts: the wince build's device DLL, or the armhf
// build's ELF module): qemu logs every instruction executed in the module's
// range and the first instruction of OperationMark, which runs just before
// and just after each operation, so the log splits into operations.
//
// The filter, the trigger and the road of one event run in the built module
// file, loaded the way the host loads it, over the shared fake services
// table, whose services answer from one state. FillPicker, ParseTimeText,
// FormatDuration and FormatTimeOfDay are folded into their callers in the
// module file, so they run in the module's objects linked into this program
// (hourdial_core, the same sources at the same -Os). Each operation checks
// that it took the path it is named after; a wrong path exits non-zero, so
// a count can never be of some other path.
//
//   perf_counts            every operation
//   perf_counts --list     the operation names, one a line
//   perf_counts NAME...    those operations only
//   perf_counts --where    the module's range and the mark's address
//   perf_counts --trace NAME...  the same lines, the operations' names in
//                          the order they run, then those operations
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) ((void)(name))
#endif

#include "coredll.h"
#include "coredll_auto.h"
#include "fake_services.h"
#include "instance/instance.h"
#include "linkage/host_services.h"
#include "linkage/linkage.h"
#include "picker/picker.h"
#include "picker/picker_internal.h"
#include "timetext/timetext.h"

namespace {

typedef void (*FilterFn)(const MSG* message, uint8_t* handled);

using fakehost::EDIT_CONTROL;
using fakehost::EDIT_FOCUS;
using fakehost::Message;
using fakehost::OTHER_FOCUS;
const uint8_t HANDLED_INITIAL = 0xA5;       // the handled flag before each call
const char TITLE[] = "Counted picker";

/* ---- The fake host ----------------------------------------------------- */

fakehost::State& g_host = fakehost::TheState();  // the shared fake's state
HostServices g_table;
ExtensionGlobals g_globals;  // the linked objects' globals block

void MakeTableCallable(HostServices* table);

// A bound, enabled record, time of day, "h:mm tt", no text in the field,
// the services callable by the module file's code.
void Reset() {
    fakehost::Reset();
    g_table = fakehost::Table();
    MakeTableCallable(&g_table);
    strcpy(g_host.record.FormTitle, TITLE);
    g_globals = ExtensionGlobals{DEFAULT_TIME_FORMAT, 0, 0};
    fakehost::Install(&g_ExtLinkage, &g_table);
    g_ExtLinkage.Entry[ENTRY_GLOBALS] = (uintptr_t)&g_globals;
}

/* ---- The module file ---------------------------------------------------- */

ExtLinkage* g_link = nullptr;  // the module file's linkage record
FilterFn g_filter = nullptr;   // its handler in entry 13
HWND g_form = nullptr;         // the active window the picker opens over

bool Fail(const char* what) {
    fprintf(stderr, "perf_counts: %s\n", what);
    return false;
}

uintptr_t g_moduleStart = 0, g_moduleEnd = 0;  // the bytes the module file is mapped to

#if defined(SFX_DEVICE_MODULE)

// The device DLL, mapped by the layer's LoadLibraryW as a host on this
// system maps it; its range is its image, SizeOfImage bytes from its handle.
bool OpenModuleFile(const std::string& path, ExtLinkage** link, int32_t (**load)(void)) {
    std::u16string wide(path.begin(), path.end());
    HMODULE module = LoadLibraryW(wide.c_str());
    if (!module) return Fail(AutoLastLoadError().c_str());
    *link = (ExtLinkage*)GetProcAddress(module, "g_ExtLinkage");
    *load = (int32_t(*)(void))GetProcAddress(module, "OnExtensionLoad");
    const uint8_t* image = (const uint8_t*)module;
    uint32_t pe, imageSize;
    memcpy(&pe, image + 0x3C, sizeof pe);
    memcpy(&imageSize, image + pe + 24 + 56, sizeof imageSize);  // the optional header's SizeOfImage
    g_moduleStart = (uintptr_t)module;
    g_moduleEnd = g_moduleStart + imageSize;
    return true;
}

// The DLL's code calls this program's services through the layer's thunks,
// as it calls the host's (the device's stack alignment); no service takes
// more than three words. Every slot of the table is a function pointer.
void MakeTableCallable(HostServices* table) {
    void* slots[sizeof(HostServices) / sizeof(void*)];
    memcpy(slots, table, sizeof slots);
    for (void*& slot : slots)
        if (slot) slot = AutoImageCallable(slot, 3);
    memcpy(table, slots, sizeof slots);
}

#else

int AddRange(struct dl_phdr_info* info, size_t, void* holding) {
    uintptr_t at = *(uintptr_t*)holding, start = UINTPTR_MAX, end = 0;
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        uintptr_t from = info->dlpi_addr + segment.p_vaddr;
        if (from < start) start = from;
        if (from + segment.p_memsz > end) end = from + segment.p_memsz;
    }
    if (at < start || at >= end) return 0;
    g_moduleStart = start;
    g_moduleEnd = end;
    return 1;
}

// The ELF module, dlopened as the host opens it; its range runs from its
// first loaded segment to the end of its last.
bool OpenModuleFile(const std::string& path, ExtLinkage** link, int32_t (**load)(void)) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return Fail(dlerror());
    *link = (ExtLinkage*)dlsym(module, "g_ExtLinkage");
    *load = (int32_t(*)(void))dlsym(module, "OnExtensionLoad");
    uintptr_t at = (uintptr_t)*link;
    if (at) dl_iterate_phdr(AddRange, &at);
    return true;
}

void MakeTableCallable(HostServices*) {}

#endif

bool LoadModuleFile() {
    char self[PATH_MAX] = {0};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path = n > 0 ? std::string(self, (size_t)n) : std::string("./x");
    path = path.substr(0, path.rfind('/') + 1) + PICKER_MODULE_NAME;
    int32_t (*load)(void) = nullptr;
    if (!OpenModuleFile(path, &g_link, &load)) return false;
    if (!g_link || !load) return Fail("the module file lacks its exports");
    if (g_link == &g_ExtLinkage) return Fail("the module file's linkage record is this program's");
    if ((uintptr_t)g_link < g_moduleStart || (uintptr_t)g_link >= g_moduleEnd)
        return Fail("the module file's range does not hold its linkage record");
    Reset();
    fakehost::Install(g_link, &g_table);
    if (load() != 1) return Fail("OnExtensionLoad failed");
    g_filter = (FilterFn)g_link->Entry[ENTRY_FILTER];
    if (!g_filter) return Fail("no filter in entry 13");
    return true;
}

bool MakeForm() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"CountedForm";
    if (!RegisterClassW(&wc)) return Fail("RegisterClassW");
    g_form = CreateWindowExW(0, u"CountedForm", u"Form", WS_POPUP | WS_VISIBLE, 0, 0, 240, 268,
                             nullptr, nullptr, nullptr, nullptr);
    if (!g_form) return Fail("CreateWindowExW");
    SetActiveWindow(g_form);
    return true;
}

void DrainQueue() {
    MSG left;
    while (PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) {
    }
}

/* ---- Measuring ------------------------------------------------------------ */

std::string g_name;  // the operation being measured

// The trace's mark: qemu logs this function's first instruction, the only
// one of the program that scripts/device-counts asks it to log.
__attribute__((noinline)) void OperationMark() {
    __asm__ volatile("" ::: "memory");
}

// Its first instruction's address (a Thumb function's has bit 0 set).
uintptr_t MarkAddress() {
    return (uintptr_t)&OperationMark & ~(uintptr_t)1;
}

inline void Begin() {
    OperationMark();
    CALLGRIND_ZERO_STATS;
}

inline void End() {
    CALLGRIND_DUMP_STATS_AT(g_name.c_str());
    OperationMark();
}

// One filter call in the module file, measured; the handled flag it left.
uint8_t Filter(UINT number, WPARAM wParam) {
    MSG message = Message(number, wParam);
    uint8_t handled = HANDLED_INITIAL;
    Begin();
    g_filter(&message, &handled);
    End();
    return handled;
}

/* ---- The operations ------------------------------------------------------ */

// What a filter path should leave: the handled flag, LastFocus, pointer
// messages still queued.
struct FilterCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    bool present;        // an instance is current
    uint32_t editCtrl;   // the record's bound control
    bool pending;        // a button-up waits on the queue
    uint8_t hitInside;   // HitTestControl's answer
    uint8_t handled;     // the flag afterwards
    uint32_t lastFocus;  // LastFocus afterwards (set to EDIT_FOCUS before)
};

const FilterCase FILTER_CASES[] = {
    {"filter.other", WM_PAINT, 0, true, EDIT_CONTROL, false, 1, 0, EDIT_FOCUS},
    {"filter.other.no_instance", WM_PAINT, 0, false, EDIT_CONTROL, false, 1, HANDLED_INITIAL, EDIT_FOCUS},
    {"filter.key_down.no_instance", WM_KEYDOWN, VK_UP, false, EDIT_CONTROL, false, 1, HANDLED_INITIAL,
     EDIT_FOCUS},
    {"filter.mouse_move", WM_MOUSEMOVE, 0, true, EDIT_CONTROL, false, 1, 0, EDIT_FOCUS},
    {"filter.key_up_message", WM_KEYUP, VK_UP, true, EDIT_CONTROL, false, 1, 0, EDIT_FOCUS},
    {"filter.key_left", WM_KEYDOWN, VK_LEFT, true, EDIT_CONTROL, false, 1, 0, EDIT_FOCUS},
    {"filter.key_up_arrow", WM_KEYDOWN, VK_UP, true, EDIT_CONTROL, false, 1, 0, 0},
    {"filter.key_down_arrow", WM_KEYDOWN, VK_DOWN, true, EDIT_CONTROL, false, 1, 0, 0},
    {"filter.en_change", WM_COMMAND, MAKEWPARAM(12, EN_CHANGE), true, EDIT_CONTROL, false, 1, 0, EDIT_FOCUS},
    {"filter.tap_inside", WM_LBUTTONDOWN, 0, true, EDIT_CONTROL, true, 1, 0, EDIT_FOCUS},
    {"filter.tap_outside", WM_LBUTTONDOWN, 0, true, EDIT_CONTROL, true, 0, 0, 0},
    {"filter.tap_nothing_pending", WM_LBUTTONDOWN, 0, true, EDIT_CONTROL, false, 0, 0, 0},
    {"filter.tap_not_bound", WM_LBUTTONDOWN, 0, true, 0, true, 0, 0, EDIT_FOCUS},
};

bool RunFilterCase(const FilterCase& c) {
    Reset();
    g_host.current = c.present ? &g_host.record : nullptr;
    g_host.record.EditCtrl = c.editCtrl;
    g_host.record.LastFocus = EDIT_FOCUS;
    g_host.hitInside = c.hitInside;
    DrainQueue();
    if (c.pending) PostMessageW(g_form, WM_LBUTTONUP, 0, MAKELPARAM(50, 30));
    uint8_t handled = Filter(c.message, c.wParam);
    MSG left;
    bool stillPending = PeekMessageW(&left, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE) != 0;
    // The filter only reads the pending message's position: it stays queued
    // for the control under the pointer.
    if (handled != c.handled) return Fail("the handled flag");
    if (g_host.record.LastFocus != c.lastFocus) return Fail("LastFocus");
    if (c.pending && !stillPending) return Fail("the pending pointer message");
    return true;
}

// The trigger's early exits: EN_SETFOCUS with the picker never opened.
struct TriggerCase {
    const char* name;
    uint32_t editCtrl;
    uint32_t focus;
    uint8_t allowEdits;
    uint8_t enabled;
    uint8_t emptyOnly;
    const char* text;
    bool textRead;       // GetControlText was called (and its text given back)
    uint32_t lastFocus;  // afterwards; before: EDIT_FOCUS
};

const TriggerCase TRIGGER_CASES[] = {
    {"trigger.not_bound", 0, EDIT_FOCUS, 0, 1, 0, "", false, 0},
    {"trigger.no_focus", EDIT_CONTROL, 0, 0, 1, 0, "", false, 0},
    {"trigger.other_focused", EDIT_CONTROL, OTHER_FOCUS, 0, 1, 0, "", false, OTHER_FOCUS},
    {"trigger.last_focus_allow_edits", EDIT_CONTROL, EDIT_FOCUS, 1, 1, 0, "", false, EDIT_FOCUS},
    {"trigger.disabled", EDIT_CONTROL, EDIT_FOCUS, 0, 0, 0, "9:05 PM", false, EDIT_FOCUS},
    {"trigger.empty_only_with_text", EDIT_CONTROL, EDIT_FOCUS, 0, 1, 1, "9:05 PM", true, EDIT_FOCUS},
};

bool RunTriggerCase(const TriggerCase& c) {
    Reset();
    g_host.record.EditCtrl = c.editCtrl;
    g_host.record.AllowEdits = c.allowEdits;
    g_host.record.Enabled = c.enabled;
    g_host.record.EmptyOnly = c.emptyOnly;
    g_host.record.LastFocus = EDIT_FOCUS;
    g_host.focus = c.focus;
    strcpy(g_host.text, c.text);
    strcpy(g_host.written, "untouched");
    // A picker opened by mistake would find no idle action: the layer aborts.
    uint8_t handled = Filter(WM_COMMAND, MAKEWPARAM(12, EN_SETFOCUS));
    if (handled != 0) return Fail("the handled flag");
    if (g_host.textOut) return Fail("the control's text was not given back");
    if (strcmp(g_host.written, "untouched") != 0 || g_host.textChanges) return Fail("text written");
    if (g_host.record.LastFocus != c.lastFocus) return Fail("LastFocus");
    if ((g_host.textReads != 0) != c.textRead) return Fail("the control's text read or not");
    return true;
}

// The road of one event: a tap on the bound field holding 9:05 PM, the
// button-up queued behind it inside the field, then the field's EN_SETFOCUS;
// the user picks hour 21, minutes 3 and 0 and taps OK; 9:30 PM is written.
bool RunRoad() {
    Reset();
    g_host.record.LastFocus = 0;
    strcpy(g_host.text, "9:05 PM");
    DrainQueue();
    SetActiveWindow(g_form);
    AutoWhenIdle([] {
        HWND dialog = AutoFindWindow(nullptr, TITLE);
        if (!dialog) return;
        AutoTapListRow(GetDlgItem(dialog, IDC_HOUR_LIST), 21);
        AutoTapListRow(GetDlgItem(dialog, IDC_MIN_LIST), 3);
        AutoTapListRow(GetDlgItem(dialog, IDC_MINUNIT_LIST), 0);
        AutoTapWindow(GetDlgItem(dialog, IDOK));
    });
    MSG down = Message(WM_LBUTTONDOWN, 0);
    MSG focus = Message(WM_COMMAND, MAKEWPARAM(12, EN_SETFOCUS));
    uint8_t handledDown = HANDLED_INITIAL, handledFocus = HANDLED_INITIAL;
    PostMessageW(g_form, WM_LBUTTONUP, 0, MAKELPARAM(50, 30));
    g_host.hitInside = 1;
    Begin();
    g_filter(&down, &handledDown);
    g_host.focus = EDIT_FOCUS;  // the field takes the focus (the host's doing)
    g_filter(&focus, &handledFocus);
    End();
    SetActiveWindow(g_form);
    if (handledDown != 0 || handledFocus != 0) return Fail("the handled flags");
    if (strcmp(g_host.written, "9:30 PM") != 0) return Fail("the text written");
    if (g_host.textChanges != 1) return Fail("AfterTextChange");
    if (g_host.textOut) return Fail("the control's text was not given back");
    if (g_host.record.LastFocus != EDIT_FOCUS) return Fail("LastFocus");
    if (AutoFindWindow(nullptr, TITLE)) return Fail("the picker stayed open");
    return true;
}

// FillPicker in the linked objects, on a dialog made from the module file's
// template with a procedure that fills nothing.
struct FillCase {
    const char* name;
    int32_t hourMode;
    int32_t minuteMode;
    int32_t initHour;
    int32_t initMinute;
    int hourItems;  // rows of the hour list afterwards
    int minItems;   // rows of the first minute list afterwards
};

const FillCase FILL_CASES[] = {
    {"fill.day.min0", 0, 0, 21, 5, 24, 6},
    {"fill.day.min5", 0, 5, 21, 35, 24, 12},
    {"fill.day.min6", 0, 6, 9, 30, 24, 10},
    {"fill.day.min10", 0, 10, 9, 30, 24, 6},
    {"fill.day.min15", 0, 15, 9, 30, 24, 4},
    {"fill.hours8.min6", 8, 6, 2, 30, 9, 10},
    {"fill.hours24.min0", 24, 0, 1, 30, 25, 6},
    {"fill.hours100.min5", 100, 5, 60, 35, 101, 12},
};

INT_PTR CALLBACK BareDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

int Rows(HWND dialog, int id) {
    return (int)SendMessageW(GetDlgItem(dialog, id), LB_GETCOUNT, 0, 0);
}

bool RunFillCase(const FillCase& c) {
    Reset();
    g_host.record.HMode = c.hourMode;
    g_host.record.MMode = c.minuteMode;
    g_globals.InitHour = c.initHour;
    g_globals.InitMinute = c.initMinute;
    SetActiveWindow(g_form);
    HWND owner = nullptr;
    HWND dialog = CreatePickerDialog(PICKER_MODULE_NAME, &owner, IDD_PICKER, TITLE, BareDialogProc);
    if (!dialog) return Fail("no dialog");
    Begin();
    int32_t filled = FillPicker(dialog);
    End();
    bool rows = Rows(dialog, IDC_HOUR_LIST) == c.hourItems && Rows(dialog, IDC_MIN_LIST) == c.minItems;
    DestroyWindow(dialog);
    DrainQueue();
    if (filled != 1 || !rows) return Fail("the lists were not filled as the modes give");
    return true;
}

// The parser on each typed text of its table, with the seconds it names.
struct ParseCase {
    const char* name;
    std::string text;
    int32_t seconds;
};

std::vector<ParseCase> ParseCases() {
    std::vector<ParseCase> cases = {
        {"", "9:05 PM", 75900},   {"", "9:05:00 PM", 75900}, {"", "12:30 AM", 1800},
        {"", "12:30 PM", 45000},  {"", "12:05 PM", 43500},   {"", "12:30", 45000},
        {"", "12 AM", 0},         {"", "12 PM", 43200},      {"", "12", 43200},
        {"", "0:30 PM", 45000},   {"", "5 pm", 61200},       {"", "7.30 am", 27000},
        {"", "9h05", 32700},      {"", "21,05", 75900},      {"", "13:45:20", 49520},
        {"", "1:2:3", 3723},      {"", "10:5", 36300},       {"", "007:08", 25680},
        {"", "23:59:59", 86399},  {"", "9:75", 36900},       {"", "12.30 a", 45000},
        {"", "12:30 p", 88200},   {"", "17:30 PM", 106200},  {"", "21:30", 77400},
        {"parse.empty", "", -1},
        {"parse.256_characters", "2:15" + std::string(252, 'x'), -1},
        {"parse.296_characters", "2:15 " + std::string(290, 'x') + "p", 8100},
    };
    return cases;
}

// "parse.9:05_PM": the text with its spaces as underscores.
std::string ParseName(const ParseCase& c) {
    if (c.name[0]) return c.name;
    std::string name = "parse." + c.text;
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
}

bool RunParseCase(const ParseCase& c) {
    Begin();
    int32_t seconds = ParseTimeText(c.text.c_str());
    End();
    if (seconds != c.seconds) return Fail("the parser's result");
    return true;
}

// FormatDuration: the host's block holds the text.
struct DurationCase {
    const char* name;
    int32_t seconds;
    const char* text;
};

const DurationCase DURATION_CASES[] = {
    {"duration.1:30", 5400, "1:30"},
    {"duration.998:59", 3596399, "998:59"},
    {"duration.-1:30", -5400, "-1:30"},
};

bool RunDuration(const DurationCase& c) {
    Reset();
    Begin();
    char* text = FormatDuration(c.seconds);
    End();
    if (!text || strcmp(text, c.text) != 0) return Fail("the duration text");
    return true;
}

// FormatTimeOfDay on 21:30: the module's part; GetTimeFormatW is the layer's.
struct DayCase {
    const char* name;
    int32_t format;
    const char* text;
};

const DayCase DAY_CASES[] = {
    {"time_of_day.format0", 0, "9:30"},
    {"time_of_day.format1", 1, "9:30 PM"},
    {"time_of_day.format2", 2, "21:30"},
    {"time_of_day.system", DEFAULT_TIME_FORMAT, "9:30:00 PM"},
};

bool RunTimeOfDay(const DayCase& c) {
    Reset();
    char out[TIME_TEXT_SIZE];
    Begin();
    FormatTimeOfDay(out, 77400, c.format, TIME_TEXT_UNITS);
    End();
    if (strcmp(out, c.text) != 0) return Fail("the time of day text");
    return true;
}

struct Operation {
    std::string name;
    bool (*run)(const void* data);
    const void* data;
};

std::vector<Operation> Operations() {
    static std::vector<ParseCase> parses = ParseCases();
    std::vector<Operation> ops;
    for (const FilterCase& c : FILTER_CASES)
        ops.push_back({c.name, [](const void* d) { return RunFilterCase(*(const FilterCase*)d); }, &c});
    for (const TriggerCase& c : TRIGGER_CASES)
        ops.push_back({c.name, [](const void* d) { return RunTriggerCase(*(const TriggerCase*)d); }, &c});
    ops.push_back({"road.tap_pick_write", [](const void*) { return RunRoad(); }, nullptr});
    for (const FillCase& c : FILL_CASES)
        ops.push_back({c.name, [](const void* d) { return RunFillCase(*(const FillCase*)d); }, &c});
    for (const ParseCase& c : parses)
        ops.push_back({ParseName(c), [](const void* d) { return RunParseCase(*(const ParseCase*)d); }, &c});
    for (const DurationCase& c : DURATION_CASES)
        ops.push_back({c.name, [](const void* d) { return RunDuration(*(const DurationCase*)d); }, &c});
    for (const DayCase& c : DAY_CASES)
        ops.push_back({c.name, [](const void* d) { return RunTimeOfDay(*(const DayCase*)d); }, &c});
    return ops;
}

}  // namespace


int main(int argc, char** argv) {
    std::vector<Operation> ops = Operations();
    if (argc == 2 && strcmp(argv[1], "--list") == 0) {
        for (const Operation& op : ops) printf("%s\n", op.name.c_str());
        return 0;
    }
    bool where = argc == 2 && strcmp(argv[1], "--where") == 0;
    bool trace = argc >= 2 && strcmp(argv[1], "--trace") == 0;
    int first = trace ? 2 : 1;  // the first operation name
    AutoResetWindows();
    AutoResetTimeAndLocale();
    if (!LoadModuleFile() || !MakeForm()) return 2;
    if (where || trace) {
        printf("module 0x%08lx 0x%08lx\n", (unsigned long)g_moduleStart, (unsigned long)g_moduleEnd);
        printf("mark 0x%08lx\n", (unsigned long)MarkAddress());
        if (where) return 0;
    }
    int failed = 0, ran = 0;
    for (const Operation& op : ops) {
        bool wanted = argc == first;
        for (int i = first; i < argc; i++) wanted = wanted || op.name == argv[i];
        if (!wanted) continue;
        g_name = op.name;
        ran++;
        // Named before it runs: the marks in the trace follow this order.
        if (trace) {
            printf("operation %s\n", op.name.c_str());
            fflush(stdout);
        }
        if (!op.run(op.data)) {
            fprintf(stderr, "perf_counts: %s did not take its path\n", op.name.c_str());
            failed++;
        }
    }
    if (ran == 0) {
        fprintf(stderr, "perf_counts: no such operation\n");
        return 2;
    }
    return failed ? 1 : 0;
}
