// cli_opens.h: the form's settings read the way the module reads them: the
// field a picker binds, and whether a tap opens the picker, and why not when
// it does not: for check, which reads the scenario before it runs, and for
// run, which says why the dialog steps after a tap found no picker.
#ifndef SFXHOST_CLI_OPENS_H
#define SFXHOST_CLI_OPENS_H

#include <stdint.h>

#include <string>

#include "cli_form.h"
#include "cli_scenario.h"

namespace cli {

// The edit field a picker's EDITCTRL value binds, read the way the module
// reads a control reference; 0 when it binds none. *number is the control
// number the reference names (0 when it is malformed).
uint16_t BoundField(const FormSpec& form, const PickerSpec& picker, long* number = nullptr);

// A number read the way the module reads property values: leading blanks,
// a sign, the digits up to the first other character; 0 without digits.
long ReadLikeModule(const std::string& text);

// What is known of the field when it is tapped.
struct TapState {
    const std::string* Text = nullptr;  // the field's text; null when unknown
    bool SettingsKnown = true;  // false when a script may have changed the picker's settings
    bool HadFocus = false;      // the field had the focus already
};

// The field a tap step taps: its field, or the field under its point; 0
// when the point hits no field or the step is no tap.
uint16_t TappedField(const FormSpec& form, const Step& tap);

// Why the tap step leaves the picker shut, as "no picker binds field 13";
// empty when the picker opens, or when nothing in the form says why not.
std::string ShutReason(const FormSpec& form, const Step& tap, const TapState& state);

}  // namespace cli

#endif
