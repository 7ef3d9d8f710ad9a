// cli_help.cpp: the help of sfxhost, of each command and of the steps of a
// scenario, laid out from the command line's declaration (sfxhost_main.cpp's
// Commands()) and the step table.
#include "cli_help.h"

#include <stdio.h>

#include "cli_scenario.h"

namespace cli {

const Command COMMANDS[4] = {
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
     "overlapping, two pickers on one field, labels cut for want of room, TIMEFORMAT,\n"
     "USECURRTIME or HOURLABELS on a duration picker, EMPTYONLY closing a filled field\n"
     "to input, TIMEFORMAT 24 for 2 and the like, texts the locale's code page lacks,\n"
     "the caption a long title really gets, a field's text the picker reads as another\n"
     "time. Notes (exit status 0): any other TIMEFORMAT outside 0..8 (the system's\n"
     "time format), a HOURLABELS not 12, 24 or 0 (the fixed labels), a time format\n"
     "that writes no half of the day, ENABLED=0 closing a field to input. --locale\n"
     "NAME checks in that locale (default: the scenario's, else en-US); --script-only\n"
     "N marks picker N as opened only by scripts.\n",
     "exit status: 0 clean (notes allowed); 1 warnings; 2 bad input\n"},
    {"play",
     "the form in this terminal: tap fields, type, pick times with keys",
     "Draws the form, and the picker when it is open, in this terminal: Tab taps the\n"
     "next field, arrows, Enter, Backspace and Esc are pressed, other characters are\n"
     "typed; Ctrl-X runs a command (any scenario step, or save [FILE]), Ctrl-S saves\n"
     "the steps so far as a scenario file that run replays, PgUp and PgDn scroll the\n"
     "trace, Ctrl-Q or Ctrl-C quits. With a SCENARIO its steps come first. From a\n"
     "pipe, each line is one command and q quits.\n",
     "exit status: 0 every expectation held and the ledger is clean; 1 not; 2 bad input\n"},
    {"demo",
     "create one picker control from example properties, print its\n"
     "settings and the host services it called, run a few methods",
     "Loads the module, makes one picker control on an example form, prints its\n"
     "settings and the services it called, runs a few script methods that need no\n"
     "user, destroys it, unloads and prints the memory ledger's verdict.\n",
     "exit status: 0 the ledger is clean; 1 not; 2 the module file is missing or no module\n"},
};

namespace {

const char OVERVIEW_STATUS[] =
    "exit status: 0 all well; 1 an expectation failed, the memory ledger is not clean,\n"
    "or (check) the form has warnings; 2 bad input: the command line, a form or\n"
    "scenario file, the module file.\n"
    "MODULE defaults to ztk_hourdial.sfx next to sfxhost. FORM and SCENARIO files are UTF-8;\n"
    "docs/sfxhost.md has their formats.\n";


}  // namespace


const Command* FindCommand(const std::string& name) {
    for (const Command& c : COMMANDS)
        if (name == c.Name) return &c;
    return nullptr;
}


namespace {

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


}  // namespace


// The steps of a scenario file, from the step table: each syntax on a line
// of its own, what it does below it.
std::string StepsHelp() {
    std::string text = "The steps of a scenario file, one a line (docs/sfxhost.md has more):\n";
    for (size_t i = 0; i < STEP_COUNT; ++i) {
        std::string help = STEP_TABLE[i].Help;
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



std::string CommandHelp(const CLI::App* command) {
    return Help::CommandHelp(command);
}


std::shared_ptr<CLI::Formatter> MakeHelpFormatter() {
    return std::make_shared<Help>();
}

}  // namespace cli
