// cli_check.cpp: the form's quiet mistakes.
#include "cli_check.h"

#include "cli_driver.h"
#include "cli_encoding.h"

#include <ctype.h>
#include <stdio.h>

#include <stdlib.h>
#include <string.h>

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


// HOURLABELS as the module takes it: one of its three values, read as atoi
// reads a number, where the text holds a digit past its blanks and sign;
// anything else leaves the default.
bool TakesHourLabels(const std::string& text, long v) {
    size_t i = 0;
    while (i < text.size() && isspace((unsigned char)text[i])) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == text.size() || !isdigit((unsigned char)text[i])) return false;
    for (int value : sfxhost::HOURLABELS_VALUES)
        if (v == value) return true;
    return false;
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


// The number a reference most likely means: the digits at its end
// ("%f001.c021", "%F001.C21", "F001.C1021"); -1 without digits there.
long MeantNumber(const std::string& ref) {
    size_t end = ref.size(), start = end;
    while (start > 0 && isdigit((unsigned char)ref[start - 1])) --start;
    if (start == end || end - start > 5) return -1;
    return strtol(ref.c_str() + start, nullptr, 10);
}


std::string Clock(int32_t seconds) {
    char text[16];
    snprintf(text, sizeof text, "%d:%02d", (int)(seconds / 3600), (int)(seconds / 60 % 60));
    return text;
}


// A picker property as the module reads it; `missing` when the form has none.
long Setting(const PickerSpec& p, const char* name, long missing) {
    auto at = p.Properties.find(name);
    return at == p.Properties.end() ? missing : ReadLikeModule(at->second);
}


// The hour mode the module keeps: values it refuses leave 0.
long HourMode(const PickerSpec& p) {
    long v = Setting(p, "HMODE", 0);
    return v < 0 || v > sfxhost::HMODE_MAX ? 0 : v;
}


// The time the picker opens at for a read value, and whose result an OK
// then gives: the hour limited to the hour mode, the minute to the minute
// list's steps; seconds dropped.
int32_t Preset(int32_t value, long hmode, long mmode) {
    uint32_t u = (uint32_t)value;
    long hour = (long)(u / 3600 % 24), minute = (long)(u / 60 % 60);
    if (hmode > 23) hour = value / 3600;
    if (hmode && hour > hmode) hour = hmode;
    if (hour < 0) hour = 0;
    if (sfxhost::IsMinuteMode((int32_t)mmode) && mmode) minute = minute / mmode * mmode;
    return (int32_t)(hour * 3600 + minute * 60);
}


// A time text read as the picker reads a field's text (host bytes, with the
// locale's designators in the same code page): hours, one character,
// minutes, one character, seconds; twelve hours more for the PM designator
// or a 'p' (without the AM one); hour 12 with an 'm', 'M' or a designator
// is 0; a designator at the start is passed over with the blanks after it;
// a text that starts with no digit counts from -1.
int32_t ReadAsPicker(const std::string& text, const std::string& am, const std::string& pm) {
    int len = (int)(text.size() % 256);
    if (len == 0) return -1;
    auto find = [&](const std::string& needle) {
        if (needle.empty()) return -1;
        for (int p = 0; p + (int)needle.size() <= len; ++p)
            if (text.compare((size_t)p, needle.size(), needle) == 0) return p;
        return -1;
    };
    int at = find(pm), n = (int)pm.size();
    bool has_pm = at >= 0, has_am = false, has_p = false;
    if (!has_pm) {
        at = find(am);
        n = (int)am.size();
        has_am = at >= 0;
    }
    for (int p = 0; p < len && !has_pm && !has_am; ++p) has_p = has_p || text[p] == 'p' || text[p] == 'P';
    auto digits_end = [&](int from) {
        while (from < len && text[from] >= '0' && text[from] <= '9') ++from;
        return from;
    };
    auto value = [&](int from, int to) { return atoi(text.substr((size_t)from, (size_t)std::min(to - from, 3)).c_str()); };
    int from = 0;
    if (at == 0) {
        from = n;
        while (from < len && text[from] == ' ') ++from;
    }
    int i = digits_end(from);
    int32_t r = i > from ? value(from, i) * 3600 : -1;
    if (r == 43200 && (text.find_first_of("mM") != std::string::npos || has_pm || has_am)) r = 0;
    int j = i + 1, k = digits_end(j);
    if (k > j) r += value(j, k) * 60;
    j = k + 1;
    k = digits_end(j);
    if (k > j) r += value(j, k);
    if (has_pm || has_p) r += 43200;
    return r;
}


// The time a text plainly shows to a reader, in seconds: H:MM, H.MM or
// H,MM (seconds after a second ':' allowed) or H alone, with or without an AM
// or PM designator before or after it; -1 when it is not written that way.
// A duration's hours may run past 23.
int32_t ShownTime(const std::string& text, const std::string& am, const std::string& pm, bool duration) {
    size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
    if (a == std::string::npos) return -1;
    std::string t = text.substr(a, b - a + 1);
    int half = 0;  // 1 AM, 2 PM
    auto strip = [&](const std::string& d, int which) {
        if (d.empty() || half) return;
        if (t.size() > d.size() && t.compare(0, d.size(), d) == 0) {
            t = t.substr(d.size());
            half = which;
        } else if (t.size() > d.size() && t.compare(t.size() - d.size(), d.size(), d) == 0) {
            t = t.substr(0, t.size() - d.size());
            half = which;
        }
        size_t x = t.find_first_not_of(' '), y = t.find_last_not_of(' ');
        t = x == std::string::npos ? std::string() : t.substr(x, y - x + 1);
    };
    strip(pm, 2);
    strip(am, 1);
    size_t i = 0;
    while (i < t.size() && isdigit((unsigned char)t[i])) ++i;
    if (i == 0 || i > (duration ? 3 : 2)) return -1;
    long hour = atol(t.substr(0, i).c_str()), minute = 0;
    if (i < t.size()) {
        if (!strchr(":.,", t[i]) || i + 3 > t.size() || !isdigit((unsigned char)t[i + 1]) ||
            !isdigit((unsigned char)t[i + 2]))
            return -1;
        minute = atol(t.substr(i + 1, 2).c_str());
        size_t rest = i + 3;
        if (rest < t.size() && !(t[rest] == ':' && rest + 3 == t.size() && isdigit((unsigned char)t[rest + 1]) &&
                                 isdigit((unsigned char)t[rest + 2])))
            return -1;
    }
    if (minute > 59 || (half && (hour < 1 || hour > 12)) || (!half && !duration && hour > 23)) return -1;
    if (half) hour = hour % 12 + (half == 2 ? 12 : 0);
    return (int32_t)(hour * 3600 + minute * 60);
}


class Checker {
public:
    Checker(const FormSpec& form, const std::string& locale, const std::vector<uint16_t>& script_only)
        : form_(form), locale_(locale), code_page_(LocaleCodePage(locale)), script_only_(script_only) {
        Designators();
    }
    std::vector<Finding> Run();

private:
    void Warn(const Place& where, const std::string& text) { found_.push_back({where, text, false}); }
    void Note(const Place& where, const std::string& text) { found_.push_back({where, text, true}); }
    Place Where(const PickerSpec& p, const char* name) const {
        auto at = p.Places.find(name);
        return at == p.Places.end() ? p.Where : at->second;
    }
    void Designators();
    void Binding(const PickerSpec& p);
    void Numbers(const PickerSpec& p);
    void Title(const PickerSpec& p);
    void Modes(const PickerSpec& p);
    void Formats(const PickerSpec& p);
    void StartText(const PickerSpec& p);
    void Texts();
    void Fields();

    const FormSpec& form_;
    std::string locale_;
    UINT code_page_;
    std::vector<uint16_t> script_only_;
    // The locale's AM and PM designators as UTF-8 and in its code page
    // (empty when it has none, or when the code page lacks one of their
    // characters: the picker then reads no designator).
    std::string am_, pm_, host_am_, host_pm_;
    std::string lost_half_;  // why a picture with tt writes no half, or empty
    std::string system_picture_;
    std::vector<Finding> found_;
};


void Checker::Designators() {
    LCID id = LocaleId(locale_);
    auto read = [id](LCTYPE which) {
        WCHAR wide[64] = {0};
        if (!id || GetLocaleInfoW(id, which, wide, 64) <= 0) return std::string();
        size_t n = 0;
        while (wide[n]) ++n;
        return sfxhost::Utf16ToUtf8(wide, n);
    };
    am_ = read(LOCALE_S1159);
    pm_ = read(LOCALE_S2359);
    system_picture_ = read(LOCALE_STIMEFORMAT | LOCALE_NOUSEROVERRIDE);
    std::string why;
    if (am_.empty() && pm_.empty()) lost_half_ = "the AM and PM designators are empty";
    for (int i = 0; i < 2; ++i) {
        const std::string& d = i ? pm_ : am_;
        std::string& host = i ? host_pm_ : host_am_;
        const char* name = i ? "PM" : "AM";
        if (d.empty()) {
            if (lost_half_.empty()) lost_half_ = std::string("its ") + name + " designator is empty";
        } else if (!ToHostText(d, code_page_, &host, &why)) {
            host.clear();
            if (lost_half_.empty())
                lost_half_ = std::string("its ") + name + " designator " + Quote(d) + " has no form in code page " +
                             std::to_string(code_page_);
        }
    }
}


void Checker::Binding(const PickerSpec& p) {
    const std::string who = "picker " + std::to_string(p.Number) + ": ";
    auto ref = p.Properties.find("EDITCTRL");
    bool script_only = std::find(script_only_.begin(), script_only_.end(), p.Number) != script_only_.end();
    if (ref == p.Properties.end()) {
        if (script_only)
            Note(p.Where, who + "no EDITCTRL: the picker opens only from a script, as --script-only says");
        else
            Warn(p.Where, who + "no EDITCTRL: the picker binds no field and opens only from a script (" +
                              FieldList(form_) + "); if that is meant, say so with check --script-only " +
                              std::to_string(p.Number));
        return;
    }
    long named = 0;
    uint16_t bound = BoundField(form_, p, &named);
    if (bound && script_only)
        Warn(Where(p, "EDITCTRL"), who + "--script-only, but EDITCTRL=" + ref->second + " binds field " +
                                       std::to_string(bound) + ": a tap on it opens the picker");
    if (bound) return;
    const std::string what = who + "EDITCTRL=" + ref->second;
    const std::string& r = ref->second;
    bool shaped = r.size() == 10 && r[0] == '%' && r[1] == 'F' && r[5] == '.' && r[6] == 'C';
    bool high = false;
    for (const EditSpec& e : form_.Edits) high = high || e.Number > 999;
    const std::string fields = " (" + FieldList(form_) +
                               (high ? "; a reference has three digits, so fields above 999 cannot be bound" : "") + ")";
    long meant = MeantNumber(r);
    if (!shaped && meant > 999 && form_.FindEdit(meant))
        Warn(Where(p, "EDITCTRL"), what + " binds nothing: field " + std::to_string(meant) +
                                       " cannot be bound, a reference has three digits (fields 1 to 999; " +
                                       FieldList(form_) + ")");
    else if (!shaped && meant > 0 && form_.FindEdit(meant)) {
        char fixed[16];
        snprintf(fixed, sizeof fixed, "%%F001.C%03ld", meant);
        Warn(Where(p, "EDITCTRL"), what + " binds nothing: a reference is ten characters with a capital F "
                                          "and C; for field " + std::to_string(meant) + " write " + fixed + fields);
    } else if (!shaped)
        Warn(Where(p, "EDITCTRL"), what + " binds nothing: a reference is ten characters with a capital F "
                                          "and C, as " + ExampleRef(form_) + fields);
    else if (form_.FindPicker(named))
        Warn(Where(p, "EDITCTRL"), what + " names picker " + std::to_string(named) + ", not an edit field" + fields);
    else
        Warn(Where(p, "EDITCTRL"), what + " binds nothing" + fields);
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
        if (name == "HOURLABELS" && !TakesHourLabels(text, v)) {
            std::string values;
            for (int value : sfxhost::HOURLABELS_VALUES)
                values += (values.empty() ? "" : ", ") + std::to_string(value);
            Note(at, given + " is not one of " + values + ": the hour list keeps its fixed labels, " +
                         std::to_string(sfxhost::HOURLABELS_DEFAULT) + " AM to 11 PM");
            continue;
        }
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
        if (p.Properties.count("HOURLABELS"))
            Warn(Where(p, "HOURLABELS"), who + "HOURLABELS=" + text("HOURLABELS") + mode +
                                             " (a duration's list counts its hours)");
    }
    uint16_t field = BoundField(form_, p);
    const EditSpec* edit = field ? form_.FindEdit(field) : nullptr;
    bool has_enabled = false;
    long enabled = value("ENABLED", &has_enabled);
    if (has_enabled && enabled == 0 && edits == 0 && edit)
        Note(Where(p, "ENABLED"), who + "ENABLED=" + text("ENABLED") + " without ALLOWEDITS=1: field " +
                                      std::to_string(field) + " can never be typed into; each time it gets the "
                                      "focus, the focus is taken away again");
    if (has_empty && empty != 0 && edits == 0 && edit && !edit->Text.empty())
        Warn(Where(p, "EMPTYONLY"), who + "EMPTYONLY=" + text("EMPTYONLY") + " without ALLOWEDITS=1, and field " +
                                        std::to_string(field) + " starts with text (" + Quote(edit->Text) +
                                        "): the field takes no input at all; each time it gets the focus, the "
                                        "focus is taken away again");
}


// The module keeps at most FORMTITLE_BYTES bytes of the title, in the host's
// code page, and cuts before a character whose bytes would not all fit (the
// lead byte of a double-byte character in 949 or 932).
void Checker::Title(const PickerSpec& p) {
    auto title = p.Properties.find("FORMTITLE");
    const size_t most = sfxhost::FORMTITLE_BYTES;
    if (title == p.Properties.end()) return;
    std::string host, ignored;
    if (!ToHostText(title->second, code_page_, &host, &ignored)) return;  // Texts() says why
    if (host.size() <= most) return;
    // Character by character: a raw byte (\xNN) is one byte of its own.
    const std::string& t = title->second;
    std::string kept;
    size_t bytes = 0;
    int characters = 0, all = 0;
    bool full = false;
    for (size_t i = 0; i < t.size();) {
        size_t n = 1;
        if (t[i] == RAW_BYTE && i + 1 < t.size()) n = 2;
        else if ((unsigned char)t[i] >= 0xC0)
            while (i + n < t.size() && ((unsigned char)t[i + n] & 0xC0) == 0x80) ++n;
        std::string one = t.substr(i, n), one_host;
        ToHostText(one, code_page_, &one_host, &ignored);
        if (!full && bytes + one_host.size() <= most) {
            kept += one;
            bytes += one_host.size();
            ++characters;
        } else {
            full = true;
        }
        ++all;
        i += n;
    }
    bool ascii = host.size() == title->second.size();
    std::string shown;
    ToHostText(kept, code_page_, &shown, &ignored);
    const std::string caption = Quote(FromHostText(shown, code_page_));
    if (ascii)
        Warn(Where(p, "FORMTITLE"), "picker " + std::to_string(p.Number) + ": FORMTITLE has " +
                                        std::to_string(host.size()) + " characters: the caption shows the first " +
                                        std::to_string(most) + ", " + caption);
    else
        Warn(Where(p, "FORMTITLE"), "picker " + std::to_string(p.Number) + ": FORMTITLE has " +
                                        std::to_string(host.size()) + " bytes in code page " +
                                        std::to_string(code_page_) + " (" + std::to_string(all) +
                                        " characters): the caption keeps whole characters within " +
                                        std::to_string(most) + " bytes, " + std::to_string(bytes) + " bytes (" +
                                        std::to_string(characters) + " characters), " + caption);
}


// Pictures of the 12-hour clock that write no half of the day, and those
// whose half the locale cannot write: 21:05 reopens in the morning.
void Checker::Formats(const PickerSpec& p) {
    if (HourMode(p)) return;  // durations ignore TIMEFORMAT (Modes says so)
    const std::string who = "picker " + std::to_string(p.Number) + ": ";
    auto at = p.Properties.find("TIMEFORMAT");
    long format = at == p.Properties.end() ? -1 : ReadLikeModule(at->second);
    const std::string given = at == p.Properties.end() ? std::string("no TIMEFORMAT") : "TIMEFORMAT=" + at->second;
    const Place where = Where(p, "TIMEFORMAT");
    if (format == 0 || format == 3) {
        const std::string picture = std::string(PICTURES[format]).substr(0, 4);
        const char* noon = format == 0 ? "12:30" : "12.30";
        Note(where, who + given + " (" + picture + ") writes no AM or PM: 21:05 is written " +
                        (format == 0 ? "9:05" : "9.05") + " and reopens at 9:05 in the morning; 0:30 is written " +
                        noon + " and reopens at noon");
        return;
    }
    bool designator;
    std::string picture;
    if (format >= 0 && format <= sfxhost::TIMEFORMAT_MAX) {
        designator = format == 1 || format == 4 || format == 6;
        picture = std::string(PICTURES[format]).substr(0, std::string(PICTURES[format]).find(','));
    } else {
        // The locale's own format: a 12-hour one without its designator, or
        // with one the locale cannot write, loses the half as well.
        if (system_picture_.find('h') == std::string::npos) return;
        designator = system_picture_.find('t') != std::string::npos;
        picture = system_picture_;
        if (!designator) {
            Note(where, who + given + ": the time format of " + locale_ + " (" + picture +
                            ") writes no AM or PM: 21:05 reopens at 9:05 in the morning");
            return;
        }
    }
    if (designator && !lost_half_.empty())
        Note(where, who + given + " (" + picture + ") in " + locale_ + ", where " + lost_half_ +
                        ": 21:05 is written without its half and reopens at 9:05 in the morning (check --locale "
                        "for another locale)");
}


// A field's starting text that the picker reads as another time than it
// shows: the picker opens there, and OK writes that time.
void Checker::StartText(const PickerSpec& p) {
    uint16_t field = BoundField(form_, p);
    const EditSpec* edit = field ? form_.FindEdit(field) : nullptr;
    if (!edit || edit->Text.empty()) return;
    long hmode = HourMode(p), mmode = Setting(p, "MMODE", 0);
    if (!sfxhost::IsMinuteMode((int32_t)mmode)) mmode = 0;
    if (Setting(p, "ENABLED", 1) == 0 || Setting(p, "EMPTYONLY", 0) != 0) return;   // it never opens with text
    if (hmode == 0 && Setting(p, "USECURRTIME", 0) != 0) return;  // the clock, not the text
    std::string host, ignored;
    if (!ToHostText(edit->Text, code_page_, &host, &ignored)) return;  // Texts() says why
    int32_t read = ReadAsPicker(host, host_am_, host_pm_);
    int32_t opens = Preset(read, hmode, mmode);
    int32_t shown = ShownTime(edit->Text, am_, pm_, hmode != 0);
    bool letters = false;
    for (char c : edit->Text) letters = letters || isalpha((unsigned char)c) || (unsigned char)c >= 0x80;
    if (shown < 0 && letters) return;  // not a time as a reader sees it: nothing to compare
    if (shown >= 0 && (hmode ? shown : shown % 86400) == opens) return;
    std::string why;
    if (shown >= 0 && hmode && shown / 3600 > hmode)
        why = " (picker " + std::to_string(p.Number) + " counts up to " + std::to_string(hmode) + " hours)";
    else if (shown >= 0 && mmode && Preset(shown, hmode, mmode) == opens && shown % 3600 / 60 % mmode)
        why = " (its minute list has steps of " + std::to_string(mmode) + ")";
    else if (edit->Text[0] == ' ')
        why = " (the picker reads the hour from the first character on, and a blank is no digit)";
    Warn(edit->Where, "edit " + std::to_string(field) + ": the text " + Quote(edit->Text) + " reads as " +
                          Clock(opens) + " in picker " + std::to_string(p.Number) + why +
                          ": the picker opens there, and OK writes that time");
}


// Every text of the form in the locale's code page: the host hands them to
// the module in it, and run refuses a form whose texts it lacks.
void Checker::Texts() {
    std::string host, why;
    const std::string locale = " (the locale " + locale_ + "; check --locale NAME for another)";
    if (form_.TitleWhere.Line && !ToHostText(form_.Title, code_page_, &host, &why))
        Warn(form_.TitleWhere, "form title: " + why + locale);
    for (const EditSpec& e : form_.Edits) {
        const std::string who = "edit " + std::to_string(e.Number) + ": ";
        if (!ToHostText(e.Text, code_page_, &host, &why)) Warn(e.Where, who + "text: " + why + locale);
        if (!ToHostText(e.Label, code_page_, &host, &why)) Warn(e.Where, who + "label: " + why + locale);
    }
    for (const PickerSpec& p : form_.Pickers)
        for (const auto& property : p.Properties)
            if (!ToHostText(property.second, code_page_, &host, &why))
                Warn(Where(p, property.first.c_str()),
                     "picker " + std::to_string(p.Number) + ": " + property.first + ": " + why + locale);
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
    Texts();
    Fields();
    for (size_t i = 0; i < form_.Pickers.size(); ++i) {
        const PickerSpec& p = form_.Pickers[i];
        Binding(p);
        Numbers(p);
        Title(p);
        Modes(p);
        Formats(p);
        StartText(p);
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


std::vector<Finding> CheckForm(const FormSpec& form, const std::string& locale,
                               const std::vector<uint16_t>& script_only) {
    return Checker(form, locale, script_only).Run();
}


void CheckTapOpens(const FormSpec& form, const std::vector<Step>& steps, size_t index,
                   std::vector<Finding>* found) {
    const Step& tap = steps[index];
    if (tap.Kind != StepKind::TAP_FIELD && tap.Kind != StepKind::TAP_POINT) return;
    if (index + 1 >= steps.size() || !steps[index + 1].InDialog()) return;
    // What the steps before may have changed: a script call the picker's
    // settings, typing or keys the field's text.
    uint16_t field = TappedField(form, tap);
    const EditSpec* edit = field ? form.FindEdit(field) : nullptr;
    TapState state;
    bool typed = false;
    for (size_t i = 0; i < index; ++i) {
        state.SettingsKnown = state.SettingsKnown && steps[i].Entry && strcmp(steps[i].Entry->Keyword, "call") != 0;
        typed = typed || steps[i].Kind == StepKind::TYPE || steps[i].Kind == StepKind::KEY;
    }
    if (edit && !typed) state.Text = &edit->Text;
    std::string why = ShutReason(form, tap, state);
    if (why.empty()) return;
    found->push_back({tap.Where, tap.Source + " is followed by dialog steps, but " + why + ": the picker will not open",
                      false});
}


std::vector<Finding> CheckScenario(const FormSpec& form, const std::vector<Step>& steps) {
    std::vector<Finding> found;
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].Entry && steps[i].Entry->Check) steps[i].Entry->Check(form, steps, i, &found);
    return found;
}

}  // namespace cli
