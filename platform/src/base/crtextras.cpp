// crtextras.cpp: the device C library's extras that glibc lacks: _itoa,
// _isctype with the classification of the "C" locale, and wcslen over
// 16-bit units.
#include "coredll.h"

namespace {

// Classes beyond the four that coredll.h names, as the device library has them.
constexpr int kClassPunct = 0x10;
constexpr int kClassControl = 0x20;
constexpr int kClassBlank = 0x40;
constexpr int kClassHex = 0x80;
constexpr int kClassAlpha = 0x100;


// The classes of one code 0x00 to 0x7F in the "C" locale.
constexpr int ClassesOf(int c) {
    int classes = 0;
    if (c >= 'A' && c <= 'Z') classes |= _UPPER | kClassAlpha;
    if (c >= 'a' && c <= 'z') classes |= _LOWER | kClassAlpha;
    if (c >= '0' && c <= '9') classes |= _DIGIT | kClassHex;
    if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) classes |= kClassHex;
    if ((c >= 0x09 && c <= 0x0D) || c == ' ') classes |= _SPACE;
    if (c == ' ' || c == '\t') classes |= kClassBlank;
    if (c < 0x20 || c == 0x7F) classes |= kClassControl;
    if (c > 0x20 && c < 0x7F && !(classes & (kClassAlpha | _DIGIT))) classes |= kClassPunct;
    return classes;
}

// The classes of every code 0x00 to 0x7F, worked out once at compile time:
// the device library's classification is a table read too.
struct ClassTable {
    unsigned short classes[0x80];
    constexpr ClassTable() : classes() {
        for (int c = 0; c < 0x80; c++) classes[c] = (unsigned short)ClassesOf(c);
    }
};
constexpr ClassTable kClasses;

}  // namespace


// The classes of c among mask; codes outside 0x00 to 0x7F (EOF, the bytes
// 0x80 to 0xFF and negative values) belong to none.
extern "C" int _isctype(int c, int mask) {
    if (c < 0 || c > 0x7F) return 0;
    return kClasses.classes[c] & mask;
}


// value in radix 2 to 36 with lower-case letters; a negative value has a
// minus sign in radix 10 and is read as unsigned in every other radix. An
// unknown radix gives an empty text. buffer must hold 33 characters.
extern "C" char* _itoa(int value, char* buffer, int radix) {
    if (!buffer) return buffer;
    if (radix < 2 || radix > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    char* p = buffer;
    unsigned int magnitude = (unsigned int)value;
    if (radix == 10 && value < 0) {
        *p++ = '-';
        magnitude = 0u - magnitude;
    }
    char digits[33];
    int n = 0;
    do {
        unsigned int d = magnitude % (unsigned int)radix;
        digits[n++] = (char)(d < 10 ? '0' + d : 'a' + (d - 10));
        magnitude /= (unsigned int)radix;
    } while (magnitude != 0);
    while (n > 0) *p++ = digits[--n];
    *p = '\0';
    return buffer;
}


size_t wcslen(const WCHAR* text) {
    const WCHAR* p = text;
    while (*p) p++;
    return (size_t)(p - text);
}
