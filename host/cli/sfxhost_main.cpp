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
#include "cli_help.h"
#include "cli_play.h"
#include "cli_report.h"
#include "cli_scenario.h"
#include "cli_session.h"
#include "sfxhost/host.h"

namespace {

const char MODULE_FILE[] = "ztk_hourdial.sfx";


// What the commands take from the command line.
struct Options {
    bool TraceCalls = false;
    bool Quiet = false;
    std::string Format = "text";
    std::string Module;
    std::string Form;
    std::vector<std::string> Scenarios;
    std::string Opening;             // play's scenario, acted out first
    std::vector<std::string> Files;  // the form, then the scenarios
    std::string Topic;               // help COMMAND
    std::string Locale;              // check --locale: the form's locale without a scenario
    std::vector<int> ScriptOnly;     // check --script-only: pickers meant to open only from scripts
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


// check's --locale and --script-only against the locales and the form's
// pickers; false (bad input) with the message.
bool CheckOptions(const Options& options, const cli::FormSpec& form, std::vector<uint16_t>* script_only) {
    std::string names;
    bool known = options.Locale.empty();
    for (const std::string& n : cli::LocaleNames()) {
        names += (names.empty() ? "" : ", ") + n;
        known = known || n == options.Locale;
    }
    if (!known) {
        fprintf(stderr, "sfxhost: --locale: no locale '%s' (there are %s)\n", options.Locale.c_str(), names.c_str());
        return false;
    }
    for (int number : options.ScriptOnly) {
        if (!form.FindPicker(number)) {
            std::string pickers;
            for (const cli::PickerSpec& p : form.Pickers) pickers += (pickers.empty() ? "" : ", ") + std::to_string(p.Number);
            fprintf(stderr, "sfxhost: --script-only: no picker control %d on the form (its pickers: %s)\n", number,
                    pickers.empty() ? "none" : pickers.c_str());
            return false;
        }
        script_only->push_back((uint16_t)number);
    }
    return true;
}


int Check(const Options& options) {
    cli::FormSpec form;
    std::vector<std::vector<cli::Step>> scenarios;
    std::vector<Prepared> prepared;
    if (!ReadFiles(options, &form, &scenarios, &prepared, false)) return 2;
    std::vector<uint16_t> script_only;
    if (!CheckOptions(options, form, &script_only)) return 2;
    std::string locale = !options.Locale.empty() ? options.Locale : prepared.empty() ? "en-US" : prepared[0].Locale;
    std::vector<cli::Finding> findings = cli::CheckForm(form, locale, script_only);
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
        PrintFindings(cli::CheckForm(form, prepared[0].Locale), stderr);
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
        for (const cli::Finding& f : cli::CheckForm(form, prepared[0].Locale))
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
const char* const FORMATS[] = {"text", "tap", "junit"};


// sfxhost's whole command line: the commands, their options and files.
void Commands(CLI::App* app, Options* o) {
    app->name("sfxhost");
    app->formatter(cli::MakeHelpFormatter());
    app->set_version_flag("-V,--version", "sfxhost " SFXHOST_VERSION, "the version");
    app->set_help_flag("-h,--help", "this help");
    app->require_subcommand(1);
    // A file name may begin with '/' (Wine runs it with Unix paths): no
    // "/option" on Windows either, as on every other system.
    app->allow_windows_style_options(false);
    auto command = [app](const char* name) {
        const cli::Command* c = cli::FindCommand(name);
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
    check->add_option("--locale", o->Locale,
                      "the locale whose code page and designators the form's texts are checked in, when no "
                      "scenario chooses one (en-US)")
        ->type_name("NAME");
    check->add_option("--script-only", o->ScriptOnly,
                      "a picker meant to open only from a script (no EDITCTRL); may be repeated")
        ->type_name("PICKER")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    check->add_option("FORM", o->Form, "the form file")->required();
    check->add_option("SCENARIO", o->Scenarios, "scenario files");

    CLI::App* play = command("play");
    play->add_option("--module", o->Module, module_help)->type_name("MODULE");
    play->add_option("FORM", o->Form, "the form file")->required();
    play->add_option("SCENARIO", o->Opening, "a scenario file whose steps come first");

    CLI::App* demo = command("demo");
    demo->add_option("MODULE", o->Module, "the module file");

    std::vector<std::string> topics;
    for (const cli::Command& c : cli::COMMANDS) topics.push_back(c.Name);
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
        for (const cli::Command& c : cli::COMMANDS) names += (names.empty() ? "" : ", ") + std::string(c.Name);
        fprintf(stderr, "sfxhost: unknown command '%s' (commands: %s)\n", extra[0].c_str(), names.c_str());
    } else if (!command && !extra.empty()) {
        fprintf(stderr, "sfxhost: unknown option %s\n", extra[0].c_str());
    } else if (command || argc > 1) {
        fprintf(stderr, "sfxhost: %s\n", error.what());
    }
    if (command) {
        fputs(cli::CommandHelp(command).c_str(), stderr);
    } else {
        std::string usage = app.help();
        fputs(usage.substr(0, usage.find(std::string("\n  ") + cli::COMMANDS[0].Name) + 1).c_str(), stderr);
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
        fputs(cli::StepsHelp().c_str(), stdout);
        return 0;
    }
    if (command == "help") {
        const CLI::App* topic = options.Topic.empty() ? nullptr : app.get_subcommand(options.Topic);
        fputs(topic ? cli::CommandHelp(topic).c_str() : app.help().c_str(), stdout);
        return 0;
    }
    if (options.Module.empty()) options.Module = cli::ProgramFolder(argv[0]) + MODULE_FILE;
    if (command == "demo") return cli::Demo(options.Module);
    options.Files.push_back(options.Form);
    options.Files.insert(options.Files.end(), options.Scenarios.begin(), options.Scenarios.end());
    if (command == "check") return Check(options);
    if (command == "run") return Run(options);
    return cli::Play(options.Module, options.Form, options.Opening);
}
