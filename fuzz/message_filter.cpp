// message_filter.cpp: the message filter and the edit-field trigger with
// arbitrary message sequences, focus states and instance settings, through
// the host. Each input gives a form with two edit fields and a picker
// control their texts and the picker's settings, and runs it as a running
// form (real windows, focus and hit tests), without windows, or with no
// instance at all. Then it runs a sequence of steps: focus moves, pointer messages
// queued, messages of any number and parameters handed to the filter, taps
// and keys through the host's message loop, setter methods and new field
// texts. The layer refuses every dialog template here, so a trigger that
// gets as far as the picker finds it cancelled (fuzz_picker runs the picker
// itself and what is written back). After every step:
// the handled flag is 0 exactly when an instance is current and untouched
// otherwise, the record meets its guard conditions, LastFocus is 0 or a
// focus value the host gave out, no picker is left open, and no field text
// changes; at the end nothing may be left with the module.
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "coredll_auto.h"
#include "fuzz_check.h"
#include "fuzz_host.h"

using sfxhost::Arg;

namespace {

std::string Ref(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return "%F001.C012";
    case 1: return "%F001.C013";
    case 2: return "%F001.C003";
    default: return fuzzhost::SomeText(input, 12);
    }
}

UINT SomeMessage(FuzzedDataProvider& input) {
    static const UINT KNOWN[] = {WM_KEYDOWN, WM_COMMAND, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE,
                                 WM_CHAR, WM_KEYUP, WM_SETFOCUS, WM_KILLFOCUS, WM_PAINT};
    if (input.ConsumeIntegralInRange<int>(0, 5) == 0) return input.ConsumeIntegral<UINT>();
    return KNOWN[input.ConsumeIntegralInRange<size_t>(0, sizeof KNOWN / sizeof KNOWN[0] - 1)];
}

WPARAM SomeWParam(FuzzedDataProvider& input, UINT message) {
    static const WORD KEYS[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN, VK_TAB};
    int how = input.ConsumeIntegralInRange<int>(0, 3);
    if (how == 0) return (WPARAM)input.ConsumeIntegral<uint64_t>();
    if (message == WM_COMMAND) {
        WORD code = how == 1 ? EN_SETFOCUS : input.ConsumeIntegral<WORD>();
        return MAKEWPARAM(input.ConsumeIntegral<WORD>(), code);
    }
    if (message == WM_KEYDOWN) {
        WORD key = KEYS[input.ConsumeIntegralInRange<size_t>(0, sizeof KEYS / sizeof KEYS[0] - 1)];
        return (WPARAM)key | ((WPARAM)input.ConsumeIntegral<WORD>() << 16);
    }
    return (WPARAM)input.ConsumeIntegral<uint32_t>();
}

}  // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    fuzzhost::MaybeFixClock(input);
    fuzzhost::KeptForm& kept = fuzzhost::TheKeptForm(true);
    sfxhost::Host& host = kept.host;
    fuzzhost::LoadModule(host);
    fuzzhost::RefuseDialogs();
    const int form = kept.form;
    const uint32_t edit = kept.edit, other = kept.other, picker = kept.picker;
    host.SetText(edit, fuzzhost::SomeText(input, 60));
    host.SetText(other, fuzzhost::SomeText(input, 20));
    std::map<std::string, std::string> properties;
    if (input.ConsumeIntegralInRange<int>(0, 4) != 0) properties["EDITCTRL"] = Ref(input);
    for (const char* flag : {"ALLOWEDITS", "EMPTYONLY", "ENABLED", "USECURRTIME"})
        if (input.ConsumeBool()) properties[flag] = std::to_string(input.ConsumeIntegralInRange<int>(-1, 2));
    if (input.ConsumeBool()) properties["HMODE"] = std::to_string(input.ConsumeIntegralInRange<int>(0, 101));
    if (input.ConsumeBool()) properties["MMODE"] = std::to_string(input.PickValueInArray({0, 5, 6, 10, 15, 7}));
    if (input.ConsumeBool()) properties["TIMEFORMAT"] = std::to_string(input.ConsumeIntegralInRange<int>(-1, 10));
    if (input.ConsumeBool()) properties["STARTPOS"] = std::to_string(input.ConsumeIntegralInRange<int>(0, 11));
    if (input.ConsumeBool()) properties["FORMTITLE"] = fuzzhost::SomeText(input, 40);
    host.SetProperties(picker, properties);
    const uint32_t controls[] = {edit, other, picker, 0};
    int start = input.ConsumeIntegralInRange<int>(0, 2);
    if (start == 0) FUZZ_CHECK(host.OpenForm(form), "the form does not open");
    if (start == 1) host.CreateInstance(picker);
    bool running = start == 0;

    // Without a dialog no picker returns a time, so the module writes no
    // field: the texts stay what the host gave, checked whenever it gives new
    // ones and at the end.
    std::string texts[2] = {host.ControlText(edit), host.ControlText(other)};
    auto checkTexts = [&] {
        FUZZ_CHECK(host.TextChanges().empty(), "AfterTextChange without a picked time");
        FUZZ_CHECK(host.ControlText(edit) == texts[0] && host.ControlText(other) == texts[1],
                   "a field changed without a picked time");
    };
    int steps = input.ConsumeIntegralInRange<int>(1, 24);
    for (int step = 0; step < steps && input.remaining_bytes() > 0; step++) {
        int what = input.ConsumeIntegralInRange<int>(0, 5);
        switch (what) {
        case 0: {  // the focus moves
            uint32_t to = controls[input.ConsumeIntegralInRange<int>(0, 3)];
            if (to == picker) to = 0;
            host.SetFocusControl(to);
            break;
        }
        case 1: {  // a pointer message waits on the queue
            UINT message = input.PickValueInArray({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
            HWND window = running && input.ConsumeBool() ? host.FormWindow(form) : nullptr;
            PostMessageW(window, message, 0, (LPARAM)input.ConsumeIntegral<uint32_t>());
            break;
        }
        case 2: {  // one message straight to the filter
            uint32_t current = input.ConsumeIntegralInRange<int>(0, 4) == 0 ? 0 : picker;
            MSG message;
            memset(&message, 0, sizeof message);
            message.message = SomeMessage(input);
            message.wParam = SomeWParam(input, message.message);
            message.lParam = (LPARAM)input.ConsumeIntegral<uint32_t>();
            bool instance = current && host.InstanceData(current);
            uint8_t handled = host.Filter(current, message);
            FUZZ_CHECK(handled == (instance ? 0 : sfxhost::HANDLED_INITIAL),
                       "handled flag %u for message 0x%X with%s an instance", handled,
                       message.message, instance ? "" : "out");
            break;
        }
        case 3: {  // a setter changes the instance
            int32_t method = input.PickValueInArray({10, 11, 12, 13, 14, 15, 20, 21});
            std::vector<Arg> args;
            if (method == 15) args.push_back(Arg::Str(fuzzhost::SomeText(input, 40)));
            else args.push_back(Arg::Int(fuzzhost::SomeInt(input)));
            host.CallMethod(picker, method, args);
            break;
        }
        case 4: {  // the user taps or presses a key on the running form
            if (!running) break;
            int how = input.ConsumeIntegralInRange<int>(0, 3);
            if (how == 0) AutoTapWindow(host.ControlWindow(edit));
            else if (how == 1) AutoTapWindow(host.ControlWindow(other));
            else if (how == 2) AutoTap(input.ConsumeIntegralInRange<int>(0, 239), input.ConsumeIntegralInRange<int>(0, 319));
            else AutoKey(input.PickValueInArray({VK_UP, VK_DOWN, VK_TAB, VK_LEFT}));
            host.RunMessages(1000);
            break;
        }
        default: {  // the field holds another text
            checkTexts();
            int f = input.ConsumeBool() ? 0 : 1;
            host.SetText(f == 0 ? edit : other, fuzzhost::SomeText(input, 60));
            texts[f] = host.ControlText(f == 0 ? edit : other);
            break;
        }
        }

        sfxhost::PickerRecordView record;
        bool has = fuzzhost::ReadRecord(host, picker, &record);
        if (has) {
            fuzzhost::CheckRecord(record);
            FUZZ_CHECK(record.LastFocus == 0 || record.LastFocus == host.FocusValue(edit) ||
                           record.LastFocus == host.FocusValue(other),
                       "LastFocus 0x%08X is no focus value", record.LastFocus);
        }
    }
    checkTexts();
    while (true) {  // what the steps left on the queue goes with the windows
        MSG left;
        if (!PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) break;
    }
    if (running) host.CloseForm(form);
    if (host.InstanceData(picker)) host.DestroyInstance(picker);
    fuzzhost::Finish(host);
    return 0;
}
