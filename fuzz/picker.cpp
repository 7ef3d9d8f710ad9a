// picker.cpp: the picker itself, opened the three ways it opens: script
// method 1 (hour and minute), method 2 (a time value) and the trigger of a
// bound field that takes the focus on a running form. Each input gives a
// form's bound edit field its text, and the picker control its modes,
// start row, title, time format and flags; then up to four pickers open,
// and a user taps rows, presses keys and taps anywhere before closing each
// with Enter, Esc, OK or Cancel. After each:
// the seconds chosen lie within the modes (or are -1), no picker is left
// open, the field changes only with AfterTextChange and only into a time of
// day of at most 62 bytes (31 units, two bytes each) or a duration text, and its text handed to
// the module is given back; at the end nothing may be left with the module.
#include <ctype.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "coredll_auto.h"
#include "fuzz_check.h"
#include "fuzz_host.h"

using sfxhost::Arg;
using sfxhost::MethodResult;

namespace {

bool IsDuration(const std::string& text) {
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 3 || text.size() != colon + 3) return false;
    for (size_t i = 0; i < text.size(); i++)
        if (i != colon && !isdigit((unsigned char)text[i])) return false;
    return true;
}

}  // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    fuzzhost::MaybeFixClock(input);
    fuzzhost::KeptForm& kept = fuzzhost::TheKeptForm(false);
    sfxhost::Host& host = kept.host;
    fuzzhost::LoadModule(host);
    const int form = kept.form;
    const uint32_t edit = kept.edit, picker = kept.picker;
    host.SetText(edit, fuzzhost::SomeText(input, 40));
    std::map<std::string, std::string> properties{{"EDITCTRL", "%F001.C012"}};
    if (input.ConsumeBool()) properties["HMODE"] = std::to_string(input.ConsumeIntegralInRange<int>(0, 101));
    if (input.ConsumeBool()) properties["MMODE"] = std::to_string(input.PickValueInArray({0, 5, 6, 10, 15, 7}));
    if (input.ConsumeBool()) properties["STARTPOS"] = std::to_string(input.ConsumeIntegralInRange<int>(0, 11));
    if (input.ConsumeBool()) properties["TIMEFORMAT"] = std::to_string(input.ConsumeIntegralInRange<int>(-1, 10));
    if (input.ConsumeBool()) properties["FORMTITLE"] = fuzzhost::SomeText(input, 40);
    for (const char* flag : {"ALLOWEDITS", "USECURRTIME"})
        if (input.ConsumeBool()) properties[flag] = std::to_string(input.ConsumeIntegralInRange<int>(0, 1));
    host.SetProperties(picker, properties);
    FUZZ_CHECK(host.OpenForm(form), "the form does not open");

    int runs = input.ConsumeIntegralInRange<int>(1, 4);
    for (int run = 0; run < runs && input.remaining_bytes() > 0; run++) {
        sfxhost::PickerRecordView before, after;
        FUZZ_CHECK(fuzzhost::ReadRecord(host, picker, &before), "the form's instance is gone");
        std::string text = host.ControlText(edit);
        size_t changes = host.TextChanges().size();
        int how = input.ConsumeIntegralInRange<int>(0, 3);
        if (how == 3) {
            // A new text in the field; it opens no picker.
            host.SetText(edit, fuzzhost::SomeText(input, 40));
            continue;
        }
        fuzzhost::ArmUser(input);
        if (how == 2) {
            // The field takes the focus: the trigger, from the field's text.
            host.SetFocusControl(0);
            host.SetFocusControl(edit);
            host.RunMessages(1000);
            FUZZ_CHECK(!fuzzhost::PickerOpen(), "the trigger left a picker open");
            std::string now = host.ControlText(edit);
            if (now != text) {
                FUZZ_CHECK(host.TextChanges().size() == changes + 1, "the field changed without AfterTextChange");
                if (before.HMode == 0)
                    FUZZ_CHECK(now.size() <= 62, "time of day \"%s\" is longer than 62 bytes", now.c_str());
                else
                    FUZZ_CHECK(IsDuration(now), "duration text \"%s\"", now.c_str());
            } else {
                FUZZ_CHECK(host.TextChanges().size() <= changes + 1, "AfterTextChange more than once");
            }
        } else {
            std::vector<Arg> args;
            if (how == 0) {
                args.push_back(Arg::Int(input.ConsumeIntegralInRange<int32_t>(-2, 102)));
                args.push_back(Arg::Int(input.ConsumeIntegralInRange<int32_t>(-2, 61)));
            } else {
                args.push_back(Arg::Int(fuzzhost::SomeInt(input)));
            }
            args.push_back(Arg::Str(fuzzhost::SomeText(input, 40)));
            size_t errors = host.Errors().size();
            MethodResult result = host.CallMethod(picker, how == 0 ? 1 : 2, args);
            FUZZ_CHECK(!fuzzhost::PickerOpen(), "method %d left a picker open", how + 1);
            FUZZ_CHECK(host.Errors().size() == errors, "method %d raised an error", how + 1);
            FUZZ_CHECK(result.Results == 1 && result.Result == MethodResult::INT, "method %d gave no seconds",
                       how + 1);
            fuzzhost::CheckPicked(result.Number, before.HMode, before.MMode);
            FUZZ_CHECK(host.ControlText(edit) == text && host.TextChanges().size() == changes,
                       "method %d changed the field", how + 1);
        }
        FUZZ_CHECK(fuzzhost::ReadRecord(host, picker, &after), "the picker dropped the instance");
        fuzzhost::CheckRecord(after);
        FUZZ_CHECK(after.LastFocus == 0 || after.LastFocus == host.FocusValue(edit),
                   "LastFocus 0x%08X is no focus value", after.LastFocus);
    }
    while (true) {  // what the runs left on the queue goes with the windows
        MSG left;
        if (!PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) break;
    }
    host.CloseForm(form);
    if (host.InstanceData(picker)) host.DestroyInstance(picker);
    fuzzhost::Finish(host);
    return 0;
}
