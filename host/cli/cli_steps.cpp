// cli_steps.cpp: the step table, every step a row (how it is written, read,
// acted out and checked, and its line in the help), and the readers of its
// rows. docs/sfxhost.md lists the same help lines.
#include <string.h>

#include <algorithm>

#include "cli_check.h"
#include "cli_runners.h"
#include "cli_scenario.h"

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


namespace {

bool ReadKey(const Word& word, KeyPress* key, std::string* why) {
    std::string name = Lower(word.Text);
    key->Name = word.Text;
    key->Shift = name.compare(0, 6, "shift+") == 0;
    if (key->Shift) name = name.substr(6);
    std::string names;
    for (const KeyName& k : KEY_NAMES) {
        if (name == Lower(k.Name)) {
            key->Code = k.Code;
            return true;
        }
        names += (names.empty() ? "" : " ") + std::string(k.Name);
    }
    *why = "unknown key '" + word.Text + "' (keys: " + names + ", with shift+ in front for Shift)";
    return false;
}


bool ReadKeys(const std::vector<Word>& w, size_t from, const char* step, Step* out, std::string* why) {
    if (w.size() <= from) {
        *why = std::string(step) + " takes one or more key names";
        return false;
    }
    for (size_t i = from; i < w.size(); ++i) {
        KeyPress key;
        if (!ReadKey(w[i], &key, why)) return false;
        out->Keys.push_back(key);
    }
    return true;
}


const DialogItem* FindItem(const DialogItem* items, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; ++i)
        if (Lower(name) == items[i].Name) return &items[i];
    return nullptr;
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

// The calendar is the system's: a day exists when SystemTimeToFileTime
// takes it and FileTimeToSystemTime gives the same day back (Wine's
// SystemTimeToFileTime takes February 29 of every year, and moves it on).
bool DateExists(int year, int month, int day) {
    SYSTEMTIME t{}, back{};
    t.wYear = (WORD)year, t.wMonth = (WORD)month, t.wDay = (WORD)day;
    FILETIME file;
    return SystemTimeToFileTime(&t, &file) && FileTimeToSystemTime(&file, &back) && back.wYear == t.wYear &&
           back.wMonth == t.wMonth && back.wDay == t.wDay;
}


int DaysInMonth(int year, int month) {
    int days = 31;
    while (days > 28 && !DateExists(year, month, days)) --days;
    return days;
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


std::string TwoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}


// clock HH:MM[:SS] [YYYY-MM-DD], or clock YYYY-MM-DD HH:MM[:SS], or clock real.
// A word with ':' is the time, one with '-' the date; each message names the
// word that is wrong and what it should be.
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
    bool dated = false;
    for (size_t i = 1; i < w.size(); ++i) {
        const std::string& t = w[i].Text;
        const std::string lower = Lower(t);
        int v[3] = {0, 0, 0};
        if (lower == "am" || lower == "pm") {
            std::string written;
            if (hour >= 1 && hour <= 12)
                written = " (write " + TwoDigits(hour % 12 + (lower == "pm" ? 12 : 0)) + ":" + TwoDigits(minute) +
                          " for " + w[i - 1].Text + " " + t + ")";
            *why = "'" + t + "': 12-hour times are not taken; clock takes the time of day from 00:00 to 23:59" +
                   written + ", and the date, when given, as YYYY-MM-DD";
            return false;
        }
        if (t.find(':') != std::string::npos) {
            if (!ReadFields(t, ':', 2, 3, 2, v) || v[0] > 23 || v[1] > 59 || v[2] > 59) {
                *why = "'" + t + "' is not a time of day HH:MM[:SS] (00:00 to 23:59:59); " + usage;
                return false;
            }
            if (hour >= 0) {
                *why = "clock takes one time of day, not two ('" + w[1].Text + "' and '" + t + "')";
                return false;
            }
            hour = v[0], minute = v[1], second = v[2];
            continue;
        }
        if (t.find_first_of("-./") == std::string::npos) {
            *why = "'" + t + "' is neither a time of day HH:MM[:SS] nor a date YYYY-MM-DD; " + usage;
            return false;
        }
        if (t.find('-') == std::string::npos || !ReadFields(t, '-', 3, 3, 4, v)) {
            *why = "'" + t + "' is not a date of the form YYYY-MM-DD: the year's four digits first, then the "
                   "month's two and the day's two, parted by '-' (2024-01-15)";
            return false;
        }
        if (dated) {
            *why = "clock takes one date, not two ('" + w[1].Text + "' and '" + t + "')";
            return false;
        }
        if (v[0] < 1904 || v[0] > 2039 || v[1] < 1 || v[1] > 12) {
            *why = "the date " + t + " is out of range (1904-01-01 to 2039-12-31)";
            return false;
        }
        if (!DateExists(v[0], v[1], v[2])) {
            int days = DaysInMonth(v[0], v[1]);
            *why = "the date " + t + " does not exist: " + MONTH_NAMES[v[1] - 1] + " " + std::to_string(v[0]) +
                   " has " + std::to_string(days) + " days";
            return false;
        }
        year = v[0], month = v[1], day = v[2];
        dated = true;
    }
    if (hour < 0) {
        *why = "the time of day is missing: " + std::string(usage);
        return false;
    }
    SYSTEMTIME s{};
    s.wYear = (WORD)year;
    s.wMonth = (WORD)month;
    s.wDay = (WORD)day;
    s.wHour = (WORD)hour;
    s.wMinute = (WORD)minute;
    s.wSecond = (WORD)second;
    // The day of the week, from the system's calendar.
    FILETIME file;
    if (!SystemTimeToFileTime(&s, &file) || !FileTimeToSystemTime(&file, &step->Clock)) {
        *why = "the system cannot read the time " + w[1].Text;
        return false;
    }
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


bool ReadDialogRow(const std::vector<Word>& w, Step* step, std::string* why) {
    long row = 0;
    if (w[3].Quoted) step->RowText = w[3].Text;
    else if (ParseRange(w[3].Text, 0, 100000, &row)) step->Row = (int)row;
    else {
        *why = "the row is a number from 0 or the row's text in quotes, not '" + w[3].Text + "'";
        return false;
    }
    return true;
}


// ---- The readers of the step table, one a row ---------------------------------

bool ReadClockStep(const StepWords& in, Step* step, std::string* why) {
    return ReadClock(in.W, step, why);
}


bool ReadLocale(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
    if (w.size() != 2) {
        *why = "write locale NAME, as locale en-US";
        return false;
    }
    std::string names;
    bool known = false;
    for (const std::string& name : in.Locales) {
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


bool ReadTap(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
    if (w.size() == 2) {
        step->Kind = StepKind::TAP_FIELD;
        return ReadField(in.Form, w[1], false, &step->Field, why);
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


bool ReadType(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
    if (w.size() != 2 || (!w[1].Quoted && !in.Lenient)) {
        *why = "write type \"TEXT\"";
        return false;
    }
    step->Kind = StepKind::TYPE;
    step->Text = w[1].Text;
    return true;
}


bool ReadKeyStep(const StepWords& in, Step* step, std::string* why) {
    step->Kind = StepKind::KEY;
    return ReadKeys(in.W, 1, "key", step, why);
}


bool ReadCall(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
    if (w.size() < 3) {
        *why = "write call PICKER METHOD [ARGUMENTS...]";
        return false;
    }
    if (!ReadPicker(in.Form, w[1], &step->Control, why)) return false;
    if (w[2].Quoted || !ParseInt(w[2].Text, &step->Method)) {
        *why = "the method number must be an integer, not '" + w[2].Text + "'";
        return false;
    }
    return ReadArgs(w, 3, step->Method, in.Lenient, &step->Args, why);
}


// A step that is its keyword alone: show, dialog show.
bool ReadKeywordAlone(const StepWords& in, Step* step, std::string* why) {
    const char* keyword = step->Entry->Keyword;
    if (in.W.size() == 1 + (size_t)std::count(keyword, keyword + strlen(keyword), ' ')) return true;
    *why = std::string(keyword) + " takes nothing";
    return false;
}


bool ReadExpectText(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
    step->Contains = w.size() == 5 && !w[3].Quoted && Lower(w[3].Text) == "contains";
    if (w.size() != (step->Contains ? 5u : 4u) || !w.back().Quoted) {
        *why = "write expect text FIELD \"TEXT\", or expect text FIELD contains \"TEXT\"";
        return false;
    }
    step->Text = w.back().Text;
    return ReadField(in.Form, w[2], false, &step->Field, why);
}


bool ReadExpectFocus(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
    if (w.size() != 3) {
        *why = "write expect focus FIELD, or expect focus none";
        return false;
    }
    return ReadField(in.Form, w[2], true, &step->Field, why);
}


bool ReadExpectResult(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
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


bool ReadExpectError(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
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


bool ReadExpectMessage(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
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


bool ReadDialogTap(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
    if (w.size() == 3 && (step->Button = FindItem(DIALOG_BUTTONS, 3, w[2].Text))) return true;
    if (w.size() != 4 || !(step->List = FindItem(DIALOG_LISTS, 3, w[2].Text))) {
        *why = "dialog tap takes ok, cancel, close, or a list (hour, min, unit) and a row";
        return false;
    }
    step->Kind = StepKind::DIALOG_TAP_ROW;
    return ReadDialogRow(w, step, why);
}


bool ReadDialogSelect(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
    if (w.size() != 4 || !(step->List = FindItem(DIALOG_LISTS, 3, w[2].Text))) {
        *why = "dialog select takes a list (hour, min, unit) and a row";
        return false;
    }
    return ReadDialogRow(w, step, why);
}


bool ReadDialogKey(const StepWords& in, Step* step, std::string* why) {
    return ReadKeys(in.W, 2, "dialog key", step, why);
}


const char DIALOG_EXPECT_USAGE[] =
    "dialog expect takes caption \"TEXT\", closed, focus CONTROL, or a list (hour, min, unit) and its checks";

bool ReadDialogCaption(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
    if (w.size() != 4 || !w[3].Quoted) {
        *why = DIALOG_EXPECT_USAGE;
        return false;
    }
    step->Text = w[3].Text;
    return true;
}


bool ReadDialogClosed(const StepWords& in, Step* step, std::string* why) {
    if (in.W.size() != 3) {
        *why = DIALOG_EXPECT_USAGE;
        return false;
    }
    step->Kind = StepKind::DIALOG_EXPECT_CLOSED;
    return true;
}


// dialog expect focus CONTROL: a list or a button the focus can be on.
bool ReadDialogFocus(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
    if (w.size() == 4 && !w[3].Quoted) {
        step->List = FindItem(DIALOG_LISTS, 3, w[3].Text);
        step->Button = step->List ? nullptr : FindItem(DIALOG_BUTTONS, 3, w[3].Text);
        if (step->List || (step->Button && step->Button->Id != 0)) return true;
    }
    *why = "dialog expect focus takes a control of the dialog: hour, min, unit (the lists), ok or cancel";
    return false;
}


bool ReadDialogList(const StepWords& in, Step* step, std::string* why) {
    const std::vector<Word>& w = in.W;
    if (w.size() < 3 || !(step->List = FindItem(DIALOG_LISTS, 3, w[2].Text))) {
        *why = DIALOG_EXPECT_USAGE;
        return false;
    }
    return ReadListCheck(w, 3, &step->Check, why);
}

}  // namespace


// ---- The step table ------------------------------------------------------------

// Every step: its keyword, role, reader, runner (cli_runners.cpp), checker
// (cli_check.cpp) and help lines. docs/sfxhost.md lists the same lines, in
// its tables of the scenario file (a test compares them).
const StepRow STEP_TABLE[] = {
    {"clock", StepRole::FORM, ReadClockStep, RunClock, nullptr,
     "clock HH:MM[:SS] [YYYY-MM-DD]\tfixes the clock (the date is 2024-01-15 unless given; from 1904 to 2039); clock real reads the real clock again. A time or date that does not exist (24:00, 7:42x, 2023-02-29) is bad input"},
    {"locale", StepRole::FORM, ReadLocale, RunLocale, nullptr,
     "locale NAME\tthe locale for the system's time format: en-US (the default), en-GB, de-DE, ko-KR, ja-JP"},
    {"tap", StepRole::ACTION, ReadTap, RunTap, CheckTapOpens,
     "tap FIELD\ttaps the middle of edit field FIELD\n"
     "tap X Y\ttaps a point of the form (its client pixels)"},
    {"type", StepRole::ACTION, ReadType, RunType, nullptr,
     "type \"TEXT\"\ttypes the text into the field with the focus"},
    {"key", StepRole::ACTION, ReadKeyStep, RunKey, nullptr,
     "key KEY ...\tpresses keys: Tab Enter Esc Up Down Left Right Back Space Home End PageUp PageDown, shift+KEY with Shift. Tab in a field moves the focus to the next field (shift+Tab the previous), round the end, as on the form: the picker opens when its bound field takes the focus"},
    {"call", StepRole::ACTION, ReadCall, RunCall, nullptr,
     "call PICKER METHOD [ARG ...]\tcalls a script method of picker control PICKER; arguments are integers or quoted texts, checked against the method's arguments (method 1: hour, minute, title)"},
    {"show", StepRole::FORM, ReadKeywordAlone, RunShow, nullptr,
     "show\tdraws the screen into the trace"},
    {"expect text", StepRole::FORM, ReadExpectText, RunExpectText, nullptr,
     "expect text FIELD \"TEXT\" / contains \"TEXT\"\tthe field holds exactly this text / a text containing it"},
    {"expect focus", StepRole::FORM, ReadExpectFocus, RunExpectFocus, nullptr,
     "expect focus FIELD / expect focus none\tthis field has the focus / no field has it"},
    {"expect result", StepRole::FORM, ReadExpectResult, RunExpectResult, nullptr,
     "expect result N / \"TEXT\" / none\tthe last action's method call returned this integer, this text, or nothing"},
    {"expect error", StepRole::FORM, ReadExpectError, RunExpectError, nullptr,
     "expect error \"TEXT\" [N] / expect error none\tthe last action raised this script error (with this number) / raised none"},
    {"expect message", StepRole::FORM, ReadExpectMessage, RunExpectMessage, nullptr,
     "expect message \"TEXT\" / contains \"TEXT\" / none\tthe last action showed this message / one containing the text / none"},
    {"dialog tap", StepRole::DIALOG_INPUT, ReadDialogTap, RunDialogTap, nullptr,
     "dialog tap LIST ROW\ttaps a row of a list: hour, min (the tens, or the only minute list) or unit (the units of minutes); ROW counts from 0, or is the row's text in quotes (dialog tap min \"45\"); the row must be in view, else the failure names the keys that scroll to it\n"
     "dialog tap ok / dialog tap cancel\ttaps a button\n"
     "dialog tap close\ttaps the caption's close button (X), which cancels the picker"},
    {"dialog select", StepRole::DIALOG_INPUT, ReadDialogSelect, RunDialogSelect, nullptr,
     "dialog select LIST ROW\tputs the row in view and selects it the way a user would: taps the row in view nearest to it, then presses Up or Down until it is reached (the trace says which)"},
    {"dialog key", StepRole::DIALOG_INPUT, ReadDialogKey, RunDialogKey, nullptr,
     "dialog key KEY ...\tpresses keys in the dialog: Tab and the arrows move the focus (the arrows choose in a list), Enter presses the button with the focus (OK while the focus is in a list or on OK; Cancel after Tab or Right put it on Cancel), Esc is Cancel"},
    {"dialog show", StepRole::DIALOG_LOOK, ReadKeywordAlone, RunDialogShow, nullptr,
     "dialog show\tdraws the dialog into the trace"},
    {"dialog expect caption", StepRole::DIALOG_LOOK, ReadDialogCaption, RunDialogCaption, nullptr,
     "dialog expect caption \"TEXT\"\tthe dialog's caption"},
    {"dialog expect focus", StepRole::DIALOG_LOOK, ReadDialogFocus, RunDialogFocus, nullptr,
     "dialog expect focus CONTROL\tthis control of the dialog has the focus: a list (hour, min, unit) or a button (ok, cancel)"},
    {"dialog expect closed", StepRole::DIALOG_LOOK, ReadDialogClosed, RunDialogClosed, nullptr,
     "dialog expect closed\tthe picker has closed (after OK, Cancel, the close button, Enter or Esc)"},
    {"dialog expect", StepRole::DIALOG_LOOK, ReadDialogList, RunDialogList, nullptr,
     "dialog expect LIST CHECK ...\titems \"A\" \"B\" ... (all of them, in order), count N, selection N or selection none, selected \"TEXT\", top N (the first row in view), hidden"},
};
const size_t STEP_COUNT = sizeof STEP_TABLE / sizeof STEP_TABLE[0];

}  // namespace cli
