// cli_check.h: the mistakes a form file can hold that the module takes
// without a word: a picker that binds no field, property values the module
// ignores or cuts, fields off the screen or on top of each other, two
// pickers on one field. `sfxhost check` lists them; run and play print the
// same list when they load a form.
#ifndef SFXHOST_CLI_CHECK_H
#define SFXHOST_CLI_CHECK_H

#include <stdio.h>

#include <string>
#include <vector>

#include "cli_form.h"
#include "cli_opens.h"
#include "cli_scenario.h"
#include "sfxhost/system.h"

namespace cli {

struct Finding {
    Place Where;
    std::string Text;
    bool Note = false;  // worth knowing, not a mistake (exit status 0)
    // "FILE:LINE: warning: text" or "FILE:LINE: note: text".
    std::string Describe() const;
};

// Every finding of the form, in the order of its lines; the form's texts
// are UTF-8, handed to the module in the code page of `locale` ("en-US"),
// whose designators write the half of the day. The pickers in `script_only`
// are meant to open only from a script.
std::vector<Finding> CheckForm(const FormSpec& form, const std::string& locale,
                               const std::vector<uint16_t>& script_only = {});

// A scenario's steps that cannot do what they are written for: dialog
// steps after a tap whose picker will not open.
std::vector<Finding> CheckScenario(const FormSpec& form, const std::vector<Step>& steps);

// The step table's checker of a tap (steps[index]): dialog steps after a
// tap whose picker will not open (ShutReason).
void CheckTapOpens(const FormSpec& form, const std::vector<Step>& steps, size_t index,
                   std::vector<Finding>* found);

// How many of the findings are warnings (not notes).
int CountWarnings(const std::vector<Finding>& findings);

}  // namespace cli

#endif
