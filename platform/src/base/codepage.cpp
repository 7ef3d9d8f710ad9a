// codepage.cpp: WideCharToMultiByte and MultiByteToWideChar in the code
// pages of the built-in locales, named as the device names them: CP_ACP
// (GetACP's: 1252, 949 or 932) and CP_OEMCP (GetOEMCP's: 437, 850, 949 or
// 932), never by number. The C library's iconv maps each character. Also
// the layer's one UTF-8 conversion (text.h), which the device's calls do
// not take and tools reach by number through the automation.
//
// What the system's code pages have beyond iconv's tables is kept here: the
// lead-byte ranges of the double-byte pages, their default characters, and
// the few single bytes the system maps that iconv leaves undefined (the five
// unassigned bytes of 1252 map to the C1 controls of the same value; 0x80 and
// the top bytes of 949 and 932 map to U+0080 and private-use characters).
//
// Characters are converted one at a time and map exactly: a character
// without a mapping becomes the default character, never a look-alike. The
// flags are the device's: WC_COMPOSITECHECK with WC_DISCARDNS, WC_SEPCHARS
// or WC_DEFAULTCHAR, and MB_PRECOMPOSED, MB_COMPOSITE, MB_USEGLYPHCHARS and
// MB_ERR_INVALID_CHARS; the composite forms known are the Latin-1 letters
// with one mark. Any other flag (WC_NO_BEST_FIT_CHARS, WC_ERR_INVALID_CHARS)
// is refused with ERROR_INVALID_FLAGS.
#include <errno.h>
#include <iconv.h>
#include <string.h>

#include <string>

#include "base/text.h"
#include "coredll.h"
#include "coredll_auto.h"

namespace {

struct ExtraByte {
    unsigned char byte;  // a single byte iconv leaves undefined
    WCHAR unit;          // the character the system maps it to
};

struct CodePage {
    UINT id;                   // 1252
    const char* iconvName;     // iconv's name for it
    unsigned char leadRanges[4];  // lead bytes: [0]..[1] and [2]..[3]; 0 for none
    WCHAR unicodeDefault;      // what an invalid byte sequence becomes
    const ExtraByte* extras;   // single bytes beyond iconv's table
    size_t extraCount;
    bool glyphs;               // MB_USEGLYPHCHARS shows the control bytes as glyphs
};

const ExtraByte EXTRAS_1252[] = {
    {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
};
const ExtraByte EXTRAS_949[] = {{0x80, 0x0080}, {0xFF, 0xF8F7}};
const ExtraByte EXTRAS_932[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3},
};

const CodePage CODE_PAGES[] = {
    {1252, "CP1252", {0, 0, 0, 0}, u'?', EXTRAS_1252, sizeof EXTRAS_1252 / sizeof EXTRAS_1252[0],
     false},
    {949, "CP949", {0x81, 0xFE, 0, 0}, u'?', EXTRAS_949, sizeof EXTRAS_949 / sizeof EXTRAS_949[0],
     false},
    {932, "CP932", {0x81, 0x9F, 0xE0, 0xFC}, 0x30FB, EXTRAS_932,
     sizeof EXTRAS_932 / sizeof EXTRAS_932[0], false},
    {437, "CP437", {0, 0, 0, 0}, u'?', nullptr, 0, true},
    {850, "CP850", {0, 0, 0, 0}, u'?', nullptr, 0, true},
};

// The glyphs of the bytes 0x01 to 0x1F in the OEM pages (0x7F is U+2302).
const WCHAR CONTROL_GLYPHS[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
const WCHAR DELETE_GLYPH = 0x2302;

// A letter with one mark, and the letter and the mark it is made of.
struct Composite {
    WCHAR composed;
    WCHAR base;
    WCHAR mark;
};

// The upper-case Latin-1 letters with a mark; each lower-case one lies 0x20
// above its upper-case one, its base letter too.
const Composite LATIN1_UPPER[] = {
    {0xC0, 'A', 0x300}, {0xC1, 'A', 0x301}, {0xC2, 'A', 0x302}, {0xC3, 'A', 0x303},
    {0xC4, 'A', 0x308}, {0xC5, 'A', 0x30A}, {0xC7, 'C', 0x327}, {0xC8, 'E', 0x300},
    {0xC9, 'E', 0x301}, {0xCA, 'E', 0x302}, {0xCB, 'E', 0x308}, {0xCC, 'I', 0x300},
    {0xCD, 'I', 0x301}, {0xCE, 'I', 0x302}, {0xCF, 'I', 0x308}, {0xD1, 'N', 0x303},
    {0xD2, 'O', 0x300}, {0xD3, 'O', 0x301}, {0xD4, 'O', 0x302}, {0xD5, 'O', 0x303},
    {0xD6, 'O', 0x308}, {0xD9, 'U', 0x300}, {0xDA, 'U', 0x301}, {0xDB, 'U', 0x302},
    {0xDC, 'U', 0x308}, {0xDD, 'Y', 0x301},
};
const Composite Y_DIAERESIS[] = {{0xFF, 'y', 0x308}, {0x178, 'Y', 0x308}};


bool IsNonSpacing(WCHAR unit) { return unit >= 0x300 && unit <= 0x36F; }


// The letter with that mark, when one is known.
bool Compose(WCHAR base, WCHAR mark, WCHAR* composed) {
    for (const Composite& c : Y_DIAERESIS) {
        if (c.base == base && c.mark == mark) {
            *composed = c.composed;
            return true;
        }
    }
    bool lower = base >= 'a' && base <= 'z';
    WCHAR upper = lower ? (WCHAR)(base - 0x20) : base;
    for (const Composite& c : LATIN1_UPPER) {
        if (c.base == upper && c.mark == mark) {
            *composed = lower ? (WCHAR)(c.composed + 0x20) : c.composed;
            return true;
        }
    }
    return false;
}


// The letter and mark a composed letter is made of, when it is one.
bool Decompose(WCHAR unit, WCHAR* base, WCHAR* mark) {
    for (const Composite& c : Y_DIAERESIS) {
        if (c.composed == unit) {
            *base = c.base;
            *mark = c.mark;
            return true;
        }
    }
    bool lower = unit >= 0xE0 && unit <= 0xFE;
    WCHAR upper = lower ? (WCHAR)(unit - 0x20) : unit;
    for (const Composite& c : LATIN1_UPPER) {
        if (c.composed == upper) {
            *base = lower ? (WCHAR)(c.base + 0x20) : c.base;
            *mark = c.mark;
            return true;
        }
    }
    return false;
}
const size_t CODE_PAGE_COUNT = sizeof CODE_PAGES / sizeof CODE_PAGES[0];

const char DEFAULT_CHAR = '?';  // every built-in page's default character

const DWORD WC_KNOWN_FLAGS = WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR;
const DWORD MB_KNOWN_FLAGS = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;


// The built-in page numbered id; null for a page without data.
const CodePage* CodePageNumbered(UINT id) {
    for (size_t i = 0; i < CODE_PAGE_COUNT; i++)
        if (CODE_PAGES[i].id == id) return &CODE_PAGES[i];
    return nullptr;
}


// The page CP_ACP or CP_OEMCP names; null for any other name or number.
const CodePage* FindCodePage(UINT id) {
    if (id == CP_ACP) return CodePageNumbered(GetACP());
    if (id == CP_OEMCP) return CodePageNumbered(GetOEMCP());
    return nullptr;
}


bool IsLeadByte(const CodePage& page, unsigned char byte) {
    const unsigned char* r = page.leadRanges;
    return (r[0] && byte >= r[0] && byte <= r[1]) || (r[2] && byte >= r[2] && byte <= r[3]);
}


// One iconv descriptor per code page and direction for each thread (a
// descriptor keeps state and is not shared between threads), opened when
// first needed and closed when the thread ends.
struct Converters {
    iconv_t toBytes[CODE_PAGE_COUNT];
    iconv_t toWide[CODE_PAGE_COUNT];

    Converters() {
        for (size_t i = 0; i < CODE_PAGE_COUNT; i++) toBytes[i] = toWide[i] = (iconv_t)-1;
    }
    ~Converters() {
        for (size_t i = 0; i < CODE_PAGE_COUNT; i++) {
            if (toBytes[i] != (iconv_t)-1) iconv_close(toBytes[i]);
            if (toWide[i] != (iconv_t)-1) iconv_close(toWide[i]);
        }
    }
};

thread_local Converters t_converters;

iconv_t Converter(const CodePage& page, bool toBytes) {
    size_t i = (size_t)(&page - CODE_PAGES);
    iconv_t& slot = toBytes ? t_converters.toBytes[i] : t_converters.toWide[i];
    if (slot == (iconv_t)-1) {
        slot = toBytes ? iconv_open(page.iconvName, "UTF-16LE") : iconv_open("UTF-16LE", page.iconvName);
    }
    return slot;
}


// Runs iconv over in[0..inLength); the bytes written to out (at most
// outCapacity), or 0 when the input has no mapping or iconv is missing.
size_t Convert(iconv_t converter, const char* in, size_t inLength, char* out, size_t outCapacity) {
    if (converter == (iconv_t)-1) return 0;
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    size_t inLeft = inLength, outLeft = outCapacity;
    size_t result = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    if (result == (size_t)-1 || inLeft != 0) return 0;
    return outCapacity - outLeft;
}


// The bytes of one UTF-16 unit in page into out (room for 2); 0 when the
// unit has no exact mapping. A surrogate never has one: these pages hold
// characters of the basic plane only.
size_t UnitToBytes(const CodePage& page, WCHAR unit, char* out) {
    if (unit < 0x80) {
        out[0] = (char)unit;
        return 1;
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) return 0;
    for (size_t i = 0; i < page.extraCount; i++) {
        if (page.extras[i].unit == unit) {
            out[0] = (char)page.extras[i].byte;
            return 1;
        }
    }
    char in[2] = {(char)(unit & 0xFF), (char)(unit >> 8)};
    char bytes[8];
    size_t n = Convert(Converter(page, true), in, 2, bytes, sizeof bytes);
    if (n == 0 || n > 2) return 0;
    // Only a mapping that reads back is exact: iconv also knows one-way
    // look-alikes (U+00A5 as 0x5C in 932), which the system writes only
    // as a best fit.
    char back[8];
    if (Convert(Converter(page, false), bytes, n, back, sizeof back) != 2 ||
        memcmp(back, in, 2) != 0) {
        return 0;
    }
    memcpy(out, bytes, n);
    return n;
}


// The UTF-16 units of one character of page, 1 or 2 bytes, into out (room
// for 2); 0 when the bytes are not a character of page.
size_t BytesToUnits(const CodePage& page, const unsigned char* in, size_t length, WCHAR* out) {
    if (length == 1) {
        if (in[0] < 0x80) {
            out[0] = in[0];
            return 1;
        }
        for (size_t i = 0; i < page.extraCount; i++) {
            if (page.extras[i].byte == in[0]) {
                out[0] = page.extras[i].unit;
                return 1;
            }
        }
    }
    char units[8];
    size_t n = Convert(Converter(page, false), (const char*)in, length, units, sizeof units);
    if (n != 2 && n != 4) return 0;
    for (size_t i = 0; i < n / 2; i++)
        out[i] = (WCHAR)((unsigned char)units[2 * i] | ((unsigned char)units[2 * i + 1] << 8));
    return n / 2;
}

}  // namespace


namespace coredll {

std::u16string Utf8ToUtf16(std::string_view text) {
    static const uint32_t LEAST[] = {0, 0x80, 0x800, 0x10000};  // the least value of each length
    std::u16string wide;
    const unsigned char* s = (const unsigned char*)text.data();
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        unsigned char lead = s[i];
        int extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2
                  : lead >= 0xF0 && lead <= 0xF4 ? 3 : -1;
        uint32_t c = extra > 0 ? lead & (0x3F >> extra) : lead;
        bool ok = extra >= 0 && i + (size_t)extra < n;
        for (int k = 1; ok && k <= extra; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        if (ok && extra > 0 && (c < LEAST[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        if (!ok) {
            wide.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        i += 1 + (size_t)extra;
        if (c >= 0x10000) {
            wide.push_back((char16_t)(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back((char16_t)(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            wide.push_back((char16_t)c);
        }
    }
    return wide;
}


std::string Utf16ToUtf8(const WCHAR* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}


std::string Utf16ToUtf8(LPCWSTR text) {
    size_t length = 0;
    if (text)
        while (text[length]) ++length;
    return Utf16ToUtf8(text, length);
}

}  // namespace coredll


// Converts wideCount units of wide (-1: through its terminator, which is
// converted too) into the page (null: refused). A unit without a
// mapping becomes the default character: defaultChar when given (its first
// two bytes in a double-byte page when the second is not 0, else its first
// byte), else '?'; *usedDefaultChar tells whether that happened. With
// WC_COMPOSITECHECK a letter and the nonspacing mark behind it become the
// composed letter when the page has it; else WC_DISCARDNS drops the mark,
// WC_DEFAULTCHAR writes one default character for both, and WC_SEPCHARS
// (also without either) converts them one by one. Returns the bytes
// written, or with byteCapacity 0 the bytes needed. Errors, each with 0 and
// the last error: ERROR_INVALID_PARAMETER for no page, no text,
// a count of 0, a negative capacity, a missing or shared buffer;
// ERROR_INVALID_FLAGS for a flag the layer does not take;
// ERROR_INSUFFICIENT_BUFFER when the text does not fit, the buffer then
// holding the whole characters that fit, never a byte past the capacity.
static int WideToBytes(const CodePage* page, DWORD flags, LPCWSTR wide, int wideCount, LPSTR bytes,
                       int byteCapacity, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
    if (!page || !wide || wideCount == 0 || byteCapacity < 0 || (byteCapacity > 0 && !bytes) ||
        (byteCapacity > 0 && (const void*)wide == (const void*)bytes)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & ~WC_KNOWN_FLAGS) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }

    char fallback[2] = {DEFAULT_CHAR, 0};
    size_t fallbackLength = 1;
    if (defaultChar) {
        fallback[0] = defaultChar[0];
        if (page->leadRanges[0] && defaultChar[0] && defaultChar[1]) {
            fallback[1] = defaultChar[1];
            fallbackLength = 2;
        }
    }

    size_t count = wideCount < 0 ? wcslen(wide) + 1 : (size_t)wideCount;
    bool compositeCheck = (flags & WC_COMPOSITECHECK) != 0;
    size_t written = 0;
    bool usedDefault = false;
    for (size_t i = 0; i < count; i++) {
        WCHAR unit = wide[i];
        char character[2];
        size_t n = 0;
        bool asDefault = false;
        if (compositeCheck && i + 1 < count && IsNonSpacing(wide[i + 1])) {
            WCHAR composed;
            if (Compose(unit, wide[i + 1], &composed)) n = UnitToBytes(*page, composed, character);
            if (n > 0 || (flags & WC_DISCARDNS)) {
                ++i;  // the letter and its mark as one, or the mark dropped
            } else if (flags & WC_DEFAULTCHAR) {
                ++i;  // one default character for both
                asDefault = true;
            }
        }
        if (n == 0 && !asDefault) {
            if (unit < 0x80) {  // every page keeps these as they are
                character[0] = (char)unit;
                n = 1;
            } else {
                n = UnitToBytes(*page, unit, character);
            }
        }
        if (n == 0) {
            memcpy(character, fallback, fallbackLength);
            n = fallbackLength;
            usedDefault = true;
        }
        if (byteCapacity > 0) {
            if (written + n > (size_t)byteCapacity) {
                if (usedDefaultChar) *usedDefaultChar = usedDefault;
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return 0;
            }
            bytes[written] = character[0];
            if (n == 2) bytes[written + 1] = character[1];
        }
        written += n;
    }
    if (usedDefaultChar) *usedDefaultChar = usedDefault;
    return (int)written;
}


// Converts byteCount bytes of bytes (-1: through the terminator, which is
// converted too) from the page (null: refused) into UTF-16. A lead
// byte takes the byte behind it as its trail, unless that is the end or a 0;
// a sequence that is no character becomes '?' (U+30FB in 932), or with
// MB_ERR_INVALID_CHARS fails with ERROR_NO_UNICODE_TRANSLATION. MB_COMPOSITE
// writes a composed letter as its letter and mark (MB_PRECOMPOSED, the
// default, as one; both together are refused); MB_USEGLYPHCHARS writes the
// control bytes of an OEM page as their glyphs. Returns the units written,
// or with wideCapacity 0 the units needed. Errors as WideCharToMultiByte's;
// when the text does not fit the buffer holds as much as fits.
static int BytesToWide(const CodePage* page, DWORD flags, LPCSTR bytes, int byteCount, LPWSTR wide,
                       int wideCapacity) {
    if (!page || !bytes || byteCount == 0 || wideCapacity < 0 || (wideCapacity > 0 && !wide) ||
        (wideCapacity > 0 && (const void*)wide == (const void*)bytes)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if ((flags & ~MB_KNOWN_FLAGS) || (flags & (MB_PRECOMPOSED | MB_COMPOSITE)) ==
                                         (MB_PRECOMPOSED | MB_COMPOSITE)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }

    const unsigned char* in = (const unsigned char*)bytes;
    size_t count = byteCount < 0 ? strlen(bytes) + 1 : (size_t)byteCount;
    size_t written = 0;
    size_t i = 0;
    while (i < count) {
        size_t length = 1;
        if (IsLeadByte(*page, in[i]) && i + 1 < count && in[i + 1] != 0) length = 2;
        WCHAR units[2];
        size_t n = BytesToUnits(*page, in + i, length, units);
        if (n == 0) {
            if (flags & MB_ERR_INVALID_CHARS) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            units[0] = page->unicodeDefault;
            n = 1;
        }
        if (n == 1 && length == 1 && page->glyphs && (flags & MB_USEGLYPHCHARS)) {
            if (in[i] > 0 && in[i] < 0x20) units[0] = CONTROL_GLYPHS[in[i]];
            if (in[i] == 0x7F) units[0] = DELETE_GLYPH;
        }
        if (n == 1 && (flags & MB_COMPOSITE) && Decompose(units[0], &units[0], &units[1])) n = 2;
        i += length;
        for (size_t k = 0; k < n; k++) {
            if (wideCapacity > 0) {
                if (written >= (size_t)wideCapacity) {
                    SetLastError(ERROR_INSUFFICIENT_BUFFER);
                    return 0;
                }
                wide[written] = units[k];
            }
            written++;
        }
    }
    return (int)written;
}


// The device's calls: the page CP_ACP or CP_OEMCP names, any other
// refused with ERROR_INVALID_PARAMETER.
extern "C" int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount,
                                          LPSTR bytes, int byteCapacity, LPCSTR defaultChar,
                                          LPBOOL usedDefaultChar) {
    return WideToBytes(FindCodePage(codePage), flags, wide, wideCount, bytes, byteCapacity, defaultChar,
                       usedDefaultChar);
}


extern "C" int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteCount,
                                          LPWSTR wide, int wideCapacity) {
    return BytesToWide(FindCodePage(codePage), flags, bytes, byteCount, wide, wideCapacity);
}


extern "C" BOOL WINAPI IsDBCSLeadByteEx(UINT codePage, BYTE byte) {
    const CodePage* page = FindCodePage(codePage);
    if (!page) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return IsLeadByte(*page, byte) ? TRUE : FALSE;
}


namespace {

// The checks both directions of the UTF-8 conversion share, as the Windows
// calls make them for CP_UTF8; false with ERROR_INVALID_PARAMETER.
bool Utf8CallIsSound(const void* in, int count, const void* out, int capacity, LPBOOL usedDefaultChar) {
    if (!in || count == 0 || capacity < 0 || (capacity > 0 && !out) || (capacity > 0 && in == out) ||
        usedDefaultChar) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}


// Copies the converted text into out (capacity elements; 0: only count
// them): the elements written or needed, or 0 with ERROR_INSUFFICIENT_BUFFER.
template <typename Text>
int CopyConverted(const Text& text, typename Text::value_type* out, int capacity) {
    if (capacity == 0) return (int)text.size();
    if (text.size() > (size_t)capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(out, text.data(), text.size() * sizeof(typename Text::value_type));
    return (int)text.size();
}

}  // namespace


int AutoWideToCodePage(UINT codePage, LPCWSTR wide, int wideCount, LPSTR bytes, int byteCapacity,
                       LPBOOL usedDefaultChar) {
    if (codePage == CP_UTF8) {
        if (!Utf8CallIsSound(wide, wideCount, bytes, byteCapacity, usedDefaultChar)) return 0;
        size_t count = wideCount < 0 ? wcslen(wide) + 1 : (size_t)wideCount;
        return CopyConverted(coredll::Utf16ToUtf8(wide, count), bytes, byteCapacity);
    }
    return WideToBytes(CodePageNumbered(codePage), 0, wide, wideCount, bytes, byteCapacity, nullptr,
                       usedDefaultChar);
}


int AutoCodePageToWide(UINT codePage, LPCSTR bytes, int byteCount, LPWSTR wide, int wideCapacity) {
    if (codePage == CP_UTF8) {
        if (!Utf8CallIsSound(bytes, byteCount, wide, wideCapacity, nullptr)) return 0;
        size_t count = byteCount < 0 ? strlen(bytes) + 1 : (size_t)byteCount;
        return CopyConverted(coredll::Utf8ToUtf16(std::string_view(bytes, count)), wide, wideCapacity);
    }
    return BytesToWide(CodePageNumbered(codePage), 0, bytes, byteCount, wide, wideCapacity);
}
