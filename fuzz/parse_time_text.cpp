// parse_time_text.cpp: ParseTimeText on arbitrary bytes. The text is handed
// over in a heap block of exactly its length and terminator, so that a read
// past the terminator is an AddressSanitizer report. Every result is compared
// with a plain reading of the same rules (hours, one skipped character,
// minutes, one skipped character, seconds, an afternoon mark in the first
// len characters; at most three digits per field) and must lie in the range
// those rules allow. The text must come back unchanged.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_check.h"
#include "timetext/timetext.h"

namespace {

const int32_t LARGEST = 999 * 3600 + 999 * 60 + 999 + 43200;

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The value of a digit run from its first three digits.
int32_t Field(const char* text, int from, int to) {
    int32_t value = 0;
    for (int k = from; k < to && k < from + 3; k++) value = value * 10 + (text[k] - '0');
    return value;
}

int32_t Reference(const char* text) {
    int len = (int)(strlen(text) % 256);
    if (len == 0) return -1;
    int i = 0;
    while (i < len && Digit(text[i])) i++;
    int32_t r = -1;
    if (i > 0) {
        r = Field(text, 0, i) * 3600;
        if (r == 43200 && (strchr(text, 'm') || strchr(text, 'M'))) r = 0;
    }
    int j = i + 1, k = j;
    while (k < len && Digit(text[k])) k++;
    if (k > j) r += Field(text, j, k) * 60;
    j = k + 1;
    k = j;
    while (k < len && Digit(text[k])) k++;
    if (k > j) r += Field(text, j, k);
    for (int p = 0; p < len; p++) {
        if (text[p] == 'p' || text[p] == 'P') {
            r += 43200;
            break;
        }
    }
    return r;
}

}  // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string original((const char*)data, size);
    original = original.c_str();  // the text ends at its first NUL
    char* text = (char*)malloc(original.size() + 1);
    memcpy(text, original.c_str(), original.size() + 1);

    int32_t result = ParseTimeText(text);
    int32_t expected = Reference(original.c_str());

    FUZZ_CHECK(memcmp(text, original.c_str(), original.size() + 1) == 0,
               "the text was changed");
    FUZZ_CHECK(result == expected, "text of %zu bytes: expected %d, got %d",
               original.size(), expected, result);
    FUZZ_CHECK(result >= -1 && result <= LARGEST, "result %d outside -1 to %d", result, LARGEST);
    FUZZ_CHECK((original.size() % 256 != 0) || result == -1,
               "a text whose length is a multiple of 256 reads as empty; got %d", result);
    free(text);
    return 0;
}
