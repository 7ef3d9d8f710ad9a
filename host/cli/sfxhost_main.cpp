// sfxhost: the host stand-in as a program, for trying a form with the picker
// without a device. Its command line is declared once, in Commands(); the
// help of every command comes from that declaration.
//
// Exit status everywhere: 0 all well, 1 an expectation failed, the ledger is
// not clean or (check) the form has warnings, 2 bad input (the command line,
// a file, the module). docs/sfxhost.md describes the files.
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli_check.h"
#include "cli_demo.h"
#include "cli_driver.h"
#include "cli_encoding.h"
#include "cli_form.h"
#include "cli_play.h"
#include "cli_report.h"
#include "cli_scenario.h"
#include "cli_session.h"
#include "sfxhost/host.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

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


// What the commands take from the command line.
struct Options {
    bool TraceCalls = false;
    bool Quiet = false;
    std::string Format = "text";
    std::string Module;
    std::string Form;
    std::vector<std::string> Scenarios;
    std::vector<std::string> Files;  // the form, then the scenarios
    std::string Topic;               // help COMMAND
};


bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}


// The word a reader refused, from its message "unknown line 'tap' ..." or
// "unknown step 'edit' ..."; empty for another message.
std::string RefusedWord(const cli::Problem& problem, const std::string& prefix) {
    if (problem.Text.compare(0, prefix.size(), prefix) != 0) return "";
    size_t end = problem.Text.find('\'', prefix.size());
    return end == std::string::npos ? "" : problem.Text.substr(prefix.size(), end - prefix.size());
}


// A hint when the files look the wrong way round: a scenario given as the
// form, or a form among the scenarios.
void SwapHint(const std::vector<std::string>& files, const cli::Problem& problem, bool reading_form) {
    static const char* const CONTROLS[] = {"form", "edit", "picker"};
    bool swapped = EndsWith(files[0], ".scn");
    for (size_t i = 1; i < files.size(); ++i) swapped = swapped || EndsWith(files[i], ".form");
    if (reading_form) {
        swapped = swapped || cli::IsStepWord(RefusedWord(problem, "unknown line '"));
    } else {
        const std::string word = RefusedWord(problem, "unknown step '");
        for (const char* control : CONTROLS) swapped = swapped || word == control;
    }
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
        if (!cli::ReadScenario(options.Files[i], *form, cli::LocaleNames(), &scenarios->back(), &problem)) {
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



int Run(const Options& options) {
    cli::FormSpec form;
    std::vector<std::vector<cli::Step>> scenarios;
    std::vector<Prepared> prepared;
    if (!ReadFiles(options, &form, &scenarios, &prepared, true)) return 2;
    if (!options.Quiet) {
        PrintFindings(cli::CheckForm(form, cli::LocaleCodePage(prepared[0].Locale)), stderr);
        for (const std::vector<cli::Step>& steps : scenarios) PrintFindings(cli::CheckScenario(form, steps), stderr);
    }

    std::unique_ptr<cli::Reporter> report = cli::MakeReporter(options.Format, options.Quiet, stdout);
    std::vector<cli::ScenarioRun> runs;
    report->Begin();
    for (size_t n = 0; n < prepared.size(); ++n) {
        runs.emplace_back();
        cli::ScenarioRun& r = runs.back();
        const bool named = n + 1 < options.Files.size();
        r.Name = named ? options.Files[n + 1] : form.Path;
        cli::Session session(stdout, options.TraceCalls);
        session.SetQuiet(options.Quiet);
        report->Attach(session, r);
        session.OnResult([&](const cli::Result& result) {
            cli::Result named_result = result;
            if (named_result.Where.Line == 0) named_result.Where.File = r.Name;
            r.Results.push_back(named_result);
            report->Point(named_result);
        });
        cli::Problem problem;
        if (!session.Start(options.Module, prepared[n].Form, prepared[n].Locale, &problem)) {
            fprintf(stderr, "sfxhost: %s\n",
                    problem.Where.File.empty() ? problem.Text.c_str() : problem.Describe().c_str());
            return 2;
        }
        report->Started(r, named);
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
        report->Finished(r);
    }

    int failed_runs = 0, held = 0, failed = 0;
    for (const cli::ScenarioRun& r : runs) {
        failed_runs += r.Status != 0;
        for (const cli::Result& result : r.Results)
            if (!result.Verdict) (result.Held ? held : failed) += 1;
    }
    std::string summary = "scenarios: " + std::to_string(runs.size()) + " run, " +
                          std::to_string(failed_runs) + " failed; expectations: " + std::to_string(held) +
                          " held, " + std::to_string(failed) + " failed";
    report->End(runs, failed_runs, summary);
    if (options.Quiet && failed_runs && report->WarnsAfterFailure()) {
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


// ---- The command line -------------------------------------------------------

// The commands: name, a line for the overview, what the command does, and
// its exit status. Their options are declared in Commands().
struct Command {
    const char* Name;
    const char* Summary;
    const char* Description;
    const char* Status;
};
const Command COMMANDS[] = {
    {"run",
     "open the form of FORM and act out the steps of each SCENARIO, with a trace\n"
     "of what the module does",
     "Opens the form of FORM with the module and acts out the steps of each SCENARIO\n"
     "(each on a fresh load of the module), tracing what the module does; without a\n"
     "scenario it opens and closes the form. The form's warnings (see check) come first.\n",
     "exit status: 0 every expectation held and the ledger is clean; 1 not; 2 bad input\n"},
    {"check",
     "warn about the form's quiet mistakes: pickers that bind no field, values\n"
     "the module ignores or cuts, fields off the screen or overlapping",
     "Reads the form (and the scenarios) and warns, with file and line, about what the\n"
     "module takes without a word: an EDITCTRL that binds no field, HMODE outside\n"
     "0..100, MMODE not 0, 5, 6, 10 or 15, a FORMTITLE over 31 characters, STARTPOS\n"
     "outside 1..10, values that are not numbers, fields off the 240 x 320 screen or\n"
     "overlapping, two pickers on one field, labels cut for want of room, TIMEFORMAT\n"
     "or USECURRTIME on a duration picker, EMPTYONLY closing a filled field to input,\n"
     "TIMEFORMAT 24 for 2 and the like. Any other TIMEFORMAT outside 0..8 is a note:\n"
     "it means the system's time format.\n",
     "exit status: 0 clean (notes allowed); 1 warnings; 2 bad input\n"},
    {"play",
     "the form in this terminal: tap fields, type, pick times with keys",
     "Draws the form, and the picker when it is open, in this terminal: Tab taps the\n"
     "next field, arrows, Enter, Backspace and Esc are pressed, other characters are\n"
     "typed; Ctrl-X runs a command (any scenario step), Ctrl-Q or Ctrl-C quits. From a pipe,\n"
     "each line is one command and q quits.\n",
     "exit status: 0 every expectation held and the ledger is clean; 1 not; 2 bad input\n"},
    {"demo",
     "create one picker control from example properties, print its\n"
     "settings and the host services it called, run a few methods",
     "Loads the module, makes one picker control on an example form, prints its\n"
     "settings and the services it called, runs a few script methods that need no\n"
     "user, destroys it, unloads and prints the memory ledger's verdict.\n",
     "exit status: 0 the ledger is clean; 1 not; 2 the module file is missing or no module\n"},
};

const char OVERVIEW_STATUS[] =
    "exit status: 0 all well; 1 an expectation failed, the memory ledger is not clean,\n"
    "or (check) the form has warnings; 2 bad input: the command line, a form or\n"
    "scenario file, the module file.\n"
    "MODULE defaults to ztk_hourdial.sfx next to sfxhost. FORM and SCENARIO files are UTF-8;\n"
    "docs/sfxhost.md has their formats.\n";

const char* const FORMATS[] = {"text", "tap", "junit"};


const Command* FindCommand(const std::string& name) {
    for (const Command& c : COMMANDS)
        if (name == c.Name) return &c;
    return nullptr;
}


bool IsFlag(const CLI::Option* o) {
    return o->get_type_name().empty();
}


// "-q, --quiet", "--module MODULE".
std::string OptionNames(const CLI::Option* o) {
    std::string names;
    for (const std::string& s : o->get_snames()) names += (names.empty() ? "-" : ", -") + s;
    for (const std::string& l : o->get_lnames()) names += (names.empty() ? "--" : ", --") + l;
    return IsFlag(o) ? names : names + " " + o->get_type_name();
}


// "sfxhost run [-q] ... FORM [SCENARIO...]", from the command's options.
std::string UsageOf(const CLI::App* command) {
    std::string line = "sfxhost " + command->get_name();
    std::vector<const CLI::Option*> options = command->get_options();
    for (const CLI::Option* o : options) {
        if (o == command->get_help_ptr() || o->get_positional()) continue;
        std::string name = o->get_snames().empty() ? "--" + o->get_lnames()[0] : "-" + o->get_snames()[0];
        line += " [" + name + (IsFlag(o) ? "" : " " + o->get_type_name()) + "]";
    }
    for (const CLI::Option* o : options) {
        if (!o->get_positional()) continue;
        std::string name = o->get_name() + (o->get_items_expected_max() > 1 ? "..." : "");
        line += " " + (o->get_required() ? name : "[" + name + "]");
    }
    return line;
}


// The help of sfxhost and of each command, all from the declarations.
class Help : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
        if (app->get_parent()) return CommandHelp(app);
        std::string text;
        std::vector<const CLI::App*> commands = app->get_subcommands({});
        for (const CLI::App* c : commands)
            if (FindCommand(c->get_name())) text += (text.empty() ? "usage: " : "       ") + UsageOf(c) + "\n";
        text += "       sfxhost COMMAND --help | sfxhost help [COMMAND | steps] | sfxhost --help | sfxhost --version\n";
        for (const Command& c : COMMANDS) {
            std::string summary = c.Summary;
            for (size_t at = 0; (at = summary.find('\n', at)) != std::string::npos; at += 10)
                summary.replace(at, 1, "\n" + std::string(9, ' '));
            char name[16];
            snprintf(name, sizeof name, "  %-6s ", c.Name);
            text += name + summary + "\n";
        }
        return text + OVERVIEW_STATUS;
    }

    static std::string CommandHelp(const CLI::App* command) {
        std::string text = "usage: " + UsageOf(command) + "\n" + command->get_description();
        for (const CLI::Option* o : command->get_options()) {
            if (o == command->get_help_ptr() || o->get_positional()) continue;
            std::string line = "  " + OptionNames(o);
            line.resize(line.size() < 20 ? 20 : line.size() + 1, ' ');
            std::string what = o->get_description();
            for (size_t at = 0; (at = what.find('\n', at)) != std::string::npos; at += 21)
                what.replace(at, 1, "\n" + std::string(20, ' '));
            text += line + what + "\n";
        }
        return text + command->get_footer();
    }
};


// The steps of a scenario file, from the step table: each syntax on a line
// of its own, what it does below it.
std::string StepsHelp() {
    std::string text = "The steps of a scenario file, one a line (docs/sfxhost.md has more):\n";
    for (size_t i = 0; i < cli::STEP_COUNT; ++i) {
        std::string help = cli::STEP_TABLE[i].Help;
        for (size_t at = 0; at < help.size();) {
            size_t end = help.find('\n', at);
            if (end == std::string::npos) end = help.size();
            std::string line = help.substr(at, end - at);
            at = end + 1;
            size_t tab = line.find('\t');
            text += "  " + line.substr(0, tab) + "\n";
            // What it does, in lines of at most 78 columns.
            std::string row = "     ";
            std::string words = tab == std::string::npos ? "" : line.substr(tab + 1);
            for (size_t w = 0; w < words.size();) {
                size_t space = words.find(' ', w);
                if (space == std::string::npos) space = words.size();
                std::string word = words.substr(w, space - w);
                w = space + 1;
                if (row.size() + 1 + word.size() > 78 && row.size() > 5) {
                    text += row + "\n";
                    row = "     ";
                }
                row += " " + word;
            }
            if (row.size() > 5) text += row + "\n";
        }
    }
    return text;
}


// sfxhost's whole command line: the commands, their options and files.
void Commands(CLI::App* app, Options* o) {
    app->name("sfxhost");
    app->formatter(std::make_shared<Help>());
    app->set_version_flag("-V,--version", "sfxhost " SFXHOST_VERSION, "the version");
    app->set_help_flag("-h,--help", "this help");
    app->require_subcommand(1);
    // A file name may begin with '/' (Wine runs it with Unix paths): no
    // "/option" on Windows either, as on every other system.
    app->allow_windows_style_options(false);
    auto command = [app](const char* name) {
        const Command* c = FindCommand(name);
        CLI::App* sub = app->add_subcommand(c->Name, c->Description);
        sub->footer(c->Status);
        sub->set_help_flag("-h,--help", "this help");
        return sub;
    };
    const char* module_help = "the module file (default: ztk_hourdial.sfx next to sfxhost)";

    CLI::App* run = command("run");
    run->add_flag("-q,--quiet", o->Quiet, "print only the failures");
    run->add_flag("--trace-calls", o->TraceCalls, "add every host-service call the module makes");
    run->add_option("--format", o->Format,
                    "text (the trace, the default), tap (TAP version 13, the trace as\n"
                    "comments) or junit (JUnit XML, the trace in system-out)")
        ->check(CLI::IsMember(std::vector<std::string>(std::begin(FORMATS), std::end(FORMATS))).description(""))
        ->type_name("FORMAT");
    run->add_option("--module", o->Module, module_help)->type_name("MODULE");
    run->add_option("FORM", o->Form, "the form file")->required();
    run->add_option("SCENARIO", o->Scenarios, "scenario files");

    CLI::App* check = command("check");
    check->add_flag("-q,--quiet", o->Quiet, "no summary line");
    check->add_option("FORM", o->Form, "the form file")->required();
    check->add_option("SCENARIO", o->Scenarios, "scenario files");

    CLI::App* play = command("play");
    play->add_option("--module", o->Module, module_help)->type_name("MODULE");
    play->add_option("FORM", o->Form, "the form file")->required();

    CLI::App* demo = command("demo");
    demo->add_option("MODULE", o->Module, "the module file");

    std::vector<std::string> topics;
    for (const Command& c : COMMANDS) topics.push_back(c.Name);
    topics.push_back("steps");
    CLI::App* help = app->add_subcommand("help", "the help of sfxhost, of one command, or of the steps of a scenario");
    help->add_option("COMMAND", o->Topic, "a command, or steps")->check(CLI::IsMember(topics).description(""));
}


// The command whose line it is, or null for sfxhost's own.
const CLI::App* Chosen(const CLI::App& app) {
    std::vector<CLI::App*> chosen = app.get_subcommands();
    return chosen.empty() ? nullptr : chosen[0];
}


// A command line the declaration refuses: the reason, then the help of the
// command (or the usage of sfxhost) on stderr.
int Refused(const CLI::App& app, const CLI::ParseError& error, int argc) {
    const CLI::App* command = Chosen(app);
    std::vector<std::string> extra = app.remaining();
    if (!command && !extra.empty() && extra[0].compare(0, 1, "-") != 0) {
        std::string names;
        for (const Command& c : COMMANDS) names += (names.empty() ? "" : ", ") + std::string(c.Name);
        fprintf(stderr, "sfxhost: unknown command '%s' (commands: %s)\n", extra[0].c_str(), names.c_str());
    } else if (!command && !extra.empty()) {
        fprintf(stderr, "sfxhost: unknown option %s\n", extra[0].c_str());
    } else if (command || argc > 1) {
        fprintf(stderr, "sfxhost: %s\n", error.what());
    }
    if (command) {
        fputs(Help::CommandHelp(command).c_str(), stderr);
    } else {
        std::string usage = app.help();
        fputs(usage.substr(0, usage.find(std::string("\n  ") + COMMANDS[0].Name) + 1).c_str(), stderr);
        fputs("Try sfxhost --help, or sfxhost COMMAND --help.\n", stderr);
    }
    return 2;
}

}  // namespace


int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    Options options;
    CLI::App app;
    Commands(&app, &options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion& version) {
        printf("%s\n", version.what());
        return 0;
    } catch (const CLI::ParseError& error) {
        return Refused(app, error, argc);
    }
    const std::string command = Chosen(app)->get_name();
    if (command == "help" && options.Topic == "steps") {
        fputs(StepsHelp().c_str(), stdout);
        return 0;
    }
    if (command == "help") {
        const CLI::App* topic = options.Topic.empty() ? nullptr : app.get_subcommand(options.Topic);
        fputs(topic ? Help::CommandHelp(topic).c_str() : app.help().c_str(), stdout);
        return 0;
    }
    if (options.Module.empty()) options.Module = ProgramFolder(argv[0]) + MODULE_FILE;
    if (command == "demo") return cli::Demo(options.Module);
    options.Files.push_back(options.Form);
    options.Files.insert(options.Files.end(), options.Scenarios.begin(), options.Scenarios.end());
    if (command == "check") return Check(options);
    if (command == "run") return Run(options);
    return cli::Play(options.Module, options.Form);
}
