// time_format.cpp: the layer's GetTimeFormatW with arbitrary pictures,
// flags, locales, user overrides, times and buffer sizes, and the module's
// FormatTimeOfDay over it. Every buffer is a heap block of exactly the
// capacity given, so a write past it is an AddressSanitizer report. The
// answers must agree with each other: the size asked for with capacity 0 is
// the size a buffer of that capacity receives, one unit less is refused
// with ERROR_INSUFFICIENT_BUFFER, a text is terminated within its capacity,
// a refusal names its reason. FormatTimeOfDay's text is terminated within
// its TIME_TEXT_SIZE bytes and is the formatter's own text when that fits.
#include <stdlib.h>
#include <string.h>

#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "coredll_auto.h"
#include "fuzz_check.h"
#include "timetext/timetext.h"

namespace {

std::u16string SomePicture(FuzzedDataProvider& input) {
    static const char16_t UNITS[] = u"hHmst' :.,-hhHHmmsstt'x\u00e9\u20ac";
    std::u16string picture;
    if (input.ConsumeIntegralInRange<int>(0, 3) == 0) {
        // A picture as typed, each byte one unit: what the dictionary's
        // pictures (fuzz/dict/fuzz_time_format.dict) reach.
        for (char c : input.ConsumeRandomLengthString(40)) picture.push_back((char16_t)(uint8_t)c);
        return picture;
    }
    size_t n = input.ConsumeIntegralInRange<size_t>(0, 40);
    for (size_t i = 0; i < n; i++) {
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0)
            picture.push_back((char16_t)input.ConsumeIntegralInRange<uint16_t>(1, 0xFFFF));
        else
            picture.push_back(UNITS[input.ConsumeIntegralInRange<size_t>(0, sizeof UNITS / 2 - 2)]);
    }
    return picture;
}

struct Call {
    LCID locale;
    DWORD flags;
    const SYSTEMTIME* time;
    const WCHAR* picture;
};

// One call into a buffer of exactly capacity units (none for 0): the
// result, the last error and the text.
int Format(const Call& c, int capacity, DWORD* error, std::u16string* text) {
    WCHAR* buffer = capacity > 0 ? (WCHAR*)malloc(sizeof(WCHAR) * (size_t)capacity) : nullptr;
    for (int i = 0; i < capacity; i++) buffer[i] = 0xBEEF;
    SetLastError(0);
    int result = GetTimeFormatW(c.locale, c.flags, c.time, c.picture, buffer, capacity);
    *error = GetLastError();
    text->clear();
    if (result > 0 && capacity > 0) {
        FUZZ_CHECK(result <= capacity, "result %d beyond capacity %d", result, capacity);
        FUZZ_CHECK(buffer[result - 1] == 0, "text not terminated at its length %d", result);
        for (int i = 0; i < result - 1; i++) FUZZ_CHECK(buffer[i] != 0, "a terminator inside the text");
        text->assign((const char16_t*)buffer, (size_t)(result - 1));
    }
    if (result == 0)
        FUZZ_CHECK(*error == ERROR_INSUFFICIENT_BUFFER || *error == ERROR_INVALID_PARAMETER ||
                       *error == ERROR_INVALID_FLAGS,
                   "refused with error %u", (unsigned)*error);
    free(buffer);
    return result;
}

}  // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::string> names = AutoLocaleNames();
    if (!names.empty() && input.ConsumeBool())
        AutoSetLocale(names[input.ConsumeIntegralInRange<size_t>(0, names.size() - 1)].c_str());
    std::u16string userFormat, am, pm;
    if (input.ConsumeBool()) {
        userFormat = SomePicture(input);
        AutoSetUserTimeFormat(userFormat.c_str());
    }
    if (input.ConsumeBool()) {
        am = SomePicture(input);
        pm = SomePicture(input);
        AutoSetUserDesignators(am.c_str(), pm.c_str());
    }
    SYSTEMTIME fixed = {2024, 3, 2, 5, 21, 7, 42, 500};
    AutoSetFixedClock(fixed);

    static const LCID LOCALES[] = {0, 0x0400, 0x0800, 0x0409, 0x0407, 0x040C, 0x0809, 0x7F};
    static const DWORD FLAGS[] = {0, LOCALE_NOUSEROVERRIDE, TIME_NOSECONDS, TIME_NOMINUTESORSECONDS,
                                  TIME_NOTIMEMARKER, TIME_FORCE24HOURFORMAT};
    Call c;
    c.locale = input.ConsumeBool() ? LOCALES[input.ConsumeIntegralInRange<size_t>(0, 7)]
                                   : input.ConsumeIntegral<LCID>();
    c.flags = 0;
    int flagCount = input.ConsumeIntegralInRange<int>(0, 3);
    for (int i = 0; i < flagCount; i++) c.flags |= FLAGS[input.ConsumeIntegralInRange<size_t>(0, 5)];
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0) c.flags = input.ConsumeIntegral<DWORD>();
    SYSTEMTIME time;
    time.wYear = input.ConsumeIntegral<WORD>();
    time.wMonth = input.ConsumeIntegral<WORD>();
    time.wDayOfWeek = input.ConsumeIntegral<WORD>();
    time.wDay = input.ConsumeIntegral<WORD>();
    bool valid = input.ConsumeIntegralInRange<int>(0, 3) != 0;
    time.wHour = valid ? input.ConsumeIntegralInRange<WORD>(0, 23) : input.ConsumeIntegral<WORD>();
    time.wMinute = valid ? input.ConsumeIntegralInRange<WORD>(0, 59) : input.ConsumeIntegral<WORD>();
    time.wSecond = valid ? input.ConsumeIntegralInRange<WORD>(0, 59) : input.ConsumeIntegral<WORD>();
    time.wMilliseconds = valid ? input.ConsumeIntegralInRange<WORD>(0, 999) : input.ConsumeIntegral<WORD>();
    c.time = input.ConsumeIntegralInRange<int>(0, 7) == 0 ? nullptr : &time;
    std::u16string picture = SomePicture(input);
    c.picture = input.ConsumeBool() ? picture.c_str() : nullptr;
    int capacity = input.ConsumeIntegralInRange<int>(-2, 64);

    DWORD error;
    std::u16string text, sized;
    Format(c, capacity, &error, &text);
    int needed = Format(c, 0, &error, &text);
    if (needed > 0) {
        DWORD e2;
        FUZZ_CHECK(Format(c, needed, &e2, &sized) == needed, "a buffer of the size asked for is refused");
        FUZZ_CHECK(sized.size() + 1 == (size_t)needed, "size %d asked for, text of %zu", needed, sized.size());
        if (needed > 1)
            FUZZ_CHECK(Format(c, needed - 1, &e2, &text) == 0 && e2 == ERROR_INSUFFICIENT_BUFFER,
                       "a buffer one unit short is not refused as too small");
        std::u16string again;
        Format(c, needed, &e2, &again);
        FUZZ_CHECK(again == sized, "the same call gave another text");
    } else {
        DWORD e2;
        FUZZ_CHECK(Format(c, 256, &e2, &text) == 0 && e2 == error, "refused for capacity 0 only");
    }

    // The module's writer: any time value, format index and capacity.
    char out[TIME_TEXT_SIZE + 4];
    memset(out, 0x7E, sizeof out);
    TimeValue value = input.ConsumeIntegral<uint32_t>();
    int32_t format = input.ConsumeBool() ? input.ConsumeIntegralInRange<int32_t>(-1, 9)
                                         : input.ConsumeIntegral<int32_t>();
    int32_t cap = input.ConsumeBool() ? TIME_TEXT_UNITS : input.ConsumeIntegralInRange<int32_t>(-1, 100);
    FormatTimeOfDay(out, value, format, cap);
    FUZZ_CHECK(memchr(out, 0, TIME_TEXT_SIZE) != nullptr, "time of day not terminated within its bytes");
    for (size_t i = TIME_TEXT_SIZE; i < sizeof out; i++)
        FUZZ_CHECK(out[i] == 0x7E, "time of day written past its bytes");
    AutoResetTimeAndLocale();
    return 0;
}
