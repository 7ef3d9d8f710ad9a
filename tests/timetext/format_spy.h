// format_spy.h: what the module passed to GetTimeFormatW, call by call.
#ifndef TIMETEXT_FORMAT_SPY_H
#define TIMETEXT_FORMAT_SPY_H

#include <string>
#include <vector>

#include "platform.h"
#include "timetext/timetext.h"

namespace formatspy {

constexpr int BUFFER_UNITS = TIME_TEXT_UNITS;  // the module's buffer, checked for clearing

struct Call {
    LCID locale;
    DWORD flags;
    SYSTEMTIME time;
    bool hasPicture;
    std::u16string picture;
    int capacity;
    bool bufferCleared;  // the buffer's units were 0 when the call was made
};

std::vector<Call>& Calls();

// When set, the next call fails as a formatter that ran out of room without
// terminating: it fills the whole buffer with 'X' and returns 0.
bool& FailNextUnterminated();

}  // namespace formatspy

#endif
