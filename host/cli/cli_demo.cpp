// cli_demo.cpp: sfxhost demo: one picker control made from example
// properties, its settings, the services it called, a few script methods.
#include "cli_demo.h"

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "sfxhost/host.h"

namespace cli {

using namespace sfxhost;

namespace {

void PrintRecord(const PickerRecordView& r) {
    char title[sizeof r.FormTitle + 1];
    memcpy(title, r.FormTitle, sizeof r.FormTitle);
    title[sizeof r.FormTitle] = '\0';
    printf("  EditCtrl     0x%08X\n", (unsigned)r.EditCtrl);
    printf("  TimeFormat   %d%s\n", (int)r.TimeFormat,
           r.TimeFormat >= 0 && r.TimeFormat <= 8 ? "" : " (the system's format)");
    printf("  UseCurrTime  %u\n", (unsigned)r.UseCurrTime);
    printf("  AllowEdits   %u\n", (unsigned)r.AllowEdits);
    printf("  EmptyOnly    %u\n", (unsigned)r.EmptyOnly);
    printf("  Enabled      %u\n", (unsigned)r.Enabled);
    printf("  StartPos     %u (row %u of the hour list)\n", (unsigned)r.StartPos,
           (unsigned)r.StartPos + 1);
    printf("  HourLabels   %u (HOURLABELS %u)\n", (unsigned)r.HourLabels,
           (unsigned)(r.HourLabels ^ sfxhost::HOURLABELS_STORED_AS));
    printf("  LastFocus    0x%08X\n", (unsigned)r.LastFocus);
    printf("  FormTitle    \"%s\"\n", title);
    printf("  HMode        %d%s\n", (int)r.HMode, r.HMode == 0 ? " (time of day)" : " (duration)");
    printf("  MMode        %d\n", (int)r.MMode);
}


void PrintCalls(const Host& host, size_t from) {
    const std::vector<ServiceCall>& calls = host.Calls();
    for (size_t i = from; i < calls.size(); ++i) printf("  %s\n", calls[i].Brief().c_str());
}


}  // namespace


int Demo(const std::string& path) {
    Host host;
    host.Record(true);
    printf("module: %s\n", path.c_str());
    if (!host.Open(path)) {
        fprintf(stderr, "sfxhost: %s\n", host.LoadError().c_str());
        return 2;
    }
    int32_t loaded = host.Start();
    printf("OnExtensionLoad returned %d; services called:\n", (int)loaded);
    PrintCalls(host, 0);
    if (loaded != 1) {
        fprintf(stderr, "sfxhost: module file '%s': OnExtensionLoad returned %d\n", path.c_str(),
                (int)loaded);
        host.Unload();
        return 2;
    }

    const std::map<std::string, std::string> properties = {
        {"EDITCTRL", "%F001.C012"}, {"TIMEFORMAT", "1"},          {"HMODE", "0"},
        {"STARTPOS", "5"},          {"FORMTITLE", "Start time"},
    };
    int form = host.AddForm("Example form");
    uint32_t edit = host.AddEdit(form, 12, "9:05 PM", Rect{10, 40, 110, 60});
    uint32_t picker = host.AddExtension(form, 3, properties);
    printf("\nform %d: edit control 12 = 0x%08X, picker control 3 = 0x%08X\n", form,
           (unsigned)edit, (unsigned)picker);
    printf("properties:");
    for (const auto& p : properties) printf(" %s=%s", p.first.c_str(), p.second.c_str());
    printf("\n");

    size_t mark = host.Calls().size();
    host.CreateInstance(picker);
    printf("\ninstance created; services called:\n");
    PrintCalls(host, mark);
    const void* record = host.InstanceData(picker);
    if (record && host.Memory().IsLive(record) &&
        host.Memory().Find(record)->Size >= sizeof(PickerRecordView)) {
        PickerRecordView view;
        memcpy(&view, record, sizeof view);
        printf("\nsettings of the picker control:\n");
        PrintRecord(view);
    } else {
        printf("\nthe module holds no record of %u bytes for the control\n",
               (unsigned)sizeof(PickerRecordView));
    }

    // A few script methods that need no user: their results as a form
    // script would see them.
    struct Call {
        int32_t number;
        std::vector<Arg> args;
        const char* what;
    };
    const Call calls[] = {
        {20, {Arg::Int(24)}, "set the hour mode to 24 hours of duration"},
        {14, {Arg::Int(3)}, "show the preset hour in row 3"},
        {22, {Arg::Int(3600), Arg::Int(1800)}, "add 1:00 and 0:30"},
        {24, {Arg::Int(5400)}, "duration text of 5400 seconds"},
        {7, {}, "a method number without a method"},
    };
    printf("\nscript methods:\n");
    for (const Call& call : calls) {
        size_t errors = host.Errors().size();
        MethodResult r = host.CallMethod(picker, call.number, call.args);
        std::string args;
        for (const Arg& a : call.args) args += (args.empty() ? "" : ", ") + a.Describe();
        printf("  method %d(%s), %s: ", (int)call.number, args.c_str(), call.what);
        if (r.Result == MethodResult::INT) printf("%d", (int)r.Number);
        else if (r.Result == MethodResult::STRING) printf("\"%s\"", r.Text.c_str());
        else printf("no result");
        if (host.Errors().size() > errors)
            printf("; error %d \"%s\"", (int)host.Errors().back().Number,
                   host.Errors().back().Text.c_str());
        printf("\n");
    }
    record = host.InstanceData(picker);
    if (record && host.Memory().IsLive(record)) {
        PickerRecordView view;
        memcpy(&view, record, sizeof view);
        printf("\nsettings after the methods:\n");
        PrintRecord(view);
    }

    mark = host.Calls().size();
    host.DestroyInstance(picker);
    printf("\ninstance destroyed; services called:\n");
    PrintCalls(host, mark);

    mark = host.Calls().size();
    host.Unload();
    printf("\nmodule unloaded; services called:\n");
    PrintCalls(host, mark);

    std::string verdict = host.Verdict();
    printf("\nverdict: %s%s", verdict.c_str(), verdict == "clean" ? "\n" : "");
    return verdict == "clean" ? 0 : 1;
}


}  // namespace cli
