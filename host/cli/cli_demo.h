// cli_demo.h: sfxhost demo, a first look at a module without a form file.
#ifndef SFXHOST_CLI_DEMO_H
#define SFXHOST_CLI_DEMO_H

#include <string>

namespace cli {

// Loads the module file at `path`, makes one picker control on an example
// form, prints its settings and the services it called, runs a few script
// methods, unloads it and prints the ledger's verdict. Returns the exit
// status: 0 clean, 1 not, 2 no module.
int Demo(const std::string& path);

}  // namespace cli

#endif
