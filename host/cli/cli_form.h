// cli_form.h: the form file sfxhost runs. One control per line:
//
//   form "Timesheet"                               the form's title (optional, first)
//   edit 12 at 80 20 150 36 text "9:05 PM" label "Start"
//   picker 3 EDITCTRL=%F001.C012 TIMEFORMAT=1 FORMTITLE="Start time"
//       HMODE=0                                    more properties of the picker above
//
// Rectangles are left, top, right, bottom in the form's client pixels
// (the form is the device's 240 x 320 screen). docs/sfxhost.md has the rest.
#ifndef SFXHOST_CLI_FORM_H
#define SFXHOST_CLI_FORM_H

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "cli_text.h"
#include "sfxhost/host.h"

namespace cli {

struct EditSpec {
    uint16_t Number = 0;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    std::string Text;   // initial text
    std::string Label;  // drawn beside the field; empty for none
    Place Where;
};

struct PickerSpec {
    uint16_t Number = 0;
    std::map<std::string, std::string> Properties;  // as the designer stored them
    std::vector<std::string> Order;                 // property names in file order
    std::map<std::string, Place> Places;            // the line of each property
    Place Where;
};

struct FormSpec {
    std::string Path;
    std::string Title = "Form";
    Place TitleWhere;  // the line of the title, when the file gives one
    std::vector<EditSpec> Edits;
    std::vector<PickerSpec> Pickers;

    const EditSpec* FindEdit(long number) const;
    const PickerSpec* FindPicker(long number) const;
};

using sfxhost::FORM_HEIGHT;
using sfxhost::FORM_WIDTH;
using sfxhost::PICKER_PROPERTIES;

// Where the labels go: beside their fields (to the left) when every label
// of the form fits there, else above every field when each has the room;
// one rule for the whole form, so that the labels line up.
bool LabelsBeside(const FormSpec& form);
// Whether the field's label fits where the form's rule puts it, and how many
// characters fit there (0 above a field at the form's top).
bool LabelFits(const EditSpec& edit, bool beside);
int LabelRoom(const EditSpec& edit, bool beside);
// A label's rectangle in the form's pixels; `text_rows` where the screen is
// drawn as rows of text (the Linux layer) rather than pixels.
struct LabelBox {
    int left, top, right, bottom;
};
LabelBox LabelRect(const EditSpec& edit, bool beside, bool text_rows);

// Reads a form file. False with *problem naming the file and line.
bool ReadForm(const std::string& path, FormSpec* form, Problem* problem);

}  // namespace cli

#endif
