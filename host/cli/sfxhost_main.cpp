// sfxhost: the host stand-in as a program, for trying a form with the picker
// without a device.
//
//   sfxhost run [-q] [--trace-calls] [--format text|tap|junit] [--module MODULE]
//               FORM [SCENARIO...]
//                           opens the form described in FORM with the module
//                           and acts out each scenario's steps, tracing what
//                           the module does.
//   sfxhost check FORM [SCENARIO...]
//                           the form's quiet mistakes: pickers that bind no
//                           field, values the module ignores or cuts, fields
//                           off the screen or on top of each other.
//   sfxhost play [--module MODULE] FORM
//                           the form in the terminal, driven by keys.
//   sfxhost demo [MODULE]   one picker control made from example properties:
//                           its settings, the services it called, a few
//                           script methods.
//
// Exit status everywhere: 0 all well, 1 an expectation failed, the ledger is
// not clean or (check) the form has warnings, 2 bad input (the command line,
// a file, the module). docs/sfxhost.md describes the files.
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "cli_check.h"
#include "cli_driver.h"
#include "cli_encoding.h"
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


const char USAGE[] =
    "usage: sfxhost run [-q] [--trace-calls] [--format text|tap|junit] [--module MODULE] FORM [SCENARIO...]\n"
    "       sfxhost check FORM [SCENARIO...]\n"
    "       sfxhost play [--module MODULE] FORM\n"
    "       sfxhost demo [MODULE]\n"
    "       sfxhost COMMAND --help | sfxhost --help | sfxhost --version\n";

const char OVERVIEW[] =
    "  run    open the form of FORM and act out the steps of each SCENARIO, with a trace\n"
    "         of what the module does\n"
    "  check  warn about the form's quiet mistakes: pickers that bind no field, values\n"
    "         the module ignores or cuts, fields off the screen or overlapping\n"
    "  play   the form in this terminal: tap fields, type, pick times with keys\n"
    "  demo   create one picker control from example properties, print its\n"
    "         settings and the host services it called, run a few methods\n"
    "exit status: 0 all well; 1 an expectation failed, the memory ledger is not clean,\n"
    "or (check) the form has warnings; 2 bad input: the command line, a form or\n"
    "scenario file, the module file.\n"
    "MODULE defaults to ztk_hourdial.sfx next to sfxhost. FORM and SCENARIO files are UTF-8;\n"
    "docs/sfxhost.md has their formats.\n";

struct CommandHelp {
    const char* Name;
    const char* Text;
};
const CommandHelp HELP[] = {
    {"run",
     "usage: sfxhost run [-q] [--trace-calls] [--format text|tap|junit] [--module MODULE] FORM [SCENARIO...]\n"
     "Opens the form of FORM with the module and acts out the steps of each SCENARIO\n"
     "(each on a fresh load of the module), tracing what the module does; without a\n"
     "scenario it opens and closes the form. The form's warnings (see check) come first.\n"
     "  -q, --quiet       print only the failures\n"
     "  --trace-calls     add every host-service call the module makes\n"
     "  --format FORMAT   text (the trace, the default), tap (TAP version 13, the trace as\n"
     "                    comments) or junit (JUnit XML, the trace in system-out)\n"
     "  --module MODULE   the module file (default: ztk_hourdial.sfx next to sfxhost)\n"
     "exit status: 0 every expectation held and the ledger is clean; 1 not; 2 bad input\n"},
    {"check",
     "usage: sfxhost check FORM [SCENARIO...]\n"
     "Reads the form (and the scenarios) and warns, with file and line, about what the\n"
     "module takes without a word: an EDITCTRL that binds no field, HMODE outside\n"
     "0..100, MMODE not 0, 5, 6, 10 or 15, a FORMTITLE over 31 characters, STARTPOS\n"
     "outside 1..10, values that are not numbers, fields off the 240 x 320 screen or\n"
     "overlapping, two pickers on one field, labels cut for want of room, TIMEFORMAT\n"
     "or USECURRTIME on a duration picker, EMPTYONLY closing a filled field to input,\n"
     "TIMEFORMAT 24 for 2 and the like. Any other TIMEFORMAT outside 0..8 is a note:\n"
     "it means the system's time format.\n"
     "  -q, --quiet       no summary line\n"
     "exit status: 0 clean (notes allowed); 1 warnings; 2 bad input\n"},
    {"play",
     "usage: sfxhost play [--module MODULE] FORM\n"
     "Draws the form, and the picker when it is open, in this terminal: Tab taps the\n"
     "next field, arrows, Enter, Backspace and Esc are pressed, other characters are\n"
     "typed; Ctrl-X runs a command (any scenario step), Ctrl-Q or Ctrl-C quits. From a pipe,\n"
     "each line is one command and q quits.\n"
     "  --module MODULE   the module file (default: ztk_hourdial.sfx next to sfxhost)\n"
     "exit status: 0 every expectation held and the ledger is clean; 1 not; 2 bad input\n"},
    {"demo",
     "usage: sfxhost demo [MODULE]\n"
     "Loads the module, makes one picker control on an example form, prints its\n"
     "settings and the services it called, runs a few script methods that need no\n"
     "user, destroys it, unloads and prints the memory ledger's verdict.\n"
     "exit status: 0 the ledger is clean; 1 not; 2 the module file is missing or no module\n"},
};


const char* HelpOf(const std::string& command) {
    for (const CommandHelp& h : HELP)
        if (command == h.Name) return h.Text;
    return nullptr;
}


void Usage(FILE* out, bool whole) {
    fputs(USAGE, out);
    if (whole) fputs(OVERVIEW, out);
    else fputs("Try sfxhost --help, or sfxhost COMMAND --help.\n", out);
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


// What the commands take from the command line.
struct Options {
    bool TraceCalls = false;
    bool Quiet = false;
    bool Help = false;
    std::string Format = "text";
    std::string Module;
    std::vector<std::string> Files;
};


// Reads the options and file names after the command. False with a message
// on stderr for an option the command does not take.
bool ReadOptions(const std::string& command, int argc, char** argv, Options* options) {
    const bool run = command == "run", play = command == "play", check = command == "check";
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            options->Help = true;
        } else if ((a == "-q" || a == "--quiet") && (run || check)) {
            options->Quiet = true;
        } else if (a == "--trace-calls" && run) {
            options->TraceCalls = true;
        } else if (a == "--format" && run) {
            if (i + 1 >= argc) {
                fprintf(stderr, "sfxhost: --format needs text, tap or junit\n");
                return false;
            }
            options->Format = argv[++i];
            if (options->Format != "text" && options->Format != "tap" && options->Format != "junit") {
                fprintf(stderr, "sfxhost: unknown format '%s' (formats: text, tap, junit)\n",
                        options->Format.c_str());
                return false;
            }
        } else if (a == "--module" && (run || play)) {
            if (i + 1 >= argc) {
                fprintf(stderr, "sfxhost: --module needs a module file\n");
                return false;
            }
            options->Module = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            fprintf(stderr, "sfxhost: unknown option %s for %s\n", a.c_str(), command.c_str());
            return false;
        } else {
            options->Files.push_back(a);
        }
    }
    return true;
}


bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}


// The first word of a line a reader refused, from its message "unknown line
// 'tap' ..." or "unknown step 'edit' ...".
bool RefusedWord(const cli::Problem& problem, const char* prefix, const char* const* words) {
    for (const char* const* w = words; *w; ++w)
        if (problem.Text.compare(0, strlen(prefix) + strlen(*w) + 1, std::string(prefix) + *w + "'") == 0)
            return true;
    return false;
}


// A hint when the files look the wrong way round: a scenario given as the
// form, or a form among the scenarios.
void SwapHint(const std::vector<std::string>& files, const cli::Problem& problem, bool reading_form) {
    static const char* const STEPS[] = {"tap", "type", "key", "call", "clock", "locale",
                                        "show", "expect", "dialog", nullptr};
    static const char* const CONTROLS[] = {"form", "edit", "picker", nullptr};
    bool swapped = EndsWith(files[0], ".scn");
    for (size_t i = 1; i < files.size(); ++i) swapped = swapped || EndsWith(files[i], ".form");
    if (reading_form) swapped = swapped || RefusedWord(problem, "unknown line '", STEPS);
    else swapped = swapped || RefusedWord(problem, "unknown step '", CONTROLS);
    if (swapped)
        fprintf(stderr,
                "sfxhost: hint: the form and the scenario look swapped; the form file comes first: "
                "sfxhost run FORM SCENARIO...\n");
}


// One scenario ready to run: its steps and the form, their texts in the
// host's code page, and the locale the form opens in.
struct Prepared {
    cli::FormSpec Form;
    std::vector<cli::Step> Steps;
    std::string Locale;
};


// Reads the form and the scenarios and puts their texts into the host's
// code page; false (bad input) with the message. Without a scenario, the
// form alone in en-US when `alone` (run); check, which knows no locale
// then, takes the form as it is.
bool ReadFiles(const Options& options, cli::FormSpec* form, std::vector<std::vector<cli::Step>>* scenarios,
               std::vector<Prepared>* prepared, bool alone) {
    cli::Problem problem;
    if (!cli::ReadForm(options.Files[0], form, &problem)) {
        fprintf(stderr, "sfxhost: %s\n", problem.Describe().c_str());
        SwapHint(options.Files, problem, true);
        return false;
    }
    for (size_t i = 1; i < options.Files.size(); ++i) {
        scenarios->emplace_back();
        if (!cli::ReadScenario(options.Files[i], *form, &scenarios->back(), &problem)) {
            fprintf(stderr, "sfxhost: %s\n", problem.Describe().c_str());
            SwapHint(options.Files, problem, false);
            return false;
        }
    }
    size_t runs = scenarios->empty() ? (alone ? 1 : 0) : scenarios->size();
    for (size_t i = 0; i < runs; ++i) {
        Prepared p;
        p.Form = *form;
        if (!scenarios->empty()) p.Steps = (*scenarios)[i];
        p.Locale = cli::OpeningLocale(p.Steps);
        if (!cli::EncodeForm(&p.Form, cli::LocaleCodePage(p.Locale), &problem) ||
            !cli::EncodeScenario(&p.Steps, p.Locale, &problem)) {
            fprintf(stderr, "sfxhost: %s\n", problem.Describe().c_str());
            return false;
        }
        prepared->push_back(p);
    }
    return true;
}


void PrintFindings(const std::vector<cli::Finding>& findings, FILE* out) {
    for (const cli::Finding& f : findings) fprintf(out, "%s\n", f.Describe().c_str());
}


int Check(const Options& options) {
    cli::FormSpec form;
    std::vector<std::vector<cli::Step>> scenarios;
    std::vector<Prepared> prepared;
    if (!ReadFiles(options, &form, &scenarios, &prepared, false)) return 2;
    std::vector<cli::Finding> findings =
        cli::CheckForm(form, cli::LocaleCodePage(prepared.empty() ? "en-US" : prepared[0].Locale));
    for (const std::vector<cli::Step>& steps : scenarios) {
        std::vector<cli::Finding> more = cli::CheckScenario(form, steps);
        findings.insert(findings.end(), more.begin(), more.end());
    }
    PrintFindings(findings, stdout);
    int warnings = cli::CountWarnings(findings), notes = (int)findings.size() - warnings;
    if (!options.Quiet)
        printf("check: %s: %d warning%s, %d note%s\n", form.Path.c_str(), warnings, warnings == 1 ? "" : "s",
               notes, notes == 1 ? "" : "s");
    return warnings ? 1 : 0;
}


// Text for XML 1.0 in UTF-8: markup characters as entities; control
// characters XML does not allow, and bytes that are not UTF-8, as U+FFFD.
std::string XmlEscape(const std::string& text) {
    const char REPLACEMENT[] = "\xEF\xBF\xBD";
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        if (c >= 0x80) {
            size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2, bad = 0;
            std::string one = text.substr(i, n);
            bool ok = one.size() == n && cli::IsUtf8(one, &bad) &&
                      one != "\xEF\xBF\xBE" && one != "\xEF\xBF\xBF";  // U+FFFE, U+FFFF
            out += ok ? one : REPLACEMENT;
            i += ok ? n : 1;
            continue;
        }
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c < 0x20 && c != '\n' && c != '\t' && c != '\r') out += REPLACEMENT;
        else out += (char)c;
        ++i;
    }
    return out;
}


// A TAP test point's description: one line, and no '#', which would begin
// a directive (# SKIP, # TODO).
std::string TapDescription(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '#') out += "\\#";
        else if (c == '\n' || c == '\r') out += ' ';
        else out += c;
    }
    return out;
}


// One scenario's results, for the summary and the report formats.
struct ScenarioRun {
    std::string Name;
    std::vector<cli::Result> Results;
    std::string Trace;
    int Failed = 0;
    int Status = 0;
};


int Run(const Options& options) {
    cli::FormSpec form;
    std::vector<std::vector<cli::Step>> scenarios;
    std::vector<Prepared> prepared;
    if (!ReadFiles(options, &form, &scenarios, &prepared, true)) return 2;
    const bool tap = options.Format == "tap", junit = options.Format == "junit";
    if (!options.Quiet) {
        PrintFindings(cli::CheckForm(form, cli::LocaleCodePage(prepared[0].Locale)), stderr);
        for (const std::vector<cli::Step>& steps : scenarios) PrintFindings(cli::CheckScenario(form, steps), stderr);
    }

    std::vector<ScenarioRun> runs;
    int tests = 0;
    if (tap) printf("TAP version 13\n");
    for (size_t n = 0; n < prepared.size(); ++n) {
        runs.emplace_back();
        ScenarioRun& r = runs.back();
        r.Name = n + 1 < options.Files.size() ? options.Files[n + 1] : form.Path;
        cli::Session session(stdout, options.TraceCalls);
        session.SetQuiet(options.Quiet);
        if (tap) {
            session.SetSink([&options](const std::string& text) {
                if (!options.Quiet) fputs(cli::Indent(text, "# ").c_str(), stdout);
            });
        } else if (junit) {
            session.SetSink([&r](const std::string& text) { r.Trace += text; });
        }
        session.OnResult([&](const cli::Result& result) {
            cli::Result named = result;
            if (named.Where.Line == 0) named.Where.File = r.Name;
            r.Results.push_back(named);
            if (!tap) return;
            ++tests;
            std::string what = named.Where.Describe() + ": " + named.Step;
            printf("%s %d - %s\n", named.Held ? "ok" : "not ok", tests, TapDescription(what).c_str());
            if (!named.Held)
                printf("  ---\n  message: %s\n  ...\n", cli::Quote(named.Failure).c_str());
        });
        cli::Problem problem;
        if (!session.Start(options.Module, prepared[n].Form, prepared[n].Locale, &problem)) {
            fprintf(stderr, "sfxhost: %s\n",
                    problem.Where.File.empty() ? problem.Text.c_str() : problem.Describe().c_str());
            return 2;
        }
        if (n + 1 < options.Files.size() && !tap && !junit && !options.Quiet)
            printf("scenario %s\n", r.Name.c_str());
        const std::vector<cli::Step>& steps = prepared[n].Steps;
        for (size_t i = 0; i < steps.size();) {
            std::vector<const cli::Step*> dialog;
            size_t next = i + 1;
            while (next < steps.size() && steps[next].InDialog()) dialog.push_back(&steps[next++]);
            session.Run(steps[i], dialog);
            i = next;
        }
        r.Status = session.Finish();
        r.Failed = session.Failures();
        if (r.Status != 0 && !tap && !junit)
            fprintf(stderr, "sfxhost: %s: %d failed\n", r.Name.c_str(), session.Failures());
    }

    int failed_runs = 0, held = 0, failed = 0;
    for (const ScenarioRun& r : runs) {
        failed_runs += r.Status != 0;
        for (const cli::Result& result : r.Results)
            if (result.Step != "the memory ledger") (result.Held ? held : failed) += 1;
    }
    std::string summary = "scenarios: " + std::to_string(runs.size()) + " run, " +
                          std::to_string(failed_runs) + " failed; expectations: " + std::to_string(held) +
                          " held, " + std::to_string(failed) + " failed";
    if (tap) {
        printf("1..%d\n", tests);
        if (!options.Quiet) printf("# %s\n", summary.c_str());
    } else if (junit) {
        int total = 0, failures = 0;
        for (const ScenarioRun& r : runs)
            for (const cli::Result& result : r.Results) ++total, failures += !result.Held;
        printf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        printf("<testsuites name=\"sfxhost\" tests=\"%d\" failures=\"%d\">\n", total, failures);
        for (const ScenarioRun& r : runs) {
            int f = 0;
            for (const cli::Result& result : r.Results) f += !result.Held;
            printf("  <testsuite name=\"%s\" tests=\"%d\" failures=\"%d\">\n", XmlEscape(r.Name).c_str(),
                   (int)r.Results.size(), f);
            for (const cli::Result& result : r.Results) {
                std::string name = XmlEscape(result.Where.Describe() + ": " + result.Step);
                if (result.Held) {
                    printf("    <testcase classname=\"%s\" name=\"%s\"/>\n", XmlEscape(r.Name).c_str(),
                           name.c_str());
                } else {
                    printf("    <testcase classname=\"%s\" name=\"%s\">\n", XmlEscape(r.Name).c_str(),
                           name.c_str());
                    printf("      <failure message=\"%s\"/>\n    </testcase>\n", XmlEscape(result.Failure).c_str());
                }
            }
            if (!options.Quiet) printf("    <system-out>%s</system-out>\n", XmlEscape(r.Trace).c_str());
            printf("  </testsuite>\n");
        }
        printf("</testsuites>\n");
    } else if (runs.size() > 1 && (!options.Quiet || failed_runs)) {
        printf("%s\n", summary.c_str());
    }
    if (options.Quiet && failed_runs && !tap && !junit) {
        // Quiet leaves the form's warnings out until a failure may come from one.
        std::vector<cli::Finding> warnings;
        for (const cli::Finding& f : cli::CheckForm(form, cli::LocaleCodePage(prepared[0].Locale)))
            if (!f.Note) warnings.push_back(f);
        for (const std::vector<cli::Step>& steps : scenarios)
            for (const cli::Finding& f : cli::CheckScenario(form, steps))
                if (!f.Note) warnings.push_back(f);
        if (!warnings.empty()) fprintf(stderr, "sfxhost: the form's warnings, which may explain the failures:\n");
        PrintFindings(warnings, stderr);
    }
    return failed_runs ? 1 : 0;
}



}  // namespace


int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 2) {
        Usage(stderr, false);
        return 2;
    }
    std::string command = argv[1];
    if (command == "-h" || command == "--help") {
        Usage(stdout, true);
        return 0;
    }
    if (command == "--version" || command == "-V") {
        printf("sfxhost %s\n", SFXHOST_VERSION);
        return 0;
    }
    if (command == "help") {
        const char* help = argc == 3 ? HelpOf(argv[2]) : nullptr;
        if (argc == 3 && !help) {
            fprintf(stderr, "sfxhost: no command '%s' (commands: run, check, play, demo)\n", argv[2]);
            return 2;
        }
        if (help) fputs(help, stdout);
        else Usage(stdout, true);
        return 0;
    }
    if (!HelpOf(command)) {
        fprintf(stderr, "sfxhost: unknown command '%s' (commands: run, check, play, demo)\n", argv[1]);
        Usage(stderr, false);
        return 2;
    }
    Options options;
    if (!ReadOptions(command, argc, argv, &options)) {
        fprintf(stderr, "%s", HelpOf(command));
        return 2;
    }
    if (options.Help) {
        fputs(HelpOf(command), stdout);
        return 0;
    }
    if (command == "demo") {
        if (options.Files.size() > 1) {
            fprintf(stderr, "sfxhost: demo takes at most one module file\n%s", HelpOf("demo"));
            return 2;
        }
        return Demo(options.Files.empty() ? ProgramFolder(argv[0]) + MODULE_FILE : options.Files[0]);
    }
    if (options.Files.empty() || (command == "play" && options.Files.size() > 1)) {
        fprintf(stderr, "sfxhost: %s takes %s\n", command.c_str(),
                command == "play" ? "one form file" : "a form file and scenario files after it");
        fputs(HelpOf(command), stderr);
        return 2;
    }
    if (options.Module.empty()) options.Module = ProgramFolder(argv[0]) + MODULE_FILE;
    if (command == "check") return Check(options);
    if (command == "run") return Run(options);
    return cli::Play(options.Module, options.Files[0]);
}
