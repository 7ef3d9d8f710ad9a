// timeformat.cpp: GetTimeFormatW and GetLocaleInfoW over built-in locale
// data, with the user's overrides of the time format and the AM/PM
// designators; GetACP, the code page of the selected locale; and the
// automation calls that select the locale and set those overrides.
//
// Picture elements: h and hh (12-hour clock), H and HH (24-hour clock), m and
// mm, s and ss, t (first character of the designator) and tt; a run longer
// than two counts as two. Text in single quotes is copied, '' inside it
// standing for one quote; an unterminated quote runs to the end. Every other
// character passes unchanged.
//
// A field that a flag removes (seconds under TIME_NOSECONDS, minutes and
// seconds under TIME_NOMINUTESORSECONDS, designators under TIME_NOTIMEMARKER)
// takes the separator before it with it, back to the end of the last hour,
// minute or second written; the text behind it up to the next field letter is
// dropped too, except plain spaces outside quotes, which stay.
#include <string.h>
#include <strings.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "coredll_auto.h"
#include "time/calendar.h"

namespace {

struct LocaleData {
    const char* name;      // "en-US"
    LCID lcid;             // its locale identifier
    const WCHAR* format;   // standard time format
    const WCHAR* am;       // designator for hours 0 to 11
    const WCHAR* pm;       // designator for hours 12 to 23
    UINT ansiCodePage;     // the system code page while this locale is selected
    UINT oemCodePage;      // the OEM code page while this locale is selected
};

const LocaleData LOCALES[] = {
    {"en-US", 0x0409, u"h:mm:ss tt", u"AM", u"PM", 1252, 437},
    {"en-GB", 0x0809, u"HH:mm:ss", u"am", u"pm", 1252, 850},
    {"de-DE", 0x0407, u"HH:mm:ss", u"", u"", 1252, 850},
    {"ko-KR", 0x0412, u"tt h:mm:ss", u"\uC624\uC804", u"\uC624\uD6C4", 949, 949},
    {"ja-JP", 0x0411, u"H:mm:ss", u"\u5348\u524D", u"\u5348\u5F8C", 932, 932},
};
const size_t LOCALE_COUNT = sizeof LOCALES / sizeof LOCALES[0];
const size_t DEFAULT_LOCALE = 0;  // en-US

const DWORD KNOWN_TIME_FLAGS =
    TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT;

struct LocaleState {
    std::mutex lock;
    std::atomic<size_t> selected{DEFAULT_LOCALE};  // read without the lock by GetACP
    std::u16string userFormat;  // empty: the locale's own
    std::u16string userAm;      // empty: the locale's own
    std::u16string userPm;      // empty: the locale's own
};

LocaleState& Locale() {
    static LocaleState state;
    return state;
}


// What one call formats with: the picture and both designators.
struct FormatSettings {
    std::u16string picture;
    std::u16string am;
    std::u16string pm;
};


// What one locale says, with the user's overrides where they apply.
struct LocaleSettings {
    std::u16string format;  // standard time format
    std::u16string am;      // designator for hours 0 to 11
    std::u16string pm;      // designator for hours 12 to 23
    UINT ansiCodePage;      // the system code page while this locale is selected
};


// Index of the locale data that lcid names, the selected locale for the
// neutral and default identifiers; false for an unknown identifier.
bool ResolveLocale(LCID lcid, size_t selected, size_t* index) {
    if (lcid == LOCALE_NEUTRAL || lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT) {
        *index = selected;
        return true;
    }
    for (size_t i = 0; i < LOCALE_COUNT; i++) {
        if (LOCALES[i].lcid == lcid) {
            *index = i;
            return true;
        }
    }
    return false;
}


// The settings of the locale that lcid names, read under the locale lock:
// the user's overrides apply to the selected locale unless noOverride. False
// for an unknown identifier.
bool ReadLocaleSettings(LCID lcid, bool noOverride, LocaleSettings* out) {
    LocaleState& state = Locale();
    std::lock_guard<std::mutex> hold(state.lock);
    size_t index;
    if (!ResolveLocale(lcid, state.selected, &index)) return false;
    const LocaleData& data = LOCALES[index];
    bool user = index == state.selected && !noOverride;
    out->format = user && !state.userFormat.empty() ? state.userFormat : data.format;
    out->am = user && !state.userAm.empty() ? state.userAm : data.am;
    out->pm = user && !state.userPm.empty() ? state.userPm : data.pm;
    out->ansiCodePage = data.ansiCodePage;
    return true;
}


bool IsFieldLetter(WCHAR c) {
    return c == u'h' || c == u'H' || c == u'm' || c == u's' || c == u't';
}


// Reads quoted text starting behind the opening quote at *i; appends it to
// out when out is given and leaves *i behind the closing quote.
void ReadQuoted(const std::u16string& picture, size_t* i, std::u16string* out) {
    size_t n = picture.size();
    while (*i < n) {
        WCHAR c = picture[*i];
        if (c == u'\'') {
            if (*i + 1 < n && picture[*i + 1] == u'\'') {
                if (out) out->push_back(u'\'');
                *i += 2;
                continue;
            }
            *i += 1;
            return;
        }
        if (out) out->push_back(c);
        *i += 1;
    }
}


void AppendNumber(std::u16string* out, int value, bool twoDigits) {
    if (twoDigits || value >= 10) {
        out->push_back((WCHAR)(u'0' + value / 10 % 10));
    }
    out->push_back((WCHAR)(u'0' + value % 10));
}


bool IsRemoved(WCHAR letter, DWORD flags) {
    switch (letter) {
    case u's': return (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) != 0;
    case u'm': return (flags & TIME_NOMINUTESORSECONDS) != 0;
    case u't': return (flags & TIME_NOTIMEMARKER) != 0;
    default: return false;
    }
}


// The text of time under settings and flags, without the terminator.
std::u16string Render(const SYSTEMTIME& time, const FormatSettings& settings, DWORD flags) {
    const std::u16string& picture = settings.picture;
    const std::u16string& designator = time.wHour < 12 ? settings.am : settings.pm;
    int hour12 = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
    bool force24 = (flags & TIME_FORCE24HOURFORMAT) != 0;
    std::u16string out;
    size_t keep = 0;  // end of the last hour, minute or second written
    size_t n = picture.size();
    size_t i = 0;
    while (i < n) {
        WCHAR c = picture[i];
        if (c == u'\'') {
            i++;
            ReadQuoted(picture, &i, &out);
            continue;
        }
        if (!IsFieldLetter(c)) {
            out.push_back(c);
            i++;
            continue;
        }
        size_t run = 1;
        while (i + run < n && picture[i + run] == c) run++;
        i += run;
        bool twoDigits = run >= 2;
        if (IsRemoved(c, flags)) {
            out.resize(keep);
            while (i < n && !IsFieldLetter(picture[i])) {
                if (picture[i] == u'\'') {
                    i++;
                    ReadQuoted(picture, &i, nullptr);
                    continue;
                }
                if (picture[i] == u' ') out.push_back(u' ');
                i++;
            }
            continue;
        }
        switch (c) {
        case u'h': AppendNumber(&out, force24 ? time.wHour : hour12, twoDigits); break;
        case u'H': AppendNumber(&out, time.wHour, twoDigits); break;
        case u'm': AppendNumber(&out, time.wMinute, twoDigits); break;
        case u's': AppendNumber(&out, time.wSecond, twoDigits); break;
        case u't':
            if (twoDigits) {
                out += designator;
            } else if (!designator.empty()) {
                out.push_back(designator[0]);
            }
            break;
        }
        if (c != u't') keep = out.size();
    }
    return out;
}

}  // namespace


// Formats the time fields of time (the current local time when null) in the
// locale named by lcid. Returns the units written with the terminator, or
// with capacity 0 the units needed. Errors, each with 0 and the last error:
// ERROR_INVALID_PARAMETER for a negative capacity, a missing buffer, an
// unknown locale or a time field out of range; ERROR_INVALID_FLAGS for a
// picture with LOCALE_NOUSEROVERRIDE; ERROR_INSUFFICIENT_BUFFER when the text
// does not fit, the buffer then holding as much of it as fits, terminated.
extern "C" int WINAPI GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time,
                                     LPCWSTR picture, LPWSTR buffer, int capacity) {
    if (capacity < 0 || (capacity > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (picture && (flags & LOCALE_NOUSEROVERRIDE)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }

    LocaleSettings localeSettings;
    if (!ReadLocaleSettings(locale, (flags & LOCALE_NOUSEROVERRIDE) != 0, &localeSettings)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    FormatSettings settings;
    settings.am = localeSettings.am;
    settings.pm = localeSettings.pm;
    settings.picture = picture ? std::u16string(picture) : localeSettings.format;

    SYSTEMTIME now;
    if (!time) {
        GetLocalTime(&now);
        time = &now;
    }
    if (time->wHour >= 24 || time->wMinute >= 60 || time->wSecond >= 60 ||
        time->wMilliseconds >= 1000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }

    std::u16string text = Render(*time, settings, flags & KNOWN_TIME_FLAGS);
    int needed = (int)text.size() + 1;
    if (capacity == 0) return needed;
    if (capacity < needed) {
        memcpy(buffer, text.data(), (size_t)(capacity - 1) * sizeof(WCHAR));
        buffer[capacity - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
    buffer[text.size()] = 0;
    return needed;
}


// 1 when picture shows the hour of the 24-hour clock (H outside quotes), 0
// for the 12-hour clock: LOCALE_ITIME, which follows the time format.
DWORD ClockOf(const std::u16string& picture) {
    for (size_t i = 0; i < picture.size(); ++i) {
        if (picture[i] == u'\'') {
            ++i;
            ReadQuoted(picture, &i, nullptr);
            --i;
        } else if (picture[i] == u'H') {
            return 1;
        }
    }
    return 0;
}


// The value of one locale setting as text: the designators, the standard
// time format (each with the user's override for the selected locale unless
// LOCALE_NOUSEROVERRIDE), the clock that format shows (LOCALE_ITIME) and the
// ANSI code page; the last two LOCALE_RETURN_NUMBER gives as a DWORD in two
// units instead. Returns the units written with the
// terminator, or with capacity 0 the units needed. Errors, each with 0 and
// the last error: ERROR_INVALID_PARAMETER for a negative capacity, a missing
// buffer or an unknown locale; ERROR_INVALID_FLAGS for a setting the layer
// has no data for or a flag it does not know; ERROR_INSUFFICIENT_BUFFER when
// the value does not fit, the buffer then left as it was.
extern "C" int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int capacity) {
    if (capacity < 0 || (capacity > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool noOverride = (type & LOCALE_NOUSEROVERRIDE) != 0;
    bool number = (type & LOCALE_RETURN_NUMBER) != 0;
    LCTYPE setting = type & ~(LCTYPE)(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER);

    // A table read, as the device's lookup is: the value is copied straight
    // from the locale data or the user's override, under the lock that
    // guards the overrides, without building any string.
    LocaleState& state = Locale();
    std::lock_guard<std::mutex> hold(state.lock);
    size_t index;
    if (!ResolveLocale(locale, state.selected, &index)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LocaleData& data = LOCALES[index];
    bool user = index == state.selected && !noOverride;
    auto chosen = [user](const std::u16string& override, const WCHAR* own) {
        return user && !override.empty() ? std::u16string_view(override) : std::u16string_view(own);
    };
    std::u16string_view text;
    WCHAR digits[12];
    switch (setting) {
    case LOCALE_S1159: text = chosen(state.userAm, data.am); break;
    case LOCALE_S2359: text = chosen(state.userPm, data.pm); break;
    case LOCALE_STIMEFORMAT: text = chosen(state.userFormat, data.format); break;
    case LOCALE_ITIME:
    case LOCALE_IDEFAULTANSICODEPAGE: {
        DWORD value = setting == LOCALE_ITIME
            ? ClockOf(std::u16string(chosen(state.userFormat, data.format)))
            : data.ansiCodePage;
        if (number) {
            if (capacity == 0) return 2;
            if (capacity < 2) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            memcpy(buffer, &value, sizeof value);
            return 2;
        }
        size_t n = 0;
        for (char c : std::to_string(value)) digits[n++] = (WCHAR)c;
        text = std::u16string_view(digits, n);
        break;
    }
    default:
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (number) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }

    int needed = (int)text.size() + 1;
    if (capacity == 0) return needed;
    if (capacity < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
    buffer[text.size()] = 0;
    return needed;
}


// The system's ANSI code page, which CP_ACP names: that of the selected
// locale, as a device's code page follows the locale it was set up for.
extern "C" UINT WINAPI GetACP(void) {
    return LOCALES[Locale().selected.load()].ansiCodePage;
}


// The OEM code page, which CP_OEMCP names: that of the selected locale.
extern "C" UINT WINAPI GetOEMCP(void) {
    return LOCALES[Locale().selected.load()].oemCodePage;
}


/* ---- Automation ------------------------------------------------------- */

// Names are matched without regard to case.
bool AutoSetLocale(const char* name) {
    if (!name) return false;
    for (size_t i = 0; i < LOCALE_COUNT; i++) {
        if (strcasecmp(LOCALES[i].name, name) == 0) {
            LocaleState& state = Locale();
            std::lock_guard<std::mutex> hold(state.lock);
            state.selected = i;
            return true;
        }
    }
    return false;
}


std::vector<std::string> AutoLocaleNames() {
    std::vector<std::string> names;
    for (size_t i = 0; i < LOCALE_COUNT; i++) names.push_back(LOCALES[i].name);
    return names;
}


void AutoSetUserTimeFormat(const WCHAR* picture) {
    LocaleState& state = Locale();
    std::lock_guard<std::mutex> hold(state.lock);
    state.userFormat = picture ? picture : u"";
}


void AutoSetUserDesignators(const WCHAR* am, const WCHAR* pm) {
    LocaleState& state = Locale();
    std::lock_guard<std::mutex> hold(state.lock);
    state.userAm = am ? am : u"";
    state.userPm = pm ? pm : u"";
}


void AutoResetTimeAndLocale() {
    {
        LocaleState& state = Locale();
        std::lock_guard<std::mutex> hold(state.lock);
        state.selected = DEFAULT_LOCALE;
        state.userFormat.clear();
        state.userAm.clear();
        state.userPm.clear();
    }
    AutoUseRealClock();
}
