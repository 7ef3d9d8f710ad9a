// WideCharToMultiByte and MultiByteToWideChar in the code pages of the
// built-in locales (ANSI 1252, 949, 932; OEM 437): mappings, the default
// character, composite characters, size queries, too small a buffer and
// errors. Each case holds on the layer and on the real system; the few
// places where they are known to differ are marked where they stand.
//
// The device names a code page only as CP_ACP or CP_OEMCP (CE 3.0 SDK,
// "WideCharToMultiByte"); on the layer a case reaches page 949 through the
// locale whose system page it is, on the desktop by its number.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform.h"
#include "message_sequence.h"

#if !defined(_WIN32)
#include "coredll_auto.h"
#endif

namespace {

typedef std::basic_string<WCHAR> Units;

// Flags that map exactly, without best fit: the desktop's
// WC_NO_BEST_FIT_CHARS, which the device lacks; its conversions have no best
// fit at all.
#if defined(_WIN32)
const DWORD EXACT = WC_NO_BEST_FIT_CHARS;
#else
const DWORD EXACT = 0;
#endif

// The name under which this system converts in a code page: on the layer
// CP_ACP or CP_OEMCP with the locale selected whose page it is, elsewhere
// the number itself. A number of no built-in locale stays as it is.
UINT Named(UINT codePage) {
#if defined(_WIN32)
    return codePage;
#else
    struct Page {
        UINT number;
        const char* locale;
        UINT name;
    } pages[] = {{1252, "en-US", CP_ACP}, {949, "ko-KR", CP_ACP}, {932, "ja-JP", CP_ACP},
                 {437, "en-US", CP_OEMCP}, {850, "de-DE", CP_OEMCP}};
    for (const Page& p : pages) {
        if (p.number != codePage) continue;
        AutoSetLocale(p.locale);
        return p.name;
    }
    return codePage;
#endif
}

// Each case begins and ends with the system's own locale.
class CodePages : public ::testing::Test {
protected:
    void SetUp() override { ResetLocale(); }
    void TearDown() override { ResetLocale(); }
    static void ResetLocale() {
#if !defined(_WIN32)
        AutoResetTimeAndLocale();
#endif
    }
};
using WideToBytes = CodePages;
using BytesToWide = CodePages;

const char UNTOUCHED = 0x77;
const WCHAR UNTOUCHED_UNIT = 0x7777;

std::string Hex(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        char hex[4];
        snprintf(hex, sizeof hex, "%02X ", c);
        out += hex;
    }
    return out;
}

std::string Hex(const Units& units) {
    std::string out;
    for (WCHAR c : units) {
        char hex[8];
        snprintf(hex, sizeof hex, "%04X ", (unsigned)c);
        out += hex;
    }
    return out;
}

// The bytes written, or "<error N>"; *used receives the used-default flag.
std::string ToBytes(UINT codePage, DWORD flags, const Units& text, int count, int capacity = 32,
                    const char* defaultChar = nullptr, BOOL* used = nullptr) {
    char buffer[40];
    memset(buffer, UNTOUCHED, sizeof buffer);
    SetLastError(0);
    int n = WideCharToMultiByte(Named(codePage), flags, text.c_str(), count, buffer, capacity,
                                defaultChar, used);
    if (n == 0) return "<error " + std::to_string(GetLastError()) + ">";
    return Hex(std::string(buffer, (size_t)n));
}

// The units written, or "<error N>".
std::string ToUnits(UINT codePage, DWORD flags, const std::string& bytes, int count,
                    int capacity = 16) {
    WCHAR buffer[20];
    for (WCHAR& c : buffer) c = UNTOUCHED_UNIT;
    SetLastError(0);
    int n = MultiByteToWideChar(Named(codePage), flags, bytes.c_str(), count, buffer, capacity);
    if (n == 0) return "<error " + std::to_string(GetLastError()) + ">";
    return Hex(Units(buffer, (size_t)n));
}


struct ToBytesCase {
    UINT codePage;
    Units text;          // converted without its terminator
    const char* bytes;   // mapped exactly (EXACT)
    bool usedDefault;
};

TEST_F(WideToBytes, MapsEachCodePageExactly) {
    const ToBytesCase cases[] = {
        {1252, WIDE("9:05 PM"), "39 3A 30 35 20 50 4D ", false},
        {1252, WIDE("\u20AC\u00E9\u00FF\u0178"), "80 E9 FF 9F ", false},
        {1252, WIDE("\u0081\u008D\u008F\u0090\u009D"), "81 8D 8F 90 9D ", false},  // unassigned bytes
        {1252, WIDE("\u0141"), "3F ", true},
        {1252, WIDE("\u0080"), "3F ", true},
        {1252, WIDE("\uC624"), "3F ", true},
        {1252, WIDE("\U0001F600"), "3F 3F ", true},           // a surrogate pair: two stand-ins
        {1252, WIDE("\xD800") WIDE("A\xDC00"), "3F 41 3F ", true},  // lone surrogates
        {949, WIDE("9:05 \uC624\uD6C4"), "39 3A 30 35 20 BF C0 C8 C4 ", false},
        {949, WIDE("\uC624\uC804"), "BF C0 C0 FC ", false},
        {949, WIDE("\u20AC\u3042"), "A2 E6 AA A2 ", false},
        {949, WIDE("\u0080\uF8F7"), "80 FF ", false},
        {949, WIDE("\u00E9"), "3F ", true},
        {932, WIDE("9:05 \u5348\u5F8C"), "39 3A 30 35 20 8C DF 8C E3 ", false},
        {932, WIDE("\u5348\u524D\u3042\uFF71"), "8C DF 91 4F 82 A0 B1 ", false},
        {932, WIDE("\u0080\uF8F0\uF8F1\uF8F2\uF8F3"), "80 A0 FD FE FF ", false},
        {932, WIDE("\uC624"), "3F ", true},
        {932, WIDE("\u00A5"), "3F ", true},  // the yen sign only as a best fit
    };
    for (const ToBytesCase& c : cases) {
        BOOL used = 7;
        EXPECT_EQ(ToBytes(c.codePage, EXACT, c.text, (int)c.text.size(), 32, nullptr, &used),
                  c.bytes)
            << "code page " << c.codePage << " text " << Hex(c.text);
        EXPECT_EQ(used, c.usedDefault ? TRUE : FALSE)
            << "code page " << c.codePage << " text " << Hex(c.text);
    }
}

// Flags 0 allow the desktop a best fit; the device has none and writes the
// default character instead.
TEST_F(WideToBytes, BestFitIsTheSystemsOwn) {
    EXPECT_EQ_KNOWN_ON_WINE(ToBytes(1252, 0, WIDE("\u00E9\u0141"), 2), std::string("E9 3F "),
                            std::string("E9 4C "));
    EXPECT_EQ_KNOWN_ON_WINE(ToBytes(932, 0, WIDE("\u3042\u00E9"), 2), std::string("82 A0 3F "),
                            std::string("82 A0 65 "));
    EXPECT_EQ(ToBytes(1252, 0, WIDE("\uC624"), 1), "3F ") << "no fit at all";
}

TEST_F(WideToBytes, TheTerminatorIsConvertedWithACountOfMinusOne) {
    EXPECT_EQ(ToBytes(949, 0, WIDE("\uC624\uD6C4"), -1), "BF C0 C8 C4 00 ");
    EXPECT_EQ(ToBytes(1252, 0, WIDE(""), -1), "00 ");
    Units embedded(WIDE("a\0b"), 3);
    EXPECT_EQ(ToBytes(1252, 0, embedded, 3), "61 00 62 ") << "a counted text runs past a 0";
}

// The default character given replaces the code page's; in a double-byte
// page its first two bytes are taken when the second is not 0.
TEST_F(WideToBytes, DefaultCharacterGiven) {
    const Units text = WIDE("\u3042\uC624\u00E9");
    EXPECT_EQ(ToBytes(1252, EXACT, text, 3, 32, "#"), "23 23 E9 ");
    EXPECT_EQ(ToBytes(1252, EXACT, text, 3, 32, "XY"), "58 58 E9 ")
        << "one byte in a single-byte page";
    EXPECT_EQ(ToBytes(932, EXACT, text, 3, 32, "XY"), "82 A0 58 59 58 59 ");
    EXPECT_EQ(ToBytes(932, EXACT, text, 3, 32, "X"), "82 A0 58 58 ");
    EXPECT_EQ(ToBytes(949, EXACT, text, 3, 32, "\xA1\xA1"), "AA A2 BF C0 A1 A1 ");
}

// Capacity 0 asks for the size and writes nothing; the flag still tells.
TEST_F(WideToBytes, SizeQuery) {
    char buffer[8];
    memset(buffer, UNTOUCHED, sizeof buffer);
    const Units text = WIDE("9 \uC624\uD6C4\u00E9");
    BOOL used = 7;
    EXPECT_EQ(WideCharToMultiByte(Named(949), EXACT, text.c_str(), -1, buffer, 0, nullptr,
                                  &used),
              8);
    EXPECT_EQ(used, TRUE);
    EXPECT_EQ(buffer[0], UNTOUCHED) << "a size query wrote into the buffer";
    EXPECT_EQ(WideCharToMultiByte(Named(949), 0, text.c_str(), 4, nullptr, 0, nullptr, nullptr), 6);
    EXPECT_EQ(WideCharToMultiByte(Named(1252), 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr), 6);
}

// Too small a buffer fails with ERROR_INSUFFICIENT_BUFFER, holding the whole
// characters that fit and nothing past its capacity.
TEST_F(WideToBytes, BufferTooSmall) {
    struct Case {
        UINT codePage;
        int capacity;
        const char* bytes;  // the buffer's first capacity + 1 bytes afterwards
    };
    const Units text = WIDE("\uC624\uD6C4 9");
    const Case cases[] = {
        {949, 6, "BF C0 C8 C4 20 39 77 "},  // "오후 9" without its terminator
        {949, 5, "BF C0 C8 C4 20 77 "},
        {949, 4, "BF C0 C8 C4 77 "},
        {949, 3, "BF C0 77 77 "},  // the second character does not fit whole
        {949, 1, "77 77 "},
    };
    for (const Case& c : cases) {
        char buffer[16];
        memset(buffer, UNTOUCHED, sizeof buffer);
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(Named(c.codePage), 0, text.c_str(), -1, buffer, c.capacity, nullptr,
                                      nullptr),
                  0)
            << "capacity " << c.capacity;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER) << "capacity " << c.capacity;
        EXPECT_EQ(Hex(std::string(buffer, (size_t)c.capacity + 1)), c.bytes) << "capacity " << c.capacity;
    }
    char exact[8];
    memset(exact, UNTOUCHED, sizeof exact);
    EXPECT_EQ(WideCharToMultiByte(Named(949), 0, text.c_str(), -1, exact, 7, nullptr, nullptr), 7);
    EXPECT_EQ(Hex(std::string(exact, 8)), "BF C0 C8 C4 20 39 00 77 ") << "exactly enough room";
}

TEST_F(WideToBytes, Errors) {
    const Units text = WIDE("abc");
    char buffer[8];
    struct Case {
        const char* name;
        UINT codePage;
        DWORD flags;
        const WCHAR* text;
        int count;
        char* buffer;
        int capacity;
        DWORD error;
    };
    const Case cases[] = {
        {"a count of 0", 1252, 0, text.c_str(), 0, buffer, 8, ERROR_INVALID_PARAMETER},
        {"no text", 1252, 0, nullptr, -1, buffer, 8, ERROR_INVALID_PARAMETER},
        {"a negative capacity", 1252, 0, text.c_str(), -1, buffer, -1, ERROR_INVALID_PARAMETER},
        {"no buffer for a capacity", 1252, 0, text.c_str(), -1, nullptr, 8, ERROR_INVALID_PARAMETER},
        {"an unknown code page", 12345, 0, text.c_str(), -1, buffer, 8, ERROR_INVALID_PARAMETER},
        {"an unknown flag", 1252, 0x1, text.c_str(), -1, buffer, 8, ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(WideCharToMultiByte(Named(c.codePage), c.flags, c.text, c.count, c.buffer, c.capacity,
                                      nullptr, nullptr),
                  0)
            << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
}

// Only CP_ACP and CP_OEMCP name a code page on the device (CE 3.0 SDK,
// "WideCharToMultiByte", "MultiByteToWideChar"): a number, even that of the
// system's own page, is refused with ERROR_INVALID_PARAMETER. The desktop
// takes every installed page by number.
TEST_F(WideToBytes, OnlyTheSystemsTwoNamesNameACodePage) {
    const UINT numbers[] = {1252, 437, 949, 932, 65001};
    for (UINT number : numbers) {
        char bytes[8];
        SetLastError(0);
        int n = WideCharToMultiByte(number, 0, WIDE("ab"), -1, bytes, 8, nullptr, nullptr);
        EXPECT_EQ_KNOWN_ON_WINE(n, 0, 3) << "code page " << number;
        EXPECT_EQ_KNOWN_ON_WINE(GetLastError(), DWORD(ERROR_INVALID_PARAMETER), DWORD(0))
            << "code page " << number;
        WCHAR units[8];
        SetLastError(0);
        n = MultiByteToWideChar(number, 0, "ab", -1, units, 8);
        EXPECT_EQ_KNOWN_ON_WINE(n, 0, 3) << "code page " << number;
        EXPECT_EQ_KNOWN_ON_WINE(GetLastError(), DWORD(ERROR_INVALID_PARAMETER), DWORD(0))
            << "code page " << number;
    }
    EXPECT_EQ(ToBytes(CP_ACP, 0, WIDE("\u20AC"), -1), "80 00 ") << "the system's page, 1252";
    EXPECT_EQ(ToBytes(CP_OEMCP, 0, WIDE("\u00C7\u2591"), -1), "80 B0 00 ") << "the OEM page, 437";
}

// The lead bytes of each page, every byte tried: none in 1252 (nor in the
// OEM page 437); 0x81 to 0xFE in 949; 0x81 to 0x9F and 0xE0 to 0xFC in 932.
TEST_F(CodePages, LeadBytesOfEachPage) {
    struct Page {
        UINT codePage;
        int from1, to1, from2, to2;  // the lead ranges; 0 for none
    } pages[] = {{1252, 0, 0, 0, 0}, {437, 0, 0, 0, 0}, {949, 0x81, 0xFE, 0, 0},
                 {932, 0x81, 0x9F, 0xE0, 0xFC}};
    for (const Page& p : pages) {
        UINT name = Named(p.codePage);
        std::string wrong;
        for (int b = 0; b < 256; b++) {
            bool lead = (p.from1 && b >= p.from1 && b <= p.to1) || (p.from2 && b >= p.from2 && b <= p.to2);
            if ((IsDBCSLeadByteEx(name, (BYTE)b) != FALSE) != lead) wrong += Hex(std::string(1, (char)b));
        }
        EXPECT_EQ(wrong, "") << "code page " << p.codePage << ": the bytes told wrongly";
    }
}

// On the device a page is named CP_ACP or CP_OEMCP; a number is refused,
// as by the conversions. The desktop takes a number too.
TEST_F(CodePages, LeadBytesOnlyInTheSystemsTwoNames) {
    SetLastError(0);
    EXPECT_EQ_KNOWN_ON_WINE(IsDBCSLeadByteEx(949, 0x81), FALSE, TRUE);
    EXPECT_EQ_KNOWN_ON_WINE(GetLastError(), DWORD(ERROR_INVALID_PARAMETER), DWORD(0));
}

// The OEM page CP_OEMCP names: 437 for en-US, with glyphs for its control
// bytes under MB_USEGLYPHCHARS; the ANSI pages have none.
TEST_F(BytesToWide, TheOemPage) {
    EXPECT_EQ(GetOEMCP(), 437u);
    EXPECT_EQ(ToUnits(CP_OEMCP, 0, "\x80\x82\x9C\xB0\xFF", -1), "00C7 00E9 00A3 2591 00A0 0000 ");
    EXPECT_EQ(ToUnits(CP_OEMCP, 0, "\x01\x1F\x7F", -1), "0001 001F 007F 0000 ");
    EXPECT_EQ(ToUnits(CP_OEMCP, MB_USEGLYPHCHARS, "\x01\x14\x1F\x7F", -1),
              "263A 00B6 25BC 2302 0000 ");
    EXPECT_EQ(ToUnits(949, MB_USEGLYPHCHARS, "\x01", -1), "0001 0000 ");
    EXPECT_EQ(ToUnits(1252, MB_USEGLYPHCHARS, "\x01\x7F", -1), "0001 007F 0000 ");
}

// The device's flags (CE 3.0 SDK, "WideCharToMultiByte"): WC_COMPOSITECHECK
// writes a letter and its mark as the composed letter where the page has
// one; where it has none, WC_DISCARDNS drops the mark, WC_DEFAULTCHAR writes
// one default character for both, WC_SEPCHARS (the default) writes each.
// Wine takes WC_DISCARDNS and WC_DEFAULTCHAR without acting on them.
TEST_F(WideToBytes, CompositeCharacters) {
    struct Case {
        const char* name;
        UINT codePage;
        DWORD flags;
        Units text;
        std::string bytes;
        std::string wine;  // where Wine is known to differ; empty where it agrees
    } cases[] = {
        {"composed", 1252, WC_COMPOSITECHECK, WIDE("e\u0301A\u0308y\u0308"), "E9 C4 FF 00 ", ""},
        {"not checked: each on its own", 1252, 0, WIDE("e\u0301"), "65 3F 00 ", ""},
        {"no such letter, separate", 1252, WC_COMPOSITECHECK | WC_SEPCHARS, WIDE("q\u0301"),
         "71 3F 00 ", ""},
        {"no such letter, the mark dropped", 1252, WC_COMPOSITECHECK | WC_DISCARDNS, WIDE("q\u0301"),
         "71 00 ", "71 3F 00 "},
        {"no such letter, one default", 1252, WC_COMPOSITECHECK | WC_DEFAULTCHAR, WIDE("q\u0301x"),
         "3F 78 00 ", "71 3F 78 00 "},
        {"a mark alone", 1252, WC_COMPOSITECHECK | WC_DISCARDNS, WIDE("\u0301a"), "3F 61 00 ", ""},
        {"no composed letter in the page", 932, WC_COMPOSITECHECK, WIDE("e\u0301"), "65 3F 00 ",
         ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ_KNOWN_ON_WINE(ToBytes(c.codePage, c.flags | EXACT, c.text, -1), c.bytes,
                                c.wine.empty() ? c.bytes : c.wine)
            << c.name;
}

// MB_COMPOSITE writes a composed letter as its letter and mark; with
// MB_PRECOMPOSED, its opposite, it is refused.
TEST_F(BytesToWide, CompositeCharacters) {
    EXPECT_EQ(ToUnits(1252, MB_COMPOSITE, "\xE9\xC4x\xFF", -1),
              "0065 0301 0041 0308 0078 0079 0308 0000 ");
    EXPECT_EQ(ToUnits(1252, MB_PRECOMPOSED, "\xE9", -1), "00E9 0000 ");
    // Wine takes both and writes the letter and its mark.
    EXPECT_EQ_KNOWN_ON_WINE(ToUnits(1252, MB_PRECOMPOSED | MB_COMPOSITE, "\xE9", -1),
                            std::string("<error 1004>"), std::string("0065 0301 0000 "));
}

// Flags the device does not have are refused: WC_NO_BEST_FIT_CHARS, and
// WC_ERR_INVALID_CHARS, which Windows takes only for UTF-8 and GB18030,
// Wine for every code page.
TEST_F(WideToBytes, FlagsTheDeviceLacks) {
    EXPECT_EQ_KNOWN_ON_WINE(ToBytes(1252, WC_NO_BEST_FIT_CHARS, WIDE("abc"), -1),
                            std::string("<error 1004>"), std::string("61 62 63 00 "));
    EXPECT_EQ_KNOWN_ON_WINE(ToBytes(949, WC_ERR_INVALID_CHARS, WIDE("abc"), -1),
                            std::string("<error 1004>"), std::string("61 62 63 00 "));
}


struct ToUnitsCase {
    UINT codePage;
    std::string bytes;  // converted with the terminator
    const char* units;
};

// A lead byte takes the next byte as its trail; a pair that is no character
// becomes the page's stand-in ('?', or U+30FB in 932), as does a lead byte
// at the end.
TEST_F(BytesToWide, MapsEachCodePage) {
    const ToUnitsCase cases[] = {
        {1252, "9:05 PM", "0039 003A 0030 0035 0020 0050 004D 0000 "},
        {1252, "\x80\x81\x8D\x9F\xE9", "20AC 0081 008D 0178 00E9 0000 "},
        {949, "\xBF\xC0\xC8\xC4 9", "C624 D6C4 0020 0039 0000 "},
        {949, "\xBF\xC0\xC8", "C624 003F 0000 "},
        {949, "\xBF\x20\x41", "003F 0041 0000 "},
        {949, "\xFF\x41", "F8F7 0041 0000 "},
        {949, "\x80", "0080 0000 "},
        {932, "\x8C\xDF\x82\xA0\xB1", "5348 3042 FF71 0000 "},
        {932, "\x81\x20\xA0\xFD\x41", "30FB F8F0 F8F1 0041 0000 "},
    };
    for (const ToUnitsCase& c : cases) {
        EXPECT_EQ(ToUnits(c.codePage, 0, c.bytes, -1), c.units)
            << "code page " << c.codePage << " bytes " << Hex(c.bytes);
    }
}

TEST_F(BytesToWide, InvalidCharactersFailWhenAsked) {
    EXPECT_EQ(ToUnits(949, MB_ERR_INVALID_CHARS, "\xBF\xC0\xC8", -1), "<error 1113>");
    EXPECT_EQ(ToUnits(932, MB_ERR_INVALID_CHARS, "\x81\x20", -1), "<error 1113>");
    EXPECT_EQ(ToUnits(1252, MB_ERR_INVALID_CHARS, "\x80\x81", -1), "20AC 0081 0000 ")
        << "every byte of 1252 is a character";
    EXPECT_EQ(ToUnits(949, MB_PRECOMPOSED, "\xBF\xC0", -1), "C624 0000 ");
}

TEST_F(BytesToWide, SizesAndErrors) {
    WCHAR buffer[8];
    for (WCHAR& c : buffer) c = UNTOUCHED_UNIT;
    EXPECT_EQ(MultiByteToWideChar(Named(949), 0, "\xBF\xC0\xC8\xC4 9", -1, buffer, 0), 5);
    EXPECT_EQ(buffer[0], UNTOUCHED_UNIT) << "a size query wrote into the buffer";
    EXPECT_EQ(MultiByteToWideChar(Named(949), 0, "\xBF\xC0\xC8\xC4 9", -1, nullptr, 0), 5);
    EXPECT_EQ(MultiByteToWideChar(Named(949), 0, "\xBF\xC0\xC8\xC4 9", 4, nullptr, 0), 2);

    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(Named(949), 0, "\xBF\xC0\xC8\xC4 9", -1, buffer, 2), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(Hex(Units(buffer, 3)), "C624 D6C4 7777 ") << "as much as fits, nothing past it";

    EXPECT_EQ(ToUnits(949, 0, "abc", 0), "<error 87>") << "a count of 0";
    EXPECT_EQ(ToUnits(949, 0, "abc", -1, -1), "<error 87>") << "a negative capacity";
    EXPECT_EQ(ToUnits(12345, 0, "abc", -1), "<error 87>") << "an unknown code page";
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(Named(949), 0, nullptr, -1, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER) << "no text";
}


// GetLocaleInfoW: the designators, the time format and the code page of each
// locale, without the user's changes.
TEST(LocaleInfo, ValuesOfEachLocale) {
    struct Case {
        const char* name;
        LCID lcid;
        Units am, pm, format, codePage;
        Units wineAm, winePm;  // where Wine is known to differ; empty where it agrees
    };
    // Wine's German and Korean data have the designators AM and PM where
    // Windows has none and its own.
    const Case cases[] = {
        {"en-US", 0x0409, WIDE("AM"), WIDE("PM"), WIDE("h:mm:ss tt"), WIDE("1252"), {}, {}},
        {"en-GB", 0x0809, WIDE("am"), WIDE("pm"), WIDE("HH:mm:ss"), WIDE("1252"), {}, {}},
        {"de-DE", 0x0407, WIDE(""), WIDE(""), WIDE("HH:mm:ss"), WIDE("1252"), WIDE("AM"), WIDE("PM")},
        {"ko-KR", 0x0412, WIDE("\uC624\uC804"), WIDE("\uC624\uD6C4"), WIDE("tt h:mm:ss"), WIDE("949"),
         WIDE("AM"), WIDE("PM")},
        {"ja-JP", 0x0411, WIDE("\u5348\u524D"), WIDE("\u5348\u5F8C"), WIDE("H:mm:ss"), WIDE("932"), {}, {}},
    };
    for (const Case& c : cases) {
        const LCTYPE types[] = {LOCALE_S1159, LOCALE_S2359, LOCALE_STIMEFORMAT,
                                LOCALE_IDEFAULTANSICODEPAGE};
        const Units* expected[] = {&c.am, &c.pm, &c.format, &c.codePage};
        const Units* onWine[] = {c.wineAm.empty() ? &c.am : &c.wineAm,
                                 c.winePm.empty() ? &c.pm : &c.winePm, &c.format, &c.codePage};
        for (int t = 0; t < 4; t++) {
            WCHAR buffer[32];
            int n = GetLocaleInfoW(c.lcid, types[t] | LOCALE_NOUSEROVERRIDE, buffer, 32);
            ASSERT_GT(n, 0) << c.name << " type 0x" << std::hex << types[t];
            EXPECT_EQ_KNOWN_ON_WINE(n, (int)expected[t]->size() + 1, (int)onWine[t]->size() + 1)
                << c.name << " type 0x" << std::hex << types[t];
            EXPECT_EQ_KNOWN_ON_WINE(Hex(Units(buffer)), Hex(*expected[t]), Hex(*onWine[t]))
                << c.name << " type 0x" << std::hex << types[t];
        }
        DWORD number = 0;
        EXPECT_EQ(GetLocaleInfoW(c.lcid, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                                 (LPWSTR)&number, sizeof number / sizeof(WCHAR)),
                  2)
            << c.name;
        EXPECT_EQ(std::to_string(number), std::string(c.codePage.begin(), c.codePage.end())) << c.name;
    }
}

TEST(LocaleInfo, SizesAndErrors) {
    WCHAR buffer[8];
    for (WCHAR& c : buffer) c = UNTOUCHED_UNIT;
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_S2359 | LOCALE_NOUSEROVERRIDE, nullptr, 0), 3);
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_S2359 | LOCALE_NOUSEROVERRIDE, buffer, 0), 3);
    EXPECT_EQ(buffer[0], UNTOUCHED_UNIT) << "a size query wrote into the buffer";
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_S2359 | LOCALE_NOUSEROVERRIDE, buffer, 3), 3);
    EXPECT_EQ(Hex(Units(buffer, 4)), "0050 004D 0000 7777 ") << "exactly enough room";

    struct Case {
        const char* name;
        LCID lcid;
        LCTYPE type;
        LPWSTR buffer;
        int capacity;
        DWORD error;
    };
    WCHAR small[4];
    const Case cases[] = {
        {"too small a buffer", 0x0409, LOCALE_S2359, small, 2, ERROR_INSUFFICIENT_BUFFER},
        {"no buffer for a capacity", 0x0409, LOCALE_S2359, nullptr, 5, ERROR_INVALID_PARAMETER},
        {"a negative capacity", 0x0409, LOCALE_S2359, small, -1, ERROR_INVALID_PARAMETER},
        {"an unknown locale", 0x12345, LOCALE_S2359, small, 4, ERROR_INVALID_PARAMETER},
        {"an unknown setting", 0x0409, 0x7777, small, 4, ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        for (WCHAR& u : small) u = UNTOUCHED_UNIT;
        SetLastError(0);
        EXPECT_EQ(GetLocaleInfoW(c.lcid, c.type, c.buffer, c.capacity), 0) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        EXPECT_EQ(small[0], UNTOUCHED_UNIT) << c.name << ": the buffer was written";
    }
}

// The neutral and default identifiers name the user's locale.
TEST(LocaleInfo, DefaultLocales) {
    WCHAR user[16], neutral[16];
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, user, 16), 0);
    ASSERT_GT(GetLocaleInfoW(LOCALE_NEUTRAL, LOCALE_S2359, neutral, 16), 0);
    EXPECT_EQ(Hex(Units(user)), Hex(Units(neutral)));
}

}  // namespace
