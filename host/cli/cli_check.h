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
// are UTF-8, handed to the module in `code_page`.
std::vector<Finding> CheckForm(const FormSpec& form, UINT code_page);

// A scenario's steps that cannot do what they are written for: dialog
// steps after a tap on a field that no picker binds.
std::vector<Finding> CheckScenario(const FormSpec& form, const std::vector<Step>& steps);

// The step table's checker of a tap (steps[index]): dialog steps after a
// tap on a field that no picker binds.
void CheckTapOpens(const FormSpec& form, const std::vector<Step>& steps, size_t index,
                   std::vector<Finding>* found);

// How many of the findings are warnings (not notes).
int CountWarnings(const std::vector<Finding>& findings);

// The edit field a picker's EDITCTRL value binds, read the way the module
// reads a control reference; 0 when it binds none. *number is the control
// number the reference names (0 when it is malformed).
uint16_t BoundField(const FormSpec& form, const PickerSpec& picker, long* number = nullptr);

// A number read the way the module reads property values: leading blanks,
// a sign, the digits up to the first other character; 0 without digits.
long ReadLikeModule(const std::string& text);

}  // namespace cli

#endif
