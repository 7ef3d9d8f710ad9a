// cli_scenario.cpp: reading scenario steps.
#include "cli_scenario.h"

#include <string.h>

#include "cli_driver.h"

namespace cli {

using sfxhost::Arg;
using sfxhost::FindMethod;
using sfxhost::MethodResult;
using sfxhost::MethodShape;

const DialogItem DIALOG_LISTS[3] = {
    {"hour", sfxhost::DIALOG_HOUR_LIST, "the hour list"},
    {"min", sfxhost::DIALOG_MINUTE_LIST, "the minute list"},
    {"unit", sfxhost::DIALOG_UNIT_LIST, "the minute units list"},
};
const DialogItem DIALOG_BUTTONS[3] = {
    {"ok", IDOK, "OK"},
    {"cancel", IDCANCEL, "Cancel"},
    {"close", 0, "the caption's close button"},
};


bool Step::InDialog() const {
    return Kind >= StepKind::DIALOG_TAP_ROW;
}


bool Step::IsAction() const {
    return Kind == StepKind::TAP_FIELD || Kind == StepKind::TAP_POINT || Kind == StepKind::TYPE ||
           Kind == StepKind::KEY || Kind == StepKind::CALL;
}


namespace {

struct KeyName {
    const char* Name;
    UINT Code;
};
const KeyName KEYS[] = {
    {"tab", VK_TAB},     {"enter", VK_RETURN}, {"esc", VK_ESCAPE},  {"up", VK_UP},
    {"down", VK_DOWN},   {"left", VK_LEFT},    {"right", VK_RIGHT}, {"back", VK_BACK},
    {"space", VK_SPACE}, {"home", VK_HOME},    {"end", VK_END},     {"pageup", VK_PRIOR},
    {"pagedown", VK_NEXT},
};


bool ReadKey(const Word& word, KeyPress* key, std::string* why) {
    std::string name = Lower(word.Text);
    key->Name = word.Text;
    key->Shift = name.compare(0, 6, "shift+") == 0;
    if (key->Shift) name = name.substr(6);
    for (const KeyName& k : KEYS)
        if (name == k.Name) {
            key->Code = k.Code;
            return true;
        }
    *why = "unknown key '" + word.Text +
           "' (keys: Tab Enter Esc Up Down Left Right Back Space Home End PageUp PageDown, "
           "with shift+ in front for Shift)";
    return false;
}


const DialogItem* FindItem(const DialogItem* items, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (Lower(name) == items[i].Name) return &items[i];
    return nullptr;
}


std::string Joined(const std::vector<Word>& words) {
    std::string text;
    for (const Word& w : words) text += (text.empty() ? "" : " ") + (w.Quoted ? Quote(w.Text) : w.Text);
    return text;
}


// Reads the words from `index` on as arguments of the method.
bool ReadArgs(const std::vector<Word>& w, size_t index, int32_t method, bool lenient,
              std::vector<Arg>* args, std::string* why) {
    const MethodShape* shape = FindMethod(method);
    size_t given = w.size() - index;
    if (shape) {
        size_t wanted = strlen(shape->Shape);
        if (given != wanted) {
            *why = "method " + std::to_string(method) + " takes " +
                   (wanted ? std::to_string(wanted) + " argument" + (wanted > 1 ? "s" : "") + " (" +
                                 shape->Names + ")"
                           : std::string("no arguments")) +
                   ", not " + std::to_string(given);
            return false;
        }
    }
    for (size_t k = 0; k < given; ++k) {
        const Word& word = w[index + k];
        int32_t n = 0;
        bool is_int = !word.Quoted && ParseInt(word.Text, &n);
        char want = shape ? shape->Shape[k] : (is_int ? 'i' : word.Quoted ? 's' : '?');
        if (want == 'i') {
            if (!is_int) {
                std::string name = shape ? std::string(shape->Names) : "";
                *why = "argument " + std::to_string(k + 1) + " of method " + std::to_string(method) +
                       " must be an integer, not " + (word.Quoted ? Quote(word.Text) : "'" + word.Text + "'");
                return false;
            }
            args->push_back(Arg::Int(n));
        } else if (want == 's') {
            if (!word.Quoted && !lenient) {
                *why = "argument " + std::to_string(k + 1) + " of method " + std::to_string(method) +
                       " is a text: write it in double quotes, as \"" + word.Text + "\"";
                return false;
            }
            args->push_back(Arg::Str(word.Text));
        } else {
            *why = "argument '" + word.Text + "' is neither an integer nor a quoted text";
            return false;
        }
    }
    return true;
}


bool ReadField(const FormSpec& form, const Word& word, bool allow_none, uint16_t* field,
               std::string* why) {
    if (allow_none && !word.Quoted && word.Text == "none") {
        *field = 0;
        return true;
    }
    long n = 0;
    if (word.Quoted || !ParseRange(word.Text, 1, 65535, &n)) {
        *why = "'" + word.Text + "' is not a control number";
        return false;
    }
    if (!form.FindEdit(n)) {
        std::string fields;
        for (const EditSpec& e : form.Edits) fields += (fields.empty() ? "" : ", ") + std::to_string(e.Number);
        *why = "no edit field " + std::to_string(n) + " on the form" +
               (fields.empty() ? std::string(" (it has none)") : " (its fields: " + fields + ")");
        return false;
    }
    *field = (uint16_t)n;
    return true;
}


bool ReadPicker(const FormSpec& form, const Word& word, uint16_t* control, std::string* why) {
    long n = 0;
    if (word.Quoted || !ParseRange(word.Text, 1, 65535, &n)) {
        *why = "'" + word.Text + "' is not a control number";
        return false;
    }
    if (!form.FindPicker(n)) {
        std::string pickers;
        for (const PickerSpec& p : form.Pickers)
            pickers += (pickers.empty() ? "" : ", ") + std::to_string(p.Number);
        *why = "no picker control " + std::to_string(n) + " on the form" +
               (pickers.empty() ? std::string(" (it has none)") : " (its pickers: " + pickers + ")");
        return false;
    }
    *control = (uint16_t)n;
    return true;
}


const char* const MONTH_NAMES[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

int DaysInMonth(int year, int month) {
    static const int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}


// Reads `least` to `most` fields of digits parted by `separator`, the first
// of at most `first_digits` digits and the others of exactly 2 (the year
// of exactly 4: first_digits 4); nothing else. Fields not given stay 0.
bool ReadFields(const std::string& text, char separator, int least, int most, int first_digits, int* v) {
    int count = 0;
    size_t i = 0;
    for (;;) {
        size_t start = i;
        int value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
        size_t digits = i - start;
        bool ok = count == 0 ? (first_digits == 4 ? digits == 4 : digits >= 1 && digits <= (size_t)first_digits)
                             : digits == 2;
        if (!ok || count >= most) return false;
        v[count++] = value;
        if (i == text.size()) return count >= least;
        if (text[i++] != separator) return false;
    }
}


// clock HH:MM[:SS] [YYYY-MM-DD], or clock YYYY-MM-DD HH:MM[:SS], or clock real.
bool ReadClock(const std::vector<Word>& w, Step* step, std::string* why) {
    const char* usage = "clock takes HH:MM[:SS], optionally with a date YYYY-MM-DD, or 'real'";
    if (w.size() == 2 && w[1].Text == "real") {
        step->Kind = StepKind::CLOCK_REAL;
        return true;
    }
    if (w.size() < 2 || w.size() > 3) {
        *why = usage;
        return false;
    }
    int year = 2024, month = 1, day = 15, hour = -1, minute = 0, second = 0;
    for (size_t i = 1; i < w.size(); ++i) {
        const std::string& t = w[i].Text;
        int v[3] = {0, 0, 0};
        if (t.find('-') != std::string::npos) {
            if (!ReadFields(t, '-', 3, 3, 4, v)) {
                *why = "'" + t + "' is not a date YYYY-MM-DD; " + usage;
                return false;
            }
            if (v[0] < 1904 || v[0] > 2039 || v[1] < 1 || v[1] > 12) {
                *why = "the date " + t + " is out of range (1904-01-01 to 2039-12-31)";
                return false;
            }
            int days = DaysInMonth(v[0], v[1]);
            if (v[2] < 1 || v[2] > days) {
                *why = "the date " + t + " does not exist: " + MONTH_NAMES[v[1] - 1] + " " +
                       std::to_string(v[0]) + " has " + std::to_string(days) + " days";
                return false;
            }
            year = v[0], month = v[1], day = v[2];
            continue;
        }
        if (!ReadFields(t, ':', 2, 3, 2, v) || v[0] > 23 || v[1] > 59 || v[2] > 59) {
            *why = "'" + t + "' is not a time of day HH:MM[:SS]; " + usage;
            return false;
        }
        hour = v[0], minute = v[1], second = v[2];
    }
    if (hour < 0) {
        *why = usage;
        return false;
    }
    SYSTEMTIME& s = step->Clock;
    s.wYear = (WORD)year;
    s.wMonth = (WORD)month;
    s.wDay = (WORD)day;
    s.wHour = (WORD)hour;
    s.wMinute = (WORD)minute;
    s.wSecond = (WORD)second;
    s.wMilliseconds = 0;
    // Zeller-style day of the week, 0 Sunday.
    int y = year, m = month;
    if (m < 3) m += 12, y -= 1;
    int k = y % 100, j = y / 100;
    int h = (day + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 Saturday
    s.wDayOfWeek = (WORD)((h + 6) % 7);
    step->Kind = StepKind::CLOCK;
    return true;
}


bool ReadListCheck(const std::vector<Word>& w, size_t index, ListCheck* check, std::string* why) {
    if (index >= w.size()) {
        *why = "say what to expect of the list: items, count, selection, selected, top or hidden";
        return false;
    }
    while (index < w.size()) {
        const std::string key = w[index].Quoted ? "" : Lower(w[index].Text);
        ++index;
        long n = 0;
        if (key == "hidden") {
            check->Hidden = true;
        } else if (key == "items") {
            check->CheckItems = true;
            while (index < w.size() && w[index].Quoted) check->Items.push_back(w[index++].Text);
        } else if (key == "count" || key == "top") {
            if (index >= w.size() || !ParseRange(w[index].Text, 0, 100000, &n)) {
                *why = key + " takes a number";
                return false;
            }
            ++index;
            if (key == "count") check->CheckCount = true, check->Count = (int)n;
            else check->CheckTop = true, check->Top = (int)n;
        } else if (key == "selection") {
            if (index < w.size() && w[index].Text == "none" && !w[index].Quoted) {
                check->CheckSelection = true, check->Selection = -1;
            } else if (index < w.size() && ParseRange(w[index].Text, 0, 100000, &n)) {
                check->CheckSelection = true, check->Selection = (int)n;
            } else {
                *why = "selection takes a row number (from 0) or none";
                return false;
            }
            ++index;
        } else if (key == "selected") {
            if (index >= w.size() || !w[index].Quoted) {
                *why = "selected takes the selected row's text in quotes";
                return false;
            }
            check->CheckSelected = true, check->Selected = w[index++].Text;
        } else {
            *why = "unexpected '" + w[index - 1].Text +
                   "' (a list check is items \"..\" ..., count N, selection N|none, selected \"..\", top N, hidden)";
            return false;
        }
    }
    return true;
}


bool ReadDialogStep(const std::vector<Word>& w, Step* step, std::string* why) {
    const std::string verb = w.size() > 1 ? Lower(w[1].Text) : "";
    if (verb == "tap" || verb == "select") {
        if (verb == "tap" && w.size() == 3 && (step->Button = FindItem(DIALOG_BUTTONS, 3, w[2].Text))) {
            step->Kind = StepKind::DIALOG_TAP_BUTTON;
            return true;
        }
        if (w.size() != 4 || !(step->List = FindItem(DIALOG_LISTS, 3, w[2].Text))) {
            *why = verb == "tap" ? "dialog tap takes ok, cancel, close, or a list (hour, min, unit) and a row"
                                 : "dialog select takes a list (hour, min, unit) and a row";
            return false;
        }
        step->Kind = verb == "tap" ? StepKind::DIALOG_TAP_ROW : StepKind::DIALOG_SELECT_ROW;
        long row = 0;
        if (w[3].Quoted) step->RowText = w[3].Text;
        else if (ParseRange(w[3].Text, 0, 100000, &row)) step->Row = (int)row;
        else {
            *why = "the row is a number from 0 or the row's text in quotes, not '" + w[3].Text + "'";
            return false;
        }
        return true;
    }
    if (verb == "key") {
        if (w.size() < 3) {
            *why = "dialog key takes one or more key names";
            return false;
        }
        step->Kind = StepKind::DIALOG_KEY;
        for (size_t i = 2; i < w.size(); ++i) {
            KeyPress key;
            if (!ReadKey(w[i], &key, why)) return false;
            step->Keys.push_back(key);
        }
        return true;
    }
    if (verb == "show" && w.size() == 2) {
        step->Kind = StepKind::DIALOG_SHOW;
        return true;
    }
    if (verb == "expect") {
        const std::string what = w.size() > 2 ? Lower(w[2].Text) : "";
        if (what == "caption" && w.size() == 4 && w[3].Quoted) {
            step->Kind = StepKind::DIALOG_EXPECT_CAPTION;
            step->Text = w[3].Text;
            return true;
        }
        if (what == "closed" && w.size() == 3) {
            step->Kind = StepKind::DIALOG_EXPECT_CLOSED;
            return true;
        }
        if ((step->List = FindItem(DIALOG_LISTS, 3, what))) {
            step->Kind = StepKind::DIALOG_EXPECT_LIST;
            return ReadListCheck(w, 3, &step->Check, why);
        }
        *why = "dialog expect takes caption \"TEXT\", closed, or a list (hour, min, unit) and its checks";
        return false;
    }
    *why = "unknown dialog step '" + (w.size() > 1 ? w[1].Text : std::string()) +
           "' (dialog tap, select, key, show, expect)";
    return false;
}


bool ReadExpect(const std::vector<Word>& w, const FormSpec& form, Step* step, std::string* why) {
    const std::string what = w.size() > 1 ? Lower(w[1].Text) : "";
    if (what == "text") {
        if (w.size() != 4 || !w[3].Quoted) {
            *why = "write expect text FIELD \"TEXT\"";
            return false;
        }
        step->Kind = StepKind::EXPECT_TEXT;
        step->Text = w[3].Text;
        return ReadField(form, w[2], false, &step->Field, why);
    }
    if (what == "focus") {
        if (w.size() != 3) {
            *why = "write expect focus FIELD, or expect focus none";
            return false;
        }
        step->Kind = StepKind::EXPECT_FOCUS;
        return ReadField(form, w[2], true, &step->Field, why);
    }
    if (what == "result") {
        step->Kind = StepKind::EXPECT_RESULT;
        if (w.size() == 3 && w[2].Quoted) {
            step->ResultKind = MethodResult::STRING;
            step->Text = w[2].Text;
            return true;
        }
        if (w.size() == 3 && w[2].Text == "none") {
            step->ResultKind = MethodResult::NONE;
            return true;
        }
        if (w.size() == 3 && ParseInt(w[2].Text, &step->Number)) {
            step->ResultKind = MethodResult::INT;
            return true;
        }
        *why = "expect result takes an integer, a quoted text or none";
        return false;
    }
    if (what == "error") {
        step->Kind = StepKind::EXPECT_ERROR;
        if (w.size() == 3 && !w[2].Quoted && w[2].Text == "none") {
            step->NoneExpected = true;
            return true;
        }
        if ((w.size() == 3 || w.size() == 4) && w[2].Quoted) {
            step->Text = w[2].Text;
            if (w.size() == 4) {
                if (!ParseInt(w[3].Text, &step->Number)) {
                    *why = "the error's number must be an integer, not '" + w[3].Text + "'";
                    return false;
                }
                step->HasNumber = true;
            }
            return true;
        }
        *why = "write expect error \"TEXT\" [NUMBER], or expect error none";
        return false;
    }
    if (what == "message") {
        step->Kind = StepKind::EXPECT_MESSAGE;
        size_t at = 2;
        if (w.size() > 2 && !w[2].Quoted && w[2].Text == "contains") step->Contains = true, at = 3;
        if (w.size() == at + 1 && !w[at].Quoted && w[at].Text == "none") {
            step->NoneExpected = true;
            return true;
        }
        if (w.size() != at + 1 || !w[at].Quoted) {
            *why = "write expect message \"TEXT\", expect message contains \"TEXT\" or expect message none";
            return false;
        }
        step->Text = w[at].Text;
        return true;
    }
    *why = "unknown expectation '" + (w.size() > 1 ? w[1].Text : std::string()) +
           "' (expect text, focus, result, error, message)";
    return false;
}

}  // namespace


std::string MethodArguments(int32_t method) {
    const MethodShape* shape = FindMethod(method);
    return shape ? shape->Names : "";
}


bool ReadStep(const Line& line, const FormSpec& form, bool lenient, bool dialog_open, Step* step,
              std::string* why) {
    *step = Step();
    step->Where = line.Where;
    step->Source = Joined(line.Words);
    std::vector<Word> w = line.Words;
    const std::string verb = w[0].Quoted ? "" : Lower(w[0].Text);
    if (verb == "dialog") return ReadDialogStep(w, step, why);
    if (lenient && dialog_open &&
        (verb == "tap" || verb == "select" || verb == "key" || verb == "expect" || verb == "show")) {
        w.insert(w.begin(), Word{"dialog", false});
        return ReadDialogStep(w, step, why);
    }
    if (verb == "clock") return ReadClock(w, step, why);
    if (verb == "locale") {
        if (w.size() != 2) {
            *why = "write locale NAME, as locale en-US";
            return false;
        }
        std::string names;
        bool known = false;
        for (const std::string& name : LocaleNames()) {
            names += (names.empty() ? "" : ", ") + name;
            known = known || name == w[1].Text;
        }
        if (!known) {
            *why = "no locale '" + w[1].Text + "' (there are " + names + ")";
            return false;
        }
        step->Kind = StepKind::LOCALE;
        step->Text = w[1].Text;
        return true;
    }
    if (verb == "tap") {
        if (w.size() == 2) {
            step->Kind = StepKind::TAP_FIELD;
            return ReadField(form, w[1], false, &step->Field, why);
        }
        long x = 0, y = 0;
        if (w.size() == 3 && ParseRange(w[1].Text, 0, FORM_WIDTH - 1, &x) &&
            ParseRange(w[2].Text, 0, FORM_HEIGHT - 1, &y)) {
            step->Kind = StepKind::TAP_POINT;
            step->X = (int)x, step->Y = (int)y;
            return true;
        }
        *why = "tap takes an edit field's number, or a point X Y of the form (0 to " +
               std::to_string(FORM_WIDTH - 1) + ", 0 to " + std::to_string(FORM_HEIGHT - 1) + ")";
        return false;
    }
    if (verb == "type") {
        if (w.size() != 2 || (!w[1].Quoted && !lenient)) {
            *why = "write type \"TEXT\"";
            return false;
        }
        step->Kind = StepKind::TYPE;
        step->Text = w[1].Text;
        return true;
    }
    if (verb == "key") {
        if (w.size() < 2) {
            *why = "key takes one or more key names";
            return false;
        }
        step->Kind = StepKind::KEY;
        for (size_t i = 1; i < w.size(); ++i) {
            KeyPress key;
            if (!ReadKey(w[i], &key, why)) return false;
            step->Keys.push_back(key);
        }
        return true;
    }
    if (verb == "call") {
        if (w.size() < 3) {
            *why = "write call PICKER METHOD [ARGUMENTS...]";
            return false;
        }
        step->Kind = StepKind::CALL;
        if (!ReadPicker(form, w[1], &step->Control, why)) return false;
        if (w[2].Quoted || !ParseInt(w[2].Text, &step->Method)) {
            *why = "the method number must be an integer, not '" + w[2].Text + "'";
            return false;
        }
        return ReadArgs(w, 3, step->Method, lenient, &step->Args, why);
    }
    if (verb == "show" && w.size() == 1) {
        step->Kind = StepKind::SHOW;
        return true;
    }
    if (verb == "expect") return ReadExpect(w, form, step, why);
    *why = "unknown step '" + w[0].Text +
           "' (steps: clock, locale, tap, type, key, call, show, expect, dialog ...)";
    return false;
}


bool ReadScenario(const std::string& path, const FormSpec& form, std::vector<Step>* steps,
                  Problem* problem) {
    steps->clear();
    std::vector<Line> lines;
    if (!ReadLines(path, &lines, problem)) return false;
    for (const Line& line : lines) {
        Step step;
        std::string why;
        if (!ReadStep(line, form, false, false, &step, &why)) {
            problem->Where = line.Where;
            problem->Text = why;
            return false;
        }
        if (step.InDialog() && (steps->empty() || (!steps->back().IsAction() && !steps->back().InDialog()))) {
            problem->Where = line.Where;
            problem->Text = std::string("the picker is not open ") +
                            (steps->empty() ? "at the scenario's first step" : "after " + steps->back().Source) +
                            ": a dialog step must follow the step that opens the picker "
                            "(tap, type, key or call) or another dialog step";
            return false;
        }
        steps->push_back(step);
    }
    return true;
}

}  // namespace cli
