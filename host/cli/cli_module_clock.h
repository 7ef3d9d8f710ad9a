// cli_module_clock.h: the scenario's clock for a module that calls the real
// system (the Windows builds). sfxhost loaded the module itself, so it can
// point the module's own imports of the clock at a function of its own:
// the loaded image's import address table is rewritten, nothing else in the
// process reads another time.
#ifndef SFXHOST_CLI_MODULE_CLOCK_H
#define SFXHOST_CLI_MODULE_CLOCK_H

#include <stdint.h>

#include <string>

#include "sfxhost/system.h"

namespace cli {

// Points every import of `function` (by name, from whichever library) in the
// loaded image `module` at `replacement`. Returns how many import slots now
// lead there (0: the image does not import it); -1 with *why when the image
// cannot be read or a slot cannot be written.
int RedirectImport(HMODULE module, const char* function, uintptr_t replacement, std::string* why);

// The clock the loaded module reads through GetLocalTime: fixed at `now`
// (its day of the week made to agree with its date, as the Linux layer
// does), or the real clock again for null. False with *why when the module
// cannot be made to read it.
bool SetModuleClock(const SYSTEMTIME* now, std::string* why);

}  // namespace cli

#endif
