// cli_form.cpp: reading form files.
#include "cli_form.h"

#include <string.h>

namespace cli {

const EditSpec* FormSpec::FindEdit(long number) const {
    for (const EditSpec& e : Edits)
        if (e.Number == number) return &e;
    return nullptr;
}


const PickerSpec* FormSpec::FindPicker(long number) const {
    for (const PickerSpec& p : Pickers)
        if (p.Number == number) return &p;
    return nullptr;
}


namespace {

const int LABEL_GAP = 4;       // pixels between a label and its field, and from the form's edge
const int LABEL_HEIGHT = 13;   // one line of text
const int CHAR_WIDTH = 4;      // the narrowest a character is drawn

int Characters(const std::string& text) {
    return (int)CountCharacters(text);
}

bool FitsBeside(const EditSpec& e) {
    return e.Left - 2 * LABEL_GAP >= Characters(e.Label) * CHAR_WIDTH;
}

bool FitsAbove(const EditSpec& e) {
    return e.Top - 1 >= LABEL_HEIGHT && (e.Right - e.Left) >= Characters(e.Label) * CHAR_WIDTH;
}

}  // namespace


int LabelRoom(const EditSpec& e, bool beside) {
    if (beside) return (e.Left - 2 * LABEL_GAP) / CHAR_WIDTH;
    return e.Top - 1 >= LABEL_HEIGHT ? (e.Right - e.Left) / CHAR_WIDTH : 0;
}


bool LabelFits(const EditSpec& e, bool beside) {
    return e.Label.empty() || (beside ? FitsBeside(e) : FitsAbove(e));
}


bool LabelsBeside(const FormSpec& form) {
    bool beside = true, above = true;
    for (const EditSpec& e : form.Edits) {
        if (e.Label.empty()) continue;
        beside = beside && FitsBeside(e);
        above = above && FitsAbove(e);
    }
    return beside || !above;
}


LabelBox LabelRect(const EditSpec& e, bool beside, bool text_rows) {
    // Text rows: a label is drawn on the row of its top, a field on the row
    // of its middle, so the label's top goes to the field's middle (or one
    // row above it). In pixels: centred beside the field, or just above it.
    int middle = (e.Top + e.Bottom) / 2;
    int top = beside ? (text_rows ? middle : middle - LABEL_HEIGHT / 2)
                     : (text_rows ? middle - LABEL_HEIGHT : e.Top - 1 - LABEL_HEIGHT);
    if (beside) return LabelBox{LABEL_GAP, top, e.Left - LABEL_GAP, top + LABEL_HEIGHT};
    return LabelBox{e.Left, top, e.Right, top + LABEL_HEIGHT};
}


namespace {

bool Fail(Problem* problem, const Place& where, const std::string& text) {
    problem->Where = where;
    problem->Text = text;
    return false;
}


std::string KnownProperties() {
    std::string names;
    for (const char* name : PICKER_PROPERTIES) names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}


bool IsPickerProperty(const std::string& name) {
    for (const char* known : PICKER_PROPERTIES)
        if (name == known) return true;
    return false;
}


// A control number: 1 to 65535, not used by another control of the form.
bool ReadNumber(const FormSpec& form, const Line& line, size_t index, uint16_t* number,
                Problem* problem) {
    const std::string what = line.Words[0].Text;
    if (index >= line.Words.size())
        return Fail(problem, line.Where, what + ": the control number is missing");
    long n = 0;
    if (line.Words[index].Quoted || !ParseRange(line.Words[index].Text, 1, 65535, &n))
        return Fail(problem, line.Where,
                    what + ": control number '" + line.Words[index].Text +
                        "' is not a number from 1 to 65535");
    if (form.FindEdit(n) || form.FindPicker(n))
        return Fail(problem, line.Where,
                    what + ": control number " + std::to_string(n) + " is used twice on the form");
    *number = (uint16_t)n;
    return true;
}


// NAME=value words into the picker's properties.
bool ReadProperties(const Line& line, size_t from, PickerSpec* picker, Problem* problem) {
    for (size_t i = from; i < line.Words.size(); ++i) {
        const Word& w = line.Words[i];
        size_t equals = w.Text.find('=');
        if (w.Quoted || equals == std::string::npos || equals == 0)
            return Fail(problem, line.Where,
                        "'" + w.Text + "' is not a property; write NAME=value, as EDITCTRL=%F001.C012");
        std::string name = w.Text.substr(0, equals);
        if (!IsPickerProperty(name))
            return Fail(problem, line.Where,
                        "unknown property '" + name + "' (a picker has " + KnownProperties() + ")");
        if (picker->Properties.count(name))
            return Fail(problem, line.Where, "property " + name + " is given twice for picker " +
                                                 std::to_string(picker->Number));
        picker->Properties[name] = w.Text.substr(equals + 1);
        picker->Order.push_back(name);
        picker->Places[name] = line.Where;
    }
    return true;
}


bool ReadEdit(FormSpec* form, const Line& line, Problem* problem) {
    EditSpec edit;
    edit.Where = line.Where;
    if (!ReadNumber(*form, line, 1, &edit.Number, problem)) return false;
    bool placed = false;
    const std::vector<Word>& w = line.Words;
    for (size_t i = 2; i < w.size();) {
        const std::string key = w[i].Quoted ? "" : w[i].Text;
        if (key == "at") {
            if (i + 4 >= w.size())
                return Fail(problem, line.Where, "edit: 'at' takes four numbers: left top right bottom");
            long v[4];
            for (int k = 0; k < 4; ++k)
                if (w[i + 1 + k].Quoted || !ParseRange(w[i + 1 + k].Text, 0, 4000, &v[k]))
                    return Fail(problem, line.Where,
                                "edit: '" + w[i + 1 + k].Text + "' is not a pixel position (0 to 4000)");
            if (v[2] <= v[0] || v[3] <= v[1])
                return Fail(problem, line.Where,
                            "edit: the rectangle needs right > left and bottom > top");
            edit.Left = (int)v[0], edit.Top = (int)v[1], edit.Right = (int)v[2], edit.Bottom = (int)v[3];
            placed = true;
            i += 5;
        } else if (key == "text" || key == "label") {
            if (i + 1 >= w.size())
                return Fail(problem, line.Where, "edit: '" + key + "' needs a quoted text after it");
            (key == "text" ? edit.Text : edit.Label) = w[i + 1].Text;
            i += 2;
        } else {
            return Fail(problem, line.Where,
                        "edit: unexpected '" + w[i].Text + "' (expected at, text or label)");
        }
    }
    if (!placed)
        return Fail(problem, line.Where, "edit " + std::to_string(edit.Number) +
                                             ": its rectangle is missing (at LEFT TOP RIGHT BOTTOM)");
    form->Edits.push_back(edit);
    return true;
}

}  // namespace


bool ReadForm(const std::string& path, FormSpec* form, Problem* problem) {
    *form = FormSpec();
    form->Path = path;
    form->TitleWhere = Place{path, 0};
    std::vector<Line> lines;
    if (!ReadLines(path, &lines, problem)) return false;
    bool titled = false;
    for (const Line& line : lines) {
        const Word& first = line.Words[0];
        const std::string keyword = first.Quoted ? "" : first.Text;
        if (keyword == "form") {
            if (titled || !form->Edits.empty() || !form->Pickers.empty())
                return Fail(problem, line.Where, "form: the title comes once, before the controls");
            if (line.Words.size() != 2)
                return Fail(problem, line.Where, "form: write form \"Title\"");
            form->Title = line.Words[1].Text;
            form->TitleWhere = line.Where;
            titled = true;
        } else if (keyword == "edit") {
            if (!ReadEdit(form, line, problem)) return false;
        } else if (keyword == "picker") {
            PickerSpec picker;
            picker.Where = line.Where;
            if (!ReadNumber(*form, line, 1, &picker.Number, problem)) return false;
            if (!ReadProperties(line, 2, &picker, problem)) return false;
            form->Pickers.push_back(picker);
        } else if (!first.Quoted && first.Text.find('=') != std::string::npos) {
            if (form->Pickers.empty())
                return Fail(problem, line.Where,
                            "property '" + first.Text + "' outside a picker (start with picker NUMBER)");
            if (!ReadProperties(line, 0, &form->Pickers.back(), problem)) return false;
        } else {
            return Fail(problem, line.Where,
                        "unknown line '" + first.Text + "' (a form has form, edit and picker lines)");
        }
    }
    if (form->Edits.empty() && form->Pickers.empty())
        return Fail(problem, Place{path, 0}, "the form has no controls");
    return true;
}

}  // namespace cli
