// bench_picker: opening and filling the picker dialog in the Linux layer.
// One iteration creates dialog 101 from the module's resource over an owner
// window (WM_INITDIALOG runs FillPicker inside the creation) and destroys it
// again; the baseline creates and destroys the same template with a dialog
// procedure that fills nothing. The ratio says what the filling costs on top
// of the dialog itself.
//
// The module's code is linked in (hourdial_core); the module file is opened
// only so that GetModuleHandleW("ztk_hourdial.sfx") finds the template. The
// services table is a minimal fake handing out one record.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "coredll_auto.h"
#include "fake_services.h"
#include "ratio_reporter.h"
#include "instance/instance.h"
#include "linkage/host_services.h"
#include "linkage/linkage.h"
#include "picker/picker.h"

namespace {

HostServices g_table{};
PickerInstance& g_record = fakehost::TheState().record;  // the shared fake hands it out
ExtensionGlobals g_globals{};
HWND g_owner = nullptr;

INT_PTR CALLBACK BareDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The module file beside this program.
bool OpenModule(const char* program) {
    std::string path = program;
    size_t slash = path.rfind('/');
    path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" +
           PICKER_MODULE_NAME;
    if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return true;
    fprintf(stderr, "bench_picker: %s\n", dlerror());
    return false;
}

bool Setup() {
    fakehost::Reset();
    g_table.GetInstanceData = &fakehost::GetInstanceData;
    fakehost::Install(&g_ExtLinkage, &g_table);
    g_ExtLinkage.Entry[ENTRY_GLOBALS] = (uintptr_t)&g_globals;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"BenchOwner";
    if (!RegisterClassW(&wc)) return false;
    g_owner = CreateWindowExW(0, u"BenchOwner", u"Form", WS_POPUP | WS_VISIBLE, 0, 0, 240, 268,
                              nullptr, nullptr, nullptr, nullptr);
    return g_owner != nullptr;
}

void Modes(int32_t hourMode, int32_t minuteMode) {
    g_record = PickerInstance{};
    g_record.TimeFormat = DEFAULT_TIME_FORMAT;
    g_record.Enabled = 1;
    g_record.StartPos = 4;
    g_record.HMode = hourMode;
    g_record.MMode = minuteMode;
    g_globals = ExtensionGlobals{DEFAULT_TIME_FORMAT, hourMode ? 60 : 21, 35};
}

void OpenAndDestroy(benchmark::State& state, DLGPROC procedure) {
    SetActiveWindow(g_owner);
    for (auto _ : state) {
        HWND owner = nullptr;
        HWND dialog = CreatePickerDialog(PICKER_MODULE_NAME, &owner, IDD_PICKER, "Picker",
                                         procedure);
        if (!dialog) {
            state.SkipWithError("no dialog");
            break;
        }
        DestroyWindow(dialog);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
}

void Bare_TimeOfDay(benchmark::State& state) {
    Modes(0, 0);
    OpenAndDestroy(state, BareDialogProc);
}

void Picker_TimeOfDay(benchmark::State& state) {
    Modes(0, 0);
    OpenAndDestroy(state, PickerDialogProc);
}

void Bare_Hours100Min5(benchmark::State& state) {
    Modes(100, 5);
    OpenAndDestroy(state, BareDialogProc);
}

void Picker_Hours100Min5(benchmark::State& state) {
    Modes(100, 5);
    OpenAndDestroy(state, PickerDialogProc);
}

BENCHMARK(Bare_TimeOfDay);
BENCHMARK(Picker_TimeOfDay);
BENCHMARK(Bare_Hours100Min5);
BENCHMARK(Picker_Hours100Min5);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    AutoResetTimeAndLocale();
    AutoResetWindows();
    if (!OpenModule(argv[0]) || !Setup()) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const char* pairs[][2] = {
        {"Picker_TimeOfDay", "Bare_TimeOfDay"},
        {"Picker_Hours100Min5", "Bare_Hours100Min5"},
    };
    printf("\n%-22s %-20s %10s %10s %s\n", "filled", "bare template", "filled ns", "bare ns",
           "ratio (filled / bare)");
    for (auto& pair : pairs) {
        auto a = reporter.nanosPerIteration.find(pair[0]);
        auto b = reporter.nanosPerIteration.find(pair[1]);
        if (a == reporter.nanosPerIteration.end() || b == reporter.nanosPerIteration.end() ||
            b->second <= 0) {
            continue;
        }
        printf("%-22s %-20s %10.0f %10.0f %.2f\n", pair[0], pair[1], a->second, b->second,
               a->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}
