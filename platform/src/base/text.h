// text.h: the layer's own text helpers, shared by its areas: UTF-8, the
// encoding of this system's file names and of the automation's texts, and
// the file names the device compares. Nothing here is exported; tools reach
// the UTF-8 conversion through AutoWideToCodePage and AutoCodePageToWide.
#ifndef COREDLL_BASE_TEXT_H
#define COREDLL_BASE_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

#include "coredll.h"

namespace coredll {

// UTF-8 as UTF-16, without a terminator. Each byte that does not begin a
// well-formed sequence (a stray trail byte, a lead without its trails, an
// overlong form, a surrogate, a value past U+10FFFF) reads as U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 as UTF-8; an unpaired surrogate writes as U+FFFD.
std::string Utf16ToUtf8(const WCHAR* text, size_t length);
std::string Utf16ToUtf8(LPCWSTR text);  // through the terminator; null: ""

// The part of a path after its last '/' or '\\': a view into path.
std::string_view BaseName(std::string_view path);
// The name as the device compares it: without an extension ".dll" is
// understood, and a trailing "." stands for no extension.
std::string WithDefaultExtension(std::string name);
// ASCII letters compared without regard to case; other bytes as they are.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace coredll

#endif
