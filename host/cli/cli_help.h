// cli_help.h: sfxhost's help, laid out from the declaration of its command
// line: the overview, each command's usage and options, the steps.
#ifndef SFXHOST_CLI_HELP_H
#define SFXHOST_CLI_HELP_H

#include <memory>
#include <string>

#include <CLI/CLI.hpp>

namespace cli {

// The commands: name, a line for the overview, what the command does, and
// its exit status. Their options are declared in sfxhost_main.cpp's
// Commands().
struct Command {
    const char* Name;
    const char* Summary;
    const char* Description;
    const char* Status;
};
extern const Command COMMANDS[4];
const Command* FindCommand(const std::string& name);

// The formatter of sfxhost's help and of each command's (`app->formatter`).
std::shared_ptr<CLI::Formatter> MakeHelpFormatter();
// A command's help: its usage, what it does, its options, its exit status.
std::string CommandHelp(const CLI::App* command);
// The steps of a scenario file, from the step table.
std::string StepsHelp();

}  // namespace cli

#endif
