// bench_picker_wine: the picker dialog on the real Windows API (under Wine),
// against the system's own date and time picker control in time format.
//
// One iteration of the picker creates dialog 101 from the module file's
// resource over an owner window (WM_INITDIALOG runs FillPicker inside the
// creation), destroys it and empties the queue; the bare line does the same
// with a dialog procedure that fills nothing. One iteration of the system's
// control creates a DATETIMEPICK_CLASS child with DTS_TIMEFORMAT in the
// owner and destroys it. A plain QueryPerformanceCounter loop: warm-up, then
// several batches, the fastest batch kept. All lines come from one run.
//
// The module's code is linked in (hourdial_core) over a minimal fake
// services table; the module file is loaded only for its dialog template.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "instance/instance.h"
#include "fake_services.h"
#include "linkage/host_services.h"
#include "linkage/linkage.h"
#include "picker/picker.h"

namespace {

const int WARM_UP = 10;
const int BATCHES = 5;
const int PER_BATCH = 60;

HostServices g_table;
PickerInstance& g_record = fakehost::TheState().record;  // the shared fake hands it out
ExtensionGlobals g_globals;
HWND g_owner;
HINSTANCE g_self;

INT_PTR CALLBACK BareDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

void Drain() {
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Modes(int32_t hourMode, int32_t minuteMode) {
    memset(&g_record, 0, sizeof g_record);
    g_record.TimeFormat = DEFAULT_TIME_FORMAT;
    g_record.Enabled = 1;
    g_record.StartPos = 4;
    g_record.HMode = hourMode;
    g_record.MMode = minuteMode;
    g_globals.DefaultTimeFormat = DEFAULT_TIME_FORMAT;
    g_globals.InitHour = hourMode ? 60 : 21;
    g_globals.InitMinute = 35;
}

typedef bool (*Step)(void);

DLGPROC g_procedure = PickerDialogProc;

bool PickerStep(void) {
    HWND owner = NULL;
    HWND dialog = CreatePickerDialog(PICKER_MODULE_NAME, &owner, IDD_PICKER, "Picker", g_procedure);
    if (!dialog) return false;
    DestroyWindow(dialog);
    Drain();
    return true;
}

bool SystemPickerStep(void) {
    HWND control = CreateWindowExW(0, DATETIMEPICK_CLASSW, NULL,
                                   WS_CHILD | WS_VISIBLE | DTS_TIMEFORMAT, 4, 4, 120, 24, g_owner,
                                   (HMENU)(INT_PTR)100, g_self, NULL);
    if (!control) return false;
    DestroyWindow(control);
    Drain();
    return true;
}

// Nanoseconds per iteration of the fastest batch; negative when a step failed.
double Measure(Step step) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    for (int i = 0; i < WARM_UP; i++)
        if (!step()) return -1;
    double best = 0;
    for (int batch = 0; batch < BATCHES; batch++) {
        SetActiveWindow(g_owner);
        QueryPerformanceCounter(&start);
        for (int i = 0; i < PER_BATCH; i++)
            if (!step()) return -1;
        QueryPerformanceCounter(&end);
        double ns = (double)(end.QuadPart - start.QuadPart) * 1e9 / (double)frequency.QuadPart /
                    PER_BATCH;
        if (batch == 0 || ns < best) best = ns;
    }
    return best;
}

// The module file beside this program, so that GetModuleHandleW finds it.
bool LoadModuleFile(void) {
    WCHAR path[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    WCHAR* slash = wcsrchr(path, L'\\');
    WCHAR* name = slash ? slash + 1 : path;
    const WCHAR file[] = L"ztk_hourdial.sfx";
    if ((size_t)(name - path) + sizeof file / sizeof file[0] > MAX_PATH) return false;
    memcpy(name, file, sizeof file);
    return LoadLibraryW(path) != NULL;
}

}  // namespace


int main(void) {
    g_self = GetModuleHandleW(NULL);
    if (!LoadModuleFile()) {
        fprintf(stderr, "bench_picker_wine: cannot load ztk_hourdial.sfx (error %lu)\n",
                GetLastError());
        return 1;
    }
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_DATE_CLASSES};
    if (!InitCommonControlsEx(&controls)) {
        fprintf(stderr, "bench_picker_wine: InitCommonControlsEx failed\n");
        return 1;
    }

    fakehost::Reset();
    memset(&g_table, 0, sizeof g_table);
    g_table.GetInstanceData = fakehost::GetInstanceData;
    fakehost::Install(&g_ExtLinkage, &g_table);
    g_ExtLinkage.Entry[ENTRY_GLOBALS] = (uintptr_t)&g_globals;

    WNDCLASSW wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = g_self;
    wc.lpszClassName = L"BenchOwner";
    if (!RegisterClassW(&wc)) return 1;
    g_owner = CreateWindowExW(0, L"BenchOwner", L"Form", WS_POPUP | WS_VISIBLE, 0, 0, 240, 268,
                              NULL, NULL, g_self, NULL);
    if (!g_owner) return 1;
    SetActiveWindow(g_owner);
    Drain();

    struct Line {
        const char* name;
        int32_t hourMode, minuteMode;
        DLGPROC procedure;  // null: the system's control
        double ns;
    } lines[] = {
        {"system_time_picker", 0, 0, NULL, 0},
        {"bare_template", 0, 0, BareDialogProc, 0},
        {"picker_time_of_day", 0, 0, PickerDialogProc, 0},
        {"picker_hours100_min5", 100, 5, PickerDialogProc, 0},
    };
    const int count = sizeof lines / sizeof lines[0];
    for (int i = 0; i < count; i++) {
        Modes(lines[i].hourMode, lines[i].minuteMode);
        g_procedure = lines[i].procedure;
        lines[i].ns = Measure(lines[i].procedure ? PickerStep : SystemPickerStep);
        if (lines[i].ns < 0) {
            fprintf(stderr, "bench_picker_wine: %s: no window created\n", lines[i].name);
            return 1;
        }
    }

    double system = lines[0].ns;
    printf("%-22s %12s %s\n", "case", "ns", "ratio (case / system_time_picker)");
    for (int i = 0; i < count; i++)
        printf("%-22s %12.0f %.2f\n", lines[i].name, lines[i].ns, lines[i].ns / system);
    DestroyWindow(g_owner);
    return 0;
}
