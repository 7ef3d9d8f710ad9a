// cli_play.h: sfxhost play, the form in the terminal.
#ifndef SFXHOST_CLI_PLAY_H
#define SFXHOST_CLI_PLAY_H

#include <string>

namespace cli {

// Runs the form interactively until q or the end of input, after the steps
// of the scenario file when one is named; returns the exit status (2 for
// bad input, else as Session::Finish).
int Play(const std::string& module, const std::string& form_path, const std::string& scenario_path);

}  // namespace cli

#endif
