// method_call.cpp: the method dispatcher with arbitrary method numbers and
// arguments, through the host. Each input makes a form with a picker control
// (its instance created on a running form, without windows, or not at all)
// and runs a sequence of script calls: numbers near the table and anywhere
// in the 32-bit range, integer arguments of any value, strings of any length
// and content. Methods 1 and 2 find no dialog to open (the layer refuses
// every template here; fuzz_picker runs the picker itself) and give -1.
// After each call the results, the fetched
// arguments, the record's guard conditions and the settings each method
// changes are checked; at the end nothing may be left with the module.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "coredll_auto.h"
#include "fuzz_check.h"
#include "fuzz_host.h"

using sfxhost::Arg;
using sfxhost::MethodResult;

namespace {

// The arguments each method fetches, in order: i an integer, s a string.
const char* Shape(int32_t method) {
    const sfxhost::MethodShape* shape = sfxhost::FindMethod(method);
    return shape ? shape->Shape : "";
}

bool HasMethod(int32_t m) { return sfxhost::FindMethod(m) != nullptr; }
bool NeedsInstance(int32_t m) {
    return m == 1 || m == 2 || (m >= 10 && m <= 15) || m == 17 || m == 20 || m == 21;
}

// The duration text of a count of seconds: hours, ':', two-digit minutes,
// wrapping at 999 hours; a negative count of a minute or more is written
// with '-' and its magnitude, at most 99:59.
std::string Duration(int32_t seconds) {
    int32_t r = seconds % 3596400;
    std::string sign;
    if (r <= -60) {
        sign = "-";
        r = -r;
        if (r / 3600 >= 100) r = 100 * 3600 - 60;
    } else if (r < 0) {
        r = 0;
    }
    char text[16];
    snprintf(text, sizeof text, "%s%d:%02d", sign.c_str(), r / 3600, (r / 60) % 60);
    return text;
}

int32_t SomeMethod(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: case 1: return input.ConsumeIntegralInRange<int32_t>(-2, 27);
    case 2: return fuzzhost::SomeInt(input);
    default: return input.ConsumeIntegral<int32_t>();
    }
}

}  // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    sfxhost::Host host;
    fuzzhost::LoadModule(host);
    fuzzhost::RefuseDialogs();
    int form = host.AddForm("Form");
    host.AddEdit(form, 12, fuzzhost::SomeText(input, 40), sfxhost::Rect{10, 20, 110, 40});
    std::map<std::string, std::string> properties;
    if (input.ConsumeBool()) properties["HMODE"] = std::to_string(input.ConsumeIntegralInRange<int>(0, 100));
    if (input.ConsumeBool()) properties["MMODE"] = std::to_string(input.PickValueInArray({0, 5, 6, 10, 15}));
    if (input.ConsumeBool()) properties["STARTPOS"] = std::to_string(input.ConsumeIntegralInRange<int>(0, 11));
    if (input.ConsumeBool()) properties["FORMTITLE"] = fuzzhost::SomeText(input, 40);
    uint32_t picker = host.AddExtension(form, 3, properties);
    int start = input.ConsumeIntegralInRange<int>(0, 2);
    switch (start) {
    case 0: FUZZ_CHECK(host.OpenForm(form), "the form does not open"); break;
    case 1: host.CreateInstance(picker); break;
    default: break;  // no instance: the methods that need one do nothing
    }

    int calls = input.ConsumeIntegralInRange<int>(1, 12);
    for (int call = 0; call < calls && input.remaining_bytes() > 0; call++) {
        int32_t method = SomeMethod(input);
        std::vector<Arg> args;
        for (const char* s = Shape(method); *s; s++)
            args.push_back(*s == 'i' ? Arg::Int(fuzzhost::SomeInt(input))
                                     : Arg::Str(fuzzhost::SomeText(input, 600)));
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0) args.push_back(Arg::Int(fuzzhost::SomeInt(input)));

        sfxhost::PickerRecordView before, after;
        bool had = fuzzhost::ReadRecord(host, picker, &before);
        size_t errors = host.Errors().size(), messages = host.Messages().size();
        MethodResult result = host.CallMethod(picker, method, args);
        bool has = fuzzhost::ReadRecord(host, picker, &after);
        FUZZ_CHECK(had == has, "method %d made or dropped the record", method);
        FUZZ_CHECK(!fuzzhost::PickerOpen(), "method %d left a picker open", method);
        FUZZ_CHECK(result.Results <= 1, "method %d handed back %d results", method, result.Results);
        if (has) fuzzhost::CheckRecord(after);

        if (method < 0 || !HasMethod(method)) {
            FUZZ_CHECK(result.Fetched == 0 && result.Result == MethodResult::NONE,
                       "method %d fetched %d and handed back a result", method, result.Fetched);
            size_t raised = method < 0 ? 0 : 1;
            FUZZ_CHECK(host.Errors().size() == errors + raised, "method %d raised %zu errors", method,
                       host.Errors().size() - errors);
            if (raised)
                FUZZ_CHECK(host.Errors().back().Number == method &&
                               host.Errors().back().Text == "Internal error: Unknown method called - ",
                           "method %d raised \"%s\" %d", method, host.Errors().back().Text.c_str(),
                           host.Errors().back().Number);
            continue;
        }
        FUZZ_CHECK(host.Errors().size() == errors, "method %d raised an error", method);
        if (NeedsInstance(method) && !had) {
            FUZZ_CHECK(result.Fetched == 0 && result.Result == MethodResult::NONE,
                       "method %d without an instance fetched %d", method, result.Fetched);
            continue;
        }
        int32_t a = args.size() > 0 ? args[0].Number : 0;
        int32_t b = args.size() > 1 ? args[1].Number : 0;
        FUZZ_CHECK(result.Fetched == (int)strlen(Shape(method)), "method %d fetched %d arguments",
                   method, result.Fetched);
        switch (method) {
        case 0:
            FUZZ_CHECK(host.Messages().size() == messages + 1 && host.Messages().back().size() <= 255 &&
                           host.Messages().back().rfind("ZTK_HourDial V3.00\n", 0) == 0,
                       "about text");
            break;
        case 1: case 2:
            FUZZ_CHECK(result.Result == MethodResult::INT && result.Number == -1,
                       "method %d without a dialog gave %d", method, result.Number);
            break;
        case 10: FUZZ_CHECK(after.AllowEdits == (a != 0), "AllowEdits %u for %d", after.AllowEdits, a); break;
        case 11: FUZZ_CHECK(after.EmptyOnly == (a != 0), "EmptyOnly %u for %d", after.EmptyOnly, a); break;
        case 12: FUZZ_CHECK(after.Enabled == (a != 0), "Enabled %u for %d", after.Enabled, a); break;
        case 13: FUZZ_CHECK(after.UseCurrTime == (a != 0), "UseCurrTime %u for %d", after.UseCurrTime, a); break;
        case 14: {
            uint32_t row = (uint32_t)a - 1u;
            FUZZ_CHECK(after.StartPos == (row > 9 ? 9 : row), "StartPos %u for %d", after.StartPos, a);
            break;
        }
        case 15: {
            std::string want = std::string(args[0].Text.c_str()).substr(0, 31);
            FUZZ_CHECK(want == after.FormTitle, "FormTitle \"%s\", expected \"%s\"", after.FormTitle,
                       want.c_str());
            break;
        }
        case 17: {
            bool valid = a == 12 || a == 24 || a == 0;
            uint8_t stored = valid ? (uint8_t)(a ^ sfxhost::HOURLABELS_STORED_AS) : before.HourLabels;
            sfxhost::PickerRecordView expect = before;
            expect.HourLabels = after.HourLabels;
            FUZZ_CHECK(result.Result == MethodResult::INT && result.Number == (valid ? 1 : 0) &&
                           after.HourLabels == stored && memcmp(&expect, &after, sizeof after) == 0,
                       "hour labels with %d: result %d, field %u", a, result.Number, after.HourLabels);
            break;
        }
        case 20: case 21: {
            bool valid = method == 20 ? (a >= 0 && a <= 100)
                                      : (a == 0 || a == 5 || a == 6 || a == 10 || a == 15);
            int32_t field = method == 20 ? after.HMode : after.MMode;
            int32_t old = method == 20 ? before.HMode : before.MMode;
            FUZZ_CHECK(result.Result == MethodResult::INT && result.Number == (valid ? 1 : 0) &&
                           field == (valid ? a : old),
                       "mode setter %d with %d: result %d, field %d", method, a, result.Number, field);
            break;
        }
        case 22:
            FUZZ_CHECK(result.Result == MethodResult::INT &&
                           result.Number == (int32_t)((uint32_t)a + (uint32_t)b), "sum of %d and %d", a, b);
            break;
        case 23:
            FUZZ_CHECK(result.Result == MethodResult::INT &&
                           result.Number == (int32_t)((uint32_t)a - (uint32_t)b), "difference of %d and %d", a, b);
            break;
        case 24:
            FUZZ_CHECK(result.Result == MethodResult::STRING && result.Text == Duration(a) &&
                           result.Text.size() <= 6,
                       "duration of %d: \"%s\", expected \"%s\"", a, result.Text.c_str(), Duration(a).c_str());
            break;
        case 25:
            FUZZ_CHECK(result.Result == MethodResult::INT && result.Number == 1 && GetFocus() == nullptr,
                       "release focus");
            break;
        }
        if (method >= 10 && method <= 15 && method != 14 && had) {
            // Each setter changes its own field only.
            sfxhost::PickerRecordView expect = before;
            if (method == 10) expect.AllowEdits = after.AllowEdits;
            if (method == 11) expect.EmptyOnly = after.EmptyOnly;
            if (method == 12) expect.Enabled = after.Enabled;
            if (method == 13) expect.UseCurrTime = after.UseCurrTime;
            if (method == 15) memcpy(expect.FormTitle, after.FormTitle, sizeof expect.FormTitle);
            FUZZ_CHECK(memcmp(&expect, &after, sizeof after) == 0, "method %d changed another field", method);
        }
    }
    while (true) {  // what the calls left on the queue goes with the windows
        MSG left;
        if (!PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) break;
    }
    if (start == 0) host.CloseForm(form);
    if (host.InstanceData(picker)) host.DestroyInstance(picker);
    fuzzhost::Finish(host);
    return 0;
}
