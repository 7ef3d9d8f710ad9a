// instance_create.cpp: the create handler with arbitrary designer
// properties, through the host. Each input makes a form with edit controls
// of a few numbers and an extension control whose eleven properties are each
// absent or any text (long, empty, non-ASCII, numbers of every size, control
// references of every shape). The record must hold exactly what the
// property rules give, meet every guard condition, and go back to the host
// on destroy; a second destroy calls nothing; nothing may leak.
#include <stdlib.h>
#include <string.h>

#include <map>

#include "fuzz_check.h"
#include "fuzz_host.h"

namespace {

const char* const NAMES[] = {"ALLOWEDITS", "EDITCTRL", "EMPTYONLY", "ENABLED", "STARTPOS",
                             "TIMEFORMAT", "USECURRTIME", "FORMTITLE", "HMODE", "MMODE",
                             "HOURLABELS"};

const uint16_t EDIT_NUMBERS[] = {0, 1, 12, 99, 65437, 65535};

uint8_t Flag(const std::string& text) { return atoi(text.c_str()) != 0 ? 1 : 0; }

}  // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    sfxhost::Host host;
    fuzzhost::LoadModule(host);
    int form = host.AddForm("Form");
    std::map<uint16_t, uint32_t> edits;
    for (uint16_t number : EDIT_NUMBERS)
        if (input.ConsumeBool()) edits[number] = host.AddEdit(form, number, "");

    std::map<std::string, std::string> properties;
    for (const char* name : NAMES)
        if (input.ConsumeBool()) properties[name] = fuzzhost::SomeText(input);
    uint32_t picker = host.AddExtension(form, 3, properties);
    edits[3] = picker;  // a reference may name the extension control itself
    FUZZ_CHECK(host.CreateInstance(picker), "the host refused the instance");

    // What the property rules give, from the texts as the module saw them.
    sfxhost::PickerRecordView want;
    memset(&want, 0, sizeof want);
    want.TimeFormat = INT32_MIN;
    want.Enabled = 1;
    want.StartPos = 4;
    auto has = [&](const char* name) { return properties.count(name) != 0; };
    auto text = [&](const char* name) { return properties[name].c_str(); };
    if (has("ALLOWEDITS")) want.AllowEdits = Flag(text("ALLOWEDITS"));
    if (has("EDITCTRL")) {
        const char* ref = text("EDITCTRL");
        if (strlen(ref) == 10 && ref[0] == '%' && ref[1] == 'F' && ref[5] == '.' && ref[6] == 'C') {
            uint16_t number = (uint16_t)atoi(ref + 7);
            if (edits.count(number)) want.EditCtrl = edits[number];
        }
    }
    if (has("EMPTYONLY")) want.EmptyOnly = Flag(text("EMPTYONLY"));
    if (has("ENABLED")) want.Enabled = Flag(text("ENABLED"));
    if (has("STARTPOS")) {
        int64_t row = (int64_t)atoi(text("STARTPOS")) - 1;
        want.StartPos = (uint8_t)(row < 0 ? 0 : row > 9 ? 9 : row);
    }
    if (has("TIMEFORMAT")) want.TimeFormat = atoi(text("TIMEFORMAT"));
    if (has("USECURRTIME")) want.UseCurrTime = Flag(text("USECURRTIME"));
    if (has("FORMTITLE")) strncpy(want.FormTitle, text("FORMTITLE"), sizeof want.FormTitle - 1);
    if (has("HMODE")) {
        int32_t mode = atoi(text("HMODE"));
        if (mode >= 0 && mode <= 100) want.HMode = mode;
    }
    if (has("MMODE")) {
        int32_t mode = atoi(text("MMODE"));
        if (mode == 0 || mode == 5 || mode == 6 || mode == 10 || mode == 15) want.MMode = mode;
    }
    if (has("HOURLABELS")) {
        // 12, 24 or 0 where atoi finds a number; anything else keeps 12.
        const char* at = text("HOURLABELS");
        while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
        if (*at == '+' || *at == '-') ++at;
        int32_t value = atoi(text("HOURLABELS"));
        if (*at >= '0' && *at <= '9' && (value == 12 || value == 24 || value == 0))
            want.HourLabels = (uint8_t)(value ^ sfxhost::HOURLABELS_STORED_AS);
    }

    sfxhost::PickerRecordView got;
    FUZZ_CHECK(fuzzhost::ReadRecord(host, picker, &got), "no record after create");
    fuzzhost::CheckRecord(got);
    FUZZ_CHECK(got.EditCtrl == want.EditCtrl, "EditCtrl: expected 0x%08X, got 0x%08X",
               want.EditCtrl, got.EditCtrl);
    FUZZ_CHECK(got.TimeFormat == want.TimeFormat, "TimeFormat: expected %d, got %d",
               want.TimeFormat, got.TimeFormat);
    FUZZ_CHECK(got.UseCurrTime == want.UseCurrTime && got.AllowEdits == want.AllowEdits &&
                   got.EmptyOnly == want.EmptyOnly && got.Enabled == want.Enabled,
               "flags: expected %u %u %u %u, got %u %u %u %u", want.UseCurrTime,
               want.AllowEdits, want.EmptyOnly, want.Enabled, got.UseCurrTime, got.AllowEdits,
               got.EmptyOnly, got.Enabled);
    FUZZ_CHECK(got.StartPos == want.StartPos, "StartPos: expected %u, got %u", want.StartPos,
               got.StartPos);
    FUZZ_CHECK(got.LastFocus == 0, "LastFocus %u after create", got.LastFocus);
    FUZZ_CHECK(strcmp(got.FormTitle, want.FormTitle) == 0, "FormTitle: expected \"%s\", got \"%s\"",
               want.FormTitle, got.FormTitle);
    FUZZ_CHECK(got.HMode == want.HMode && got.MMode == want.MMode,
               "modes: expected %d %d, got %d %d", want.HMode, want.MMode, got.HMode, got.MMode);
    FUZZ_CHECK(got.HourLabels == want.HourLabels, "HourLabels: expected %u, got %u", want.HourLabels,
               got.HourLabels);

    FUZZ_CHECK(host.DestroyInstance(picker), "the host refused the destroy");
    FUZZ_CHECK(host.InstanceData(picker) == nullptr, "the record outlived destroy");
    host.Record(true);
    host.DestroyInstance(picker);
    host.Record(false);
    std::vector<std::string> calls = host.Briefs();
    FUZZ_CHECK(calls.size() == 1 && calls[0] == "GetInstanceData",
               "a second destroy made %zu service calls", calls.size());
    fuzzhost::Finish(host);
    return 0;
}
