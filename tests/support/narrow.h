// narrow.h: a UTF-16 text as ASCII, for comparing with the tests' texts and
// for failure messages: each unit below 0x80 as itself, any other as '?'.
// A null text is empty.
#ifndef TESTS_SUPPORT_NARROW_H
#define TESTS_SUPPORT_NARROW_H

#include <string>

#include "sfxhost/system.h"

namespace testsupport {

inline std::string Narrow(const WCHAR* text) {
    std::string out;
    for (; text && *text; ++text) out.push_back(*text < 0x80 ? char(*text) : '?');
    return out;
}

inline std::string Narrow(const std::basic_string<WCHAR>& text) {
    std::string out;
    for (WCHAR unit : text) out.push_back(unit < 0x80 ? char(unit) : '?');
    return out;
}

}  // namespace testsupport

#endif
