// cli_check.cpp: the form's quiet mistakes.
#include "cli_check.h"

#include "cli_encoding.h"

#include <ctype.h>
#include <stdio.h>

#include <algorithm>

namespace cli {

std::string Finding::Describe() const {
    return Where.Describe() + (Note ? ": note: " : ": warning: ") + Text;
}


int CountWarnings(const std::vector<Finding>& findings) {
    int n = 0;
    for (const Finding& f : findings) n += f.Note ? 0 : 1;
    return n;
}


long ReadLikeModule(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isspace((unsigned char)text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && isdigit((unsigned char)text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > 0x7FFFFFFFLL) v = 0x80000000LL;  // keeps out-of-range values out of range
    }
    return (long)(negative ? -v : v);
}


uint16_t BoundField(const FormSpec& form, const PickerSpec& picker, long* number) {
    if (number) *number = 0;
    auto found = picker.Properties.find("EDITCTRL");
    if (found == picker.Properties.end()) return 0;
    const std::string& ref = found->second;
    if (ref.size() != 10 || ref[0] != '%' || ref[1] != 'F' || ref[5] != '.' || ref[6] != 'C') return 0;
    uint16_t n = (uint16_t)(unsigned long)ReadLikeModule(ref.substr(7));
    if (number) *number = n;
    return form.FindEdit(n) ? n : 0;
}


namespace {

// The pictures of TIMEFORMAT 0 to 8, with 21:05 written in each.
const char* const PICTURES[sfxhost::TIMEFORMAT_MAX + 1] = {
    "h:mm, 9:05",  "h:mm tt, 9:05 PM", "H:mm, 21:05", "h.mm, 9.05", "h.mm tt, 9.05 PM",
    "H.mm, 21.05", "h tt, 9 PM",       "H, 21",       "H,mm, 21,05",
};


std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}


bool PlainInteger(const std::string& text) {
    int32_t ignored = 0;
    return ParseInt(text, &ignored);
}


std::string FieldList(const FormSpec& form) {
    std::string list;
    for (const EditSpec& e : form.Edits) list += (list.empty() ? "" : ", ") + std::to_string(e.Number);
    return list.empty() ? "the form has no fields" : "fields: " + list;
}


// A reference as the module reads it, for the first field of the form.
std::string ExampleRef(const FormSpec& form) {
    uint16_t n = 12;
    for (const EditSpec& e : form.Edits)
        if (e.Number <= 999) {
            n = e.Number;
            break;
        }
    char ref[16];
    snprintf(ref, sizeof ref, "%%F001.C%03u", (unsigned)n);
    return ref;
}


class Checker {
public:
    Checker(const FormSpec& form, UINT code_page) : form_(form), code_page_(code_page) {}
    std::vector<Finding> Run();

private:
    void Warn(const Place& where, const std::string& text) { found_.push_back({where, text, false}); }
    void Note(const Place& where, const std::string& text) { found_.push_back({where, text, true}); }
    Place Where(const PickerSpec& p, const char* name) const {
        auto at = p.Places.find(name);
        return at == p.Places.end() ? p.Where : at->second;
    }
    void Binding(const PickerSpec& p);
    void Numbers(const PickerSpec& p);
    void Title(const PickerSpec& p);
    void Modes(const PickerSpec& p);
    void Fields();

    const FormSpec& form_;
    UINT code_page_;
    std::vector<Finding> found_;
};


void Checker::Binding(const PickerSpec& p) {
    const std::string who = "picker " + std::to_string(p.Number) + ": ";
    auto ref = p.Properties.find("EDITCTRL");
    if (ref == p.Properties.end()) {
        Warn(p.Where, who + "no EDITCTRL: the picker binds no field and opens only from a script (" +
                          FieldList(form_) + ")");
        return;
    }
    long named = 0;
    if (BoundField(form_, p, &named)) return;
    const std::string what = who + "EDITCTRL=" + ref->second;
    const std::string& r = ref->second;
    bool shaped = r.size() == 10 && r[0] == '%' && r[1] == 'F' && r[5] == '.' && r[6] == 'C';
    if (!shaped)
        Warn(Where(p, "EDITCTRL"), what + " binds nothing: a reference is ten characters with a capital F "
                                          "and C, as " + ExampleRef(form_) + " (" + FieldList(form_) + ")");
    else if (form_.FindPicker(named))
        Warn(Where(p, "EDITCTRL"), what + " names picker " + std::to_string(named) +
                                       ", not an edit field (" + FieldList(form_) + ")");
    else
        Warn(Where(p, "EDITCTRL"), what + " binds nothing (" + FieldList(form_) + ")");
}


void Checker::Numbers(const PickerSpec& p) {
    const std::string who = "picker " + std::to_string(p.Number) + ": ";
    for (const auto& property : p.Properties) {
        const std::string& name = property.first;
        const std::string& text = property.second;
        if (name == "EDITCTRL" || name == "FORMTITLE") continue;
        bool plain = !text.empty() && text.find_first_of(" \t\"#\\") == std::string::npos;
        const std::string given = who + name + "=" + (plain ? text : Quote(text));
        long v = ReadLikeModule(text);
        Place at = Where(p, name.c_str());
        if (!PlainInteger(text)) {
            if (PlainInteger(Trimmed(text))) {
                Note(at, given + " has blanks around the number: the module reads " + std::to_string(v));
            } else {
                Warn(at, given + " is not a number: the module reads it as " + std::to_string(v));
                if (name != "HMODE" && name != "MMODE" && name != "STARTPOS") continue;
            }
        }
        if (name == "HMODE" && (v < 0 || v > sfxhost::HMODE_MAX)) {
            Warn(at, given + " is outside 0.." + std::to_string(sfxhost::HMODE_MAX) +
                         ": the module ignores it and keeps 0 (a time of day)");
        } else if (name == "MMODE" && !sfxhost::IsMinuteMode((int32_t)v)) {
            std::string modes;
            for (int mode : sfxhost::MMODE_VALUES) modes += (modes.empty() ? "" : ", ") + std::to_string(mode);
            Warn(at, given + " is not one of " + modes + ": the module ignores it and keeps 0 "
                             "(a list of tens and a list of units)");
        } else if (name == "STARTPOS" && (v < sfxhost::STARTPOS_MIN || v > sfxhost::STARTPOS_MAX)) {
            Warn(at, given + " is outside " + std::to_string(sfxhost::STARTPOS_MIN) + ".." +
                         std::to_string(sfxhost::STARTPOS_MAX) + ": the module shows the preset hour in row " +
                         std::to_string(v < sfxhost::STARTPOS_MIN ? sfxhost::STARTPOS_MIN : sfxhost::STARTPOS_MAX) +
                         " of the list");
        } else if (name == "TIMEFORMAT" && (v < 0 || v > sfxhost::TIMEFORMAT_MAX)) {
            // 24 for a 24-hour format, 12 for a 12-hour one, 15 for 1 mistyped:
            // the picture whose index is the first digit.
            std::string digits = std::to_string(v);
            if (v > sfxhost::TIMEFORMAT_MAX && digits[0] <= '0' + sfxhost::TIMEFORMAT_MAX)
                Warn(at, given + " is outside 0..8: the picker writes times in the system format; did you mean " +
                             digits.substr(0, 1) + " (" + PICTURES[digits[0] - '0'] + ")?");
            else
                Note(at, given + " is outside 0..8: the picker writes times in the system's time format");
        }
    }
}


// Settings that the others make moot: time-of-day settings on a duration
// picker, and a field that EMPTYONLY closes to all input.
void Checker::Modes(const PickerSpec& p) {
    const std::string who = "picker " + std::to_string(p.Number) + ": ";
    auto value = [&p](const char* name, bool* given) {
        auto at = p.Properties.find(name);
        *given = at != p.Properties.end();
        return *given ? ReadLikeModule(at->second) : 0L;
    };
    auto text = [&p](const char* name) { return p.Properties.at(name); };
    bool has_hmode = false, has_format = false, has_current = false, has_empty = false, has_edits = false;
    long hmode = value("HMODE", &has_hmode);
    value("TIMEFORMAT", &has_format);
    long current = value("USECURRTIME", &has_current);
    long empty = value("EMPTYONLY", &has_empty);
    long edits = value("ALLOWEDITS", &has_edits);
    if (hmode >= 1 && hmode <= 100) {
        const std::string mode = " on a duration picker (HMODE=" + text("HMODE") + "): the module ignores it there";
        if (has_format)
            Warn(Where(p, "TIMEFORMAT"), who + "TIMEFORMAT=" + text("TIMEFORMAT") + mode +
                                             " (durations are written as H:MM)");
        if (has_current && current != 0)
            Warn(Where(p, "USECURRTIME"), who + "USECURRTIME=" + text("USECURRTIME") + mode +
                                              " (a duration starts from the field's text)");
    }
    uint16_t field = BoundField(form_, p);
    const EditSpec* edit = field ? form_.FindEdit(field) : nullptr;
    if (has_empty && empty != 0 && edits == 0 && edit && !edit->Text.empty())
        Warn(Where(p, "EMPTYONLY"), who + "EMPTYONLY=" + text("EMPTYONLY") + " without ALLOWEDITS=1, and field " +
                                        std::to_string(field) + " starts with text (" + Quote(edit->Text) +
                                        "): the field takes no input at all; each time it gets the focus, the "
                                        "focus is taken away again");
}


// The module keeps FORMTITLE_BYTES bytes of the title, in the host's code page.
void Checker::Title(const PickerSpec& p) {
    auto title = p.Properties.find("FORMTITLE");
    const size_t most = sfxhost::FORMTITLE_BYTES;
    if (title == p.Properties.end()) return;
    std::string host, ignored;
    if (!ToHostText(title->second, code_page_, &host, &ignored)) return;  // bad input, reported by run
    if (host.size() <= most) return;
    bool ascii = host.size() == title->second.size();
    Warn(Where(p, "FORMTITLE"), "picker " + std::to_string(p.Number) + ": FORMTITLE has " +
                                    std::to_string(host.size()) +
                                    (ascii ? " characters" : " bytes in code page " + std::to_string(code_page_)) +
                                    ": the caption shows the first " + std::to_string(most) + ", " +
                                    Quote(FromHostText(host.substr(0, most), code_page_)));
}


void Checker::Fields() {
    const bool beside = LabelsBeside(form_);
    for (size_t i = 0; i < form_.Edits.size(); ++i) {
        const EditSpec& e = form_.Edits[i];
        const std::string who = "edit " + std::to_string(e.Number) + ": ";
        if (!LabelFits(e, beside)) {
            int room = LabelRoom(e, beside);
            std::string shown;
            int n = 0;
            for (size_t k = 0; k < e.Label.size(); ++k) {
                if (!IsContinuation((unsigned char)e.Label[k]) && n++ == room) break;
                shown += e.Label[k];
            }
            bool elsewhere = LabelFits(e, !beside);
            Warn(e.Where, who + "the label " + Quote(e.Label) + " does not fit " + (beside ? "beside" : "above") +
                              " the field, where the form's labels go" +
                              (elsewhere ? std::string(" (other labels do not fit ") + (beside ? "above" : "beside") +
                                               " theirs)"
                                         : std::string(" (nor does it fit ") + (beside ? "above" : "beside") + ")") +
                              ": " + (room > 0 ? "it is cut to about " + std::to_string(room) + " characters, " +
                                                     Quote(shown)
                                               : std::string("it is not shown")));
        }
        if (e.Right > FORM_WIDTH || e.Bottom > FORM_HEIGHT)
            Warn(e.Where, who + "at " + std::to_string(e.Left) + " " + std::to_string(e.Top) + " " +
                              std::to_string(e.Right) + " " + std::to_string(e.Bottom) + " reaches off the " +
                              std::to_string(FORM_WIDTH) + " x " + std::to_string(FORM_HEIGHT) + " screen");
        for (size_t k = 0; k < i; ++k) {
            const EditSpec& o = form_.Edits[k];
            if (e.Left < o.Right && o.Left < e.Right && e.Top < o.Bottom && o.Top < e.Bottom)
                Warn(e.Where, who + "overlaps edit " + std::to_string(o.Number) + " (line " +
                                  std::to_string(o.Where.Line) + ")");
        }
    }
}


std::vector<Finding> Checker::Run() {
    Fields();
    for (size_t i = 0; i < form_.Pickers.size(); ++i) {
        const PickerSpec& p = form_.Pickers[i];
        Binding(p);
        Numbers(p);
        Title(p);
        Modes(p);
        uint16_t field = BoundField(form_, p);
        for (size_t k = 0; field && k < i; ++k)
            if (BoundField(form_, form_.Pickers[k]) == field)
                Warn(Where(p, "EDITCTRL"), "picker " + std::to_string(p.Number) + ": binds field " +
                                               std::to_string(field) + ", as picker " +
                                               std::to_string(form_.Pickers[k].Number) + " does (line " +
                                               std::to_string(form_.Pickers[k].Where.Line) + ")");
    }
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Finding& a, const Finding& b) { return a.Where.Line < b.Where.Line; });
    return found_;
}

}  // namespace


std::vector<Finding> CheckForm(const FormSpec& form, UINT code_page) {
    return Checker(form, code_page).Run();
}


void CheckTapOpens(const FormSpec& form, const std::vector<Step>& steps, size_t index,
                   std::vector<Finding>* found) {
    const Step& tap = steps[index];
    if (tap.Kind != StepKind::TAP_FIELD || index + 1 >= steps.size() || !steps[index + 1].InDialog()) return;
    for (const PickerSpec& p : form.Pickers)
        if (BoundField(form, p) == tap.Field) return;
    found->push_back({tap.Where,
                      "tap " + std::to_string(tap.Field) + " is followed by dialog steps, but no picker binds field " +
                          std::to_string(tap.Field) + ": the picker will not open",
                      false});
}


std::vector<Finding> CheckScenario(const FormSpec& form, const std::vector<Step>& steps) {
    std::vector<Finding> found;
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].Entry && steps[i].Entry->Check) steps[i].Entry->Check(form, steps, i, &found);
    return found;
}

}  // namespace cli
