// bench_filter: the message filter and the early exits of the edit-field
// trigger, against a baseline that does only what the filter cannot avoid
// for a message it does not act on: fetch the table from linkage entry 1,
// ask GetInstanceData for the current record and write the handled flag.
//
// The services table here is the shared fake with only the four services the
// filter calls, each a plain read of the fake's state, so that what is timed
// is the module's code and not the host's bookkeeping (the host stand-in
// records and checks every call, which would dominate). The filter and the baseline are both called
// through a function pointer, as the host calls the handler in entry 13.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "binding/binding.h"
#include "coredll_auto.h"
#include "fake_services.h"
#include "ratio_reporter.h"
#include "instance/instance.h"
#include "linkage/host_services.h"
#include "linkage/linkage.h"

namespace {

typedef void (*FilterFn)(const MSG* message, uint8_t* handled);

using fakehost::EDIT_CONTROL;
using fakehost::EDIT_FOCUS;
using fakehost::Message;
using fakehost::OTHER_FOCUS;

fakehost::State& g_host = fakehost::TheState();  // the shared fake's state
HostServices g_table{};

// The least a filter can do for a message it ignores.
__attribute__((noinline)) void BaselineFilter(const MSG* message, uint8_t* handled) {
    (void)message;
    const HostServices* host = (const HostServices*)g_ExtLinkage.Entry[ENTRY_SERVICES];
    if (!host->GetInstanceData(&g_ExtLinkage)) return;
    *handled = 0;
}

// The floors: only the host calls that a path of the filter must make, in
// the same order, and the writes it must make. The filter's time over its
// floor is what its own code costs on that path.
inline const HostServices* Table() {
    return (const HostServices*)g_ExtLinkage.Entry[ENTRY_SERVICES];
}

inline PickerInstance* Record() {
    return (PickerInstance*)Table()->GetInstanceData(&g_ExtLinkage);
}

// VK_UP, VK_DOWN: the record, the record again for the write.
__attribute__((noinline)) void FloorArrow(const MSG*, uint8_t* handled) {
    if (!Record()) return;
    Record()->LastFocus = 0;
    *handled = 0;
}

// EN_SETFOCUS, nothing bound: the record, EditCtrl, LastFocus.
__attribute__((noinline)) void FloorNotBound(const MSG*, uint8_t* handled) {
    if (!Record()) return;
    uint32_t control = Record()->EditCtrl;
    benchmark::DoNotOptimize(control);
    Record()->LastFocus = 0;
    *handled = 0;
}

// EN_SETFOCUS, another control focused: the record, EditCtrl, the focus, the
// bound control's key, LastFocus.
__attribute__((noinline)) void FloorOtherFocused(const MSG*, uint8_t* handled) {
    if (!Record()) return;
    uint32_t control = Record()->EditCtrl;
    uint32_t focus = Table()->GetFocusControl();
    benchmark::DoNotOptimize(Table()->ControlKey(control, -1));
    Record()->LastFocus = focus;
    *handled = 0;
}

// EN_SETFOCUS, LastFocus under AllowEdits: as above, and AllowEdits and
// LastFocus read, each through the record.
__attribute__((noinline)) void FloorLastFocus(const MSG*, uint8_t* handled) {
    if (!Record()) return;
    uint32_t control = Record()->EditCtrl;
    uint32_t focus = Table()->GetFocusControl();
    benchmark::DoNotOptimize(Table()->ControlKey(control, -1));
    benchmark::DoNotOptimize(Record()->AllowEdits);
    benchmark::DoNotOptimize(Record()->LastFocus);
    Record()->LastFocus = focus;
    *handled = 0;
}

// Every filter is called through one of these, so none is inlined into the loop.
FilterFn volatile g_baseline = &BaselineFilter;
FilterFn volatile g_filter = &OnMessageFilter;
FilterFn volatile g_floorArrow = &FloorArrow;
FilterFn volatile g_floorNotBound = &FloorNotBound;
FilterFn volatile g_floorOtherFocused = &FloorOtherFocused;
FilterFn volatile g_floorLastFocus = &FloorLastFocus;

void Install(uint32_t editCtrl, uint8_t allowEdits, uint32_t lastFocus, uint32_t focus) {
    // Only the four services the filter's paths call, each a plain read.
    g_table = HostServices{};
    g_table.GetInstanceData = &fakehost::GetInstanceData;
    g_table.GetFocusControl = &fakehost::GetFocusControl;
    g_table.ControlKey = &fakehost::ControlKey;
    g_table.HitTestControl = &fakehost::HitTestControl;
    fakehost::Install(&g_ExtLinkage, &g_table);
    g_host.record = PickerInstance{};
    g_host.record.EditCtrl = editCtrl;
    g_host.record.AllowEdits = allowEdits;
    g_host.record.Enabled = 1;
    g_host.record.LastFocus = lastFocus;
    g_host.current = &g_host.record;
    g_host.focus = focus;
    g_host.hitInside = 1;
}

void Run(benchmark::State& state, FilterFn volatile& filter, const MSG& message) {
    uint8_t handled = 1;
    for (auto _ : state) {
        filter(&message, &handled);
        benchmark::DoNotOptimize(handled);
        benchmark::ClobberMemory();
    }
}


// A message the filter does not act on.
void Baseline_Paint(benchmark::State& state) {
    Install(EDIT_CONTROL, 0, 0, 0);
    Run(state, g_baseline, Message(WM_PAINT, 0));
}

void Filter_Paint(benchmark::State& state) {
    Install(EDIT_CONTROL, 0, 0, 0);
    Run(state, g_filter, Message(WM_PAINT, 0));
}

// No current instance: one host call, the flag left alone.
void Filter_NoInstance(benchmark::State& state) {
    Install(EDIT_CONTROL, 0, 0, 0);
    g_host.current = nullptr;
    Run(state, g_filter, Message(WM_PAINT, 0));
}

// Arrow keys: LastFocus cleared (the record asked for again before the write).
void Filter_KeyUp(benchmark::State& state) {
    Install(EDIT_CONTROL, 0, EDIT_FOCUS, 0);
    Run(state, g_filter, Message(WM_KEYDOWN, VK_UP));
}

void Filter_KeyDown(benchmark::State& state) {
    Install(EDIT_CONTROL, 0, EDIT_FOCUS, 0);
    Run(state, g_filter, Message(WM_KEYDOWN, VK_DOWN));
}

// A key the filter does not act on.
void Filter_KeyLeft(benchmark::State& state) {
    Install(EDIT_CONTROL, 0, EDIT_FOCUS, 0);
    Run(state, g_filter, Message(WM_KEYDOWN, VK_LEFT));
}

// A tap inside the bound control, nothing pending in the queue: PeekMessageW
// of the layer, then HitTestControl.
void Filter_TapInside(benchmark::State& state) {
    Install(EDIT_CONTROL, 0, EDIT_FOCUS, 0);
    Run(state, g_filter, Message(WM_LBUTTONDOWN, 0));
}

// EN_SETFOCUS paths of the trigger that end before the picker.
void Trigger_NotBound(benchmark::State& state) {
    Install(0, 0, 0, EDIT_FOCUS);
    Run(state, g_filter, Message(WM_COMMAND, MAKEWPARAM(12, EN_SETFOCUS)));
}

void Trigger_OtherFocused(benchmark::State& state) {
    Install(EDIT_CONTROL, 0, 0, OTHER_FOCUS);
    Run(state, g_filter, Message(WM_COMMAND, MAKEWPARAM(13, EN_SETFOCUS)));
}

void Trigger_LastFocusAllowEdits(benchmark::State& state) {
    Install(EDIT_CONTROL, 1, EDIT_FOCUS, EDIT_FOCUS);
    Run(state, g_filter, Message(WM_COMMAND, MAKEWPARAM(12, EN_SETFOCUS)));
}

// Another notification of an edit control: not the trigger.
void Filter_EnChange(benchmark::State& state) {
    Install(EDIT_CONTROL, 0, 0, EDIT_FOCUS);
    Run(state, g_filter, Message(WM_COMMAND, MAKEWPARAM(12, EN_CHANGE)));
}

void Floor_KeyUp(benchmark::State& state) {
    Install(EDIT_CONTROL, 0, EDIT_FOCUS, 0);
    Run(state, g_floorArrow, Message(WM_KEYDOWN, VK_UP));
}

void Floor_NotBound(benchmark::State& state) {
    Install(0, 0, 0, EDIT_FOCUS);
    Run(state, g_floorNotBound, Message(WM_COMMAND, MAKEWPARAM(12, EN_SETFOCUS)));
}

void Floor_OtherFocused(benchmark::State& state) {
    Install(EDIT_CONTROL, 0, 0, OTHER_FOCUS);
    Run(state, g_floorOtherFocused, Message(WM_COMMAND, MAKEWPARAM(13, EN_SETFOCUS)));
}

void Floor_LastFocusAllowEdits(benchmark::State& state) {
    Install(EDIT_CONTROL, 1, EDIT_FOCUS, EDIT_FOCUS);
    Run(state, g_floorLastFocus, Message(WM_COMMAND, MAKEWPARAM(12, EN_SETFOCUS)));
}

BENCHMARK(Baseline_Paint);
BENCHMARK(Floor_KeyUp);
BENCHMARK(Floor_NotBound);
BENCHMARK(Floor_OtherFocused);
BENCHMARK(Floor_LastFocusAllowEdits);
BENCHMARK(Filter_Paint);
BENCHMARK(Filter_NoInstance);
BENCHMARK(Filter_KeyLeft);
BENCHMARK(Filter_KeyUp);
BENCHMARK(Filter_KeyDown);
BENCHMARK(Filter_TapInside);
BENCHMARK(Filter_EnChange);
BENCHMARK(Trigger_NotBound);
BENCHMARK(Trigger_OtherFocused);
BENCHMARK(Trigger_LastFocusAllowEdits);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    AutoResetTimeAndLocale();
    AutoResetWindows();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Each case against the one-call baseline, and where it makes more host
    // calls, against the floor of those calls alone.
    struct Case {
        const char* name;
        const char* floor;  // null: the baseline is its floor
        int hostCalls;      // host services the path calls
    } const cases[] = {
        {"Filter_Paint", nullptr, 1},
        {"Filter_NoInstance", nullptr, 1},
        {"Filter_KeyLeft", nullptr, 1},
        {"Filter_KeyUp", "Floor_KeyUp", 2},
        {"Filter_KeyDown", "Floor_KeyUp", 2},
        {"Filter_TapInside", nullptr, 3},
        {"Filter_EnChange", nullptr, 1},
        {"Trigger_NotBound", "Floor_NotBound", 3},
        {"Trigger_OtherFocused", "Floor_OtherFocused", 5},
        {"Trigger_LastFocusAllowEdits", "Floor_LastFocusAllowEdits", 7},
    };
    auto& ns = reporter.nanosPerIteration;
    auto base = ns.find("Baseline_Paint");
    if (base != ns.end() && base->second > 0) {
        printf("\n%-28s %5s %8s %10s %10s\n", "case", "calls", "ns", "/baseline", "/floor");
        printf("%-28s %5d %8.2f %10.2f %10.2f\n", "Baseline_Paint", 1, base->second, 1.0, 1.0);
        for (const Case& c : cases) {
            auto it = ns.find(c.name);
            if (it == ns.end()) continue;  // filtered out
            auto floor = c.floor ? ns.find(c.floor) : base;
            double overFloor = floor != ns.end() && floor->second > 0 ? it->second / floor->second : 0;
            printf("%-28s %5d %8.2f %10.2f %10.2f\n", c.name, c.hostCalls, it->second,
                   it->second / base->second, overFloor);
        }
    }
    benchmark::Shutdown();
    return 0;
}
