// sfxhost: the host stand-in as a program, for trying a form with the picker
// without a device.
//
//   sfxhost run [--trace-calls] [--module MODULE] FORM [SCENARIO]
//                           opens the form described in FORM with the module
//                           and acts out the scenario's steps, tracing what
//                           the module does; exit 0 when every expectation
//                           held and the ledger is clean, 1 when not, 2 for
//                           bad input (files, module).
//   sfxhost play [--module MODULE] FORM
//                           the form in the terminal, driven by keys.
//   sfxhost demo [MODULE]   loads the module (by default ztk_hourdial.sfx next
//                           to this program), makes one picker control on an
//                           example form, shows its settings and the services
//                           the module called, runs a few script methods that
//                           need no user, destroys it, unloads, and prints the
//                           ledger's verdict. Exit 0 only when clean; a module
//                           file that is missing or no extension module gives
//                           a message naming it and exit 2.
//
// docs/sfxhost.md describes the form and scenario files.
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "cli_form.h"
#include "cli_play.h"
#include "cli_scenario.h"
#include "cli_session.h"
#include "sfxhost/host.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

using namespace sfxhost;

namespace {

const char MODULE_FILE[] = "ztk_hourdial.sfx";


// The folder this program was started from, with a trailing separator.
std::string ProgramFolder(const char* argv0) {
    std::string path;
#if defined(_WIN32)
    char buffer[1024];
    DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (length > 0 && length < sizeof buffer) path.assign(buffer, length);
#else
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0) path.assign(buffer, (size_t)length);
#endif
    if (path.empty()) path = argv0 ? argv0 : "";
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}


void Usage(FILE* out) {
    fprintf(out,
            "usage: sfxhost run [--trace-calls] [--module MODULE] FORM [SCENARIO]\n"
            "       sfxhost play [--module MODULE] FORM\n"
            "       sfxhost demo [MODULE]\n"
            "  run    open the form of FORM and act out the steps of SCENARIO, with a trace\n"
            "         of what the module does; exit 0 when every expectation held and the\n"
            "         memory ledger is clean, 1 when not, 2 for bad input\n"
            "  play   the form in this terminal: tap fields, type, pick times with keys\n"
            "  demo   create one picker control from example properties, print its\n"
            "         settings and the host services it called, run a few methods\n"
            "MODULE defaults to %s next to sfxhost; docs/sfxhost.md has the file formats.\n",
            MODULE_FILE);
}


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
    printf("  LastFocus    0x%08X\n", (unsigned)r.LastFocus);
    printf("  FormTitle    \"%s\"\n", title);
    printf("  HMode        %d%s\n", (int)r.HMode, r.HMode == 0 ? " (time of day)" : " (duration)");
    printf("  MMode        %d\n", (int)r.MMode);
}


void PrintCalls(const Host& host, size_t from) {
    const std::vector<ServiceCall>& calls = host.Calls();
    for (size_t i = from; i < calls.size(); ++i) printf("  %s\n", calls[i].Brief().c_str());
}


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
        return 1;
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


// What run and play take from the command line.
struct Options {
    bool TraceCalls = false;
    std::string Module;
    std::vector<std::string> Files;
};


// Reads the options and file names after the command. False with a message
// on stderr for an unknown option.
bool ReadOptions(int argc, char** argv, bool allow_trace, Options* options) {
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--trace-calls" && allow_trace) {
            options->TraceCalls = true;
        } else if (a == "--module") {
            if (i + 1 >= argc) {
                fprintf(stderr, "sfxhost: --module needs a module file\n");
                return false;
            }
            options->Module = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            fprintf(stderr, "sfxhost: unknown option %s\n", a.c_str());
            return false;
        } else {
            options->Files.push_back(a);
        }
    }
    return true;
}


int Run(const Options& options) {
    cli::Problem problem;
    cli::FormSpec form;
    if (!cli::ReadForm(options.Files[0], &form, &problem)) {
        fprintf(stderr, "sfxhost: %s\n", problem.Describe().c_str());
        return 2;
    }
    std::vector<cli::Step> steps;
    if (options.Files.size() > 1 && !cli::ReadScenario(options.Files[1], form, &steps, &problem)) {
        fprintf(stderr, "sfxhost: %s\n", problem.Describe().c_str());
        return 2;
    }
    cli::Session session(stdout, options.TraceCalls);
    if (!session.Start(options.Module, form, &problem)) {
        fprintf(stderr, "sfxhost: %s\n",
                problem.Where.File.empty() ? problem.Text.c_str() : problem.Describe().c_str());
        return 2;
    }
    if (options.Files.size() > 1) printf("scenario %s\n", options.Files[1].c_str());
    for (size_t i = 0; i < steps.size();) {
        std::vector<const cli::Step*> dialog;
        size_t next = i + 1;
        while (next < steps.size() && steps[next].InDialog()) dialog.push_back(&steps[next++]);
        session.Run(steps[i], dialog);
        i = next;
    }
    int status = session.Finish();
    if (status != 0) fprintf(stderr, "sfxhost: %s: %d failed\n", options.Files.back().c_str(), session.Failures());
    return status;
}

}  // namespace


int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 2) {
        Usage(stderr);
        return 2;
    }
    std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        Usage(stdout);
        return 0;
    }
    if (command == "demo" && argc <= 3) {
        std::string path = argc == 3 ? argv[2] : ProgramFolder(argv[0]) + MODULE_FILE;
        return Demo(path);
    }
    if (command == "run" || command == "play") {
        Options options;
        if (!ReadOptions(argc, argv, command == "run", &options)) {
            Usage(stderr);
            return 2;
        }
        size_t most = command == "run" ? 2 : 1;
        if (options.Files.empty() || options.Files.size() > most) {
            fprintf(stderr, "sfxhost: %s takes %s\n", command.c_str(),
                    command == "run" ? "a form file and at most one scenario file" : "one form file");
            Usage(stderr);
            return 2;
        }
        if (options.Module.empty()) options.Module = ProgramFolder(argv[0]) + MODULE_FILE;
        if (command == "run") return Run(options);
        return cli::Play(options.Module, options.Files[0]);
    }
    fprintf(stderr, "sfxhost: unknown command or too many arguments: %s\n", argv[1]);
    Usage(stderr);
    return 2;
}
