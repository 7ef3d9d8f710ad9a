// parse_time_text.cpp: ParseTimeText on arbitrary bytes. The text is handed
// over in a heap block of exactly its length and terminator, so that a read
// past the terminator is an AddressSanitizer report. Every result is compared
// with a plain reading of the same rules (hours, one skipped character,
// minutes, one skipped character, seconds; the first designator found in the
// first len characters, looked for in the order the user's PM, the user's
// AM, the locale's own PM, the locale's own AM: a PM one marks the
// afternoon, and without one p or P does; hour 12 undone by an m or M
// anywhere or a designator; a designator that begins the text passed over
// with its spaces; at most three digits per field) and must lie in the
// range those rules allow. The text must come back unchanged.
//
// The input's size, counted past the first NUL too, picks the locale and the
// user's designators from a small table, whose bytes are those the locale's
// code page gives them; the text is the input up to that NUL.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "coredll_auto.h"
#include "fuzz_check.h"
#include "timetext/timetext.h"

namespace {

struct Setting {
    const char* locale;
    const char16_t* am;   // the user's designators; null: the locale's own
    const char16_t* pm;
    const char* amBytes;  // the user's designators as the code page writes
    const char* pmBytes;  // them; "" when there is none to look for
    const char* ownAm;    // the locale's own, likewise
    const char* ownPm;
};

const char KO_AM[] = "\xBF\xC0\xC0\xFC", KO_PM[] = "\xBF\xC0\xC8\xC4";
const char JA_AM[] = "\x8C\xDF\x91\x4F", JA_PM[] = "\x8C\xDF\x8C\xE3";
const Setting SETTINGS[] = {
    {"en-US", nullptr, nullptr, "AM", "PM", "AM", "PM"},
    {"en-US", u"matin", u"soir", "matin", "soir", "AM", "PM"},
    {"de-DE", nullptr, nullptr, "", "", "", ""},
    {"ko-KR", nullptr, nullptr, KO_AM, KO_PM, KO_AM, KO_PM},
    {"ja-JP", nullptr, nullptr, JA_AM, JA_PM, JA_AM, JA_PM},
    {"en-US", u"\uC624\uC804", u"\uC624\uD6C4", "", "", "AM", "PM"},  // not in 1252: '?' is no designator
    {"en-US", u"p.d.", u"m.d.", "p.d.", "m.d.", "AM", "PM"},  // a morning designator with a p
};
const size_t SETTING_COUNT = sizeof SETTINGS / sizeof SETTINGS[0];

const int32_t LARGEST = 999 * 3600 + 999 * 60 + 999 + 43200;

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The value of a digit run from its first three digits.
int32_t Field(const char* text, int from, int to) {
    int32_t value = 0;
    for (int k = from; k < to && k < from + 3; k++) value = value * 10 + (text[k] - '0');
    return value;
}

// Where needle, when not empty, first lies within the first len bytes of
// text; npos when it does not.
size_t Where(const std::string& text, int len, const std::string& needle) {
    if (needle.empty()) return std::string::npos;
    return text.substr(0, (size_t)len).find(needle);
}

int32_t Reference(const char* text, const Setting& setting) {
    int len = (int)(strlen(text) % 256);
    if (len == 0) return -1;
    const char* designators[] = {setting.pmBytes, setting.amBytes, setting.ownPm, setting.ownAm};
    int d = 0;
    size_t at = std::string::npos;
    for (; d < 4; d++) {
        at = Where(text, len, designators[d]);
        if (at != std::string::npos) break;
    }
    bool pm = at != std::string::npos && d % 2 == 0;
    bool am = at != std::string::npos && d % 2 == 1;
    int from = 0;
    if (at == 0) {
        from = (int)strlen(designators[d]);
        while (from < len && text[from] == ' ') from++;
    }
    int i = from;
    while (i < len && Digit(text[i])) i++;
    int32_t r = -1;
    if (i > from) {
        r = Field(text, from, i) * 3600;
        if (r == 43200 && (strchr(text, 'm') || strchr(text, 'M') || pm || am)) r = 0;
    }
    int j = i + 1, k = j;
    while (k < len && Digit(text[k])) k++;
    if (k > j) r += Field(text, j, k) * 60;
    j = k + 1;
    k = j;
    while (k < len && Digit(text[k])) k++;
    if (k > j) r += Field(text, j, k);
    bool p = false;
    for (int q = 0; q < len && !pm && !am; q++) {
        if (text[q] == 'p' || text[q] == 'P') p = true;
    }
    if (pm || p) r += 43200;
    return r;
}

}  // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string original((const char*)data, size);
    original = original.c_str();  // the text ends at its first NUL
    char* text = (char*)malloc(original.size() + 1);
    memcpy(text, original.c_str(), original.size() + 1);

    const Setting& setting = SETTINGS[size % SETTING_COUNT];
    AutoSetLocale(setting.locale);
    AutoSetUserDesignators(setting.am, setting.pm);

    int32_t result = ParseTimeText(text);
    int32_t expected = Reference(original.c_str(), setting);

    FUZZ_CHECK(memcmp(text, original.c_str(), original.size() + 1) == 0,
               "the text was changed");
    FUZZ_CHECK(result == expected, "text of %zu bytes in %s%s: expected %d, got %d",
               original.size(), setting.locale, setting.pm ? " with the user's designators" : "",
               expected, result);
    FUZZ_CHECK(result >= -1 && result <= LARGEST, "result %d outside -1 to %d", result, LARGEST);
    FUZZ_CHECK((original.size() % 256 != 0) || result == -1,
               "a text whose length is a multiple of 256 reads as empty; got %d", result);
    free(text);
    return 0;
}
