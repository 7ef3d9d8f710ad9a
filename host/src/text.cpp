// text.cpp: the host's one seam for converting text: bytes of a code page to
// UTF-16 and back, and the host's texts on top of it (its 8-bit texts in the
// system's ANSI code page, the files' UTF-8).
#include "sfxhost/host.h"

#if !defined(_WIN32)
#include "coredll_auto.h"
#endif

namespace sfxhost {

// On Windows the system's own calls. On the layer the device's calls for
// the pages they name (CP_ACP, CP_OEMCP); for any other page, CP_UTF8 among
// them, the layer's conversion by page number through its automation.
int CodePageToWide(UINT code_page, const char* bytes, int count, WCHAR* wide, int capacity) {
#if defined(_WIN32)
    return MultiByteToWideChar(code_page, 0, bytes, count, wide, capacity);
#else
    if (code_page == CP_ACP || code_page == CP_OEMCP)
        return MultiByteToWideChar(code_page, 0, bytes, count, wide, capacity);
    return AutoCodePageToWide(code_page, bytes, count, wide, capacity);
#endif
}


int WideToCodePage(UINT code_page, const WCHAR* wide, int units, char* bytes, int capacity,
                   BOOL* used_default) {
#if defined(_WIN32)
    DWORD flags = used_default ? WC_NO_BEST_FIT_CHARS : 0;
    return WideCharToMultiByte(code_page, flags, wide, units, bytes, capacity, nullptr, used_default);
#else
    if (code_page == CP_ACP || code_page == CP_OEMCP)
        return WideCharToMultiByte(code_page, 0, wide, units, bytes, capacity, nullptr, used_default);
    return AutoWideToCodePage(code_page, wide, units, bytes, capacity, used_default);
#endif
}


std::vector<WCHAR> ToUtf16(UINT code_page, const std::string& text) {
    std::vector<WCHAR> wide;
    if (text.empty()) return wide;
    int units = CodePageToWide(code_page, text.data(), (int)text.size(), nullptr, 0);
    if (units <= 0) return wide;
    wide.resize((size_t)units);
    CodePageToWide(code_page, text.data(), (int)text.size(), wide.data(), units);
    return wide;
}


std::string FromUtf16(UINT code_page, const WCHAR* wide, size_t length) {
    std::string text;
    if (length == 0) return text;
    int bytes = WideToCodePage(code_page, wide, (int)length, nullptr, 0, nullptr);
    if (bytes <= 0) return text;
    text.resize((size_t)bytes);
    WideToCodePage(code_page, wide, (int)length, &text[0], bytes, nullptr);
    return text;
}


std::vector<WCHAR> AnsiToUtf16(const std::string& text) {
    std::vector<WCHAR> wide = ToUtf16(CP_ACP, text);
    if (wide.empty())
        for (unsigned char c : text) wide.push_back((WCHAR)c);
    wide.push_back(0);
    return wide;
}


std::string Utf16ToAnsi(const WCHAR* wide, size_t length) {
    std::string text = FromUtf16(CP_ACP, wide, length);
    if (!text.empty() || length == 0) return text;
    for (size_t i = 0; i < length; ++i) text += wide[i] < 0x100 ? (char)wide[i] : '?';
    return text;
}


std::vector<WCHAR> Utf8ToUtf16(const std::string& text) {
    return ToUtf16(CP_UTF8, text);
}


std::string Utf16ToUtf8(const WCHAR* wide, size_t length) {
    return FromUtf16(CP_UTF8, wide, length);
}

}  // namespace sfxhost
