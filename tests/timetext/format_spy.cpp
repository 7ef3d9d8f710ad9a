// A recording stand-in for GetTimeFormatW. The test program defines the
// name itself, so the module's objects linked into it call this one; it
// notes each call and passes it on to the layer's own function.
#include <dlfcn.h>

#include "format_spy.h"

namespace formatspy {

std::vector<Call>& Calls() {
    static std::vector<Call> calls;
    return calls;
}

bool& FailNextUnterminated() {
    static bool fail = false;
    return fail;
}

}  // namespace formatspy


extern "C" int WINAPI GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time,
                                     LPCWSTR picture, LPWSTR buffer, int capacity) {
    using Real = int (*)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int);
    static Real real = (Real)dlsym(RTLD_NEXT, "GetTimeFormatW");
    formatspy::Call call;
    call.locale = locale;
    call.flags = flags;
    call.time = time ? *time : SYSTEMTIME{};
    call.hasPicture = picture != nullptr;
    if (picture) call.picture = picture;
    call.capacity = capacity;
    call.bufferCleared = true;
    for (int i = 0; i < formatspy::BUFFER_UNITS; i++)
        if (buffer && buffer[i] != 0) call.bufferCleared = false;
    formatspy::Calls().push_back(call);
    if (formatspy::FailNextUnterminated() && buffer) {
        formatspy::FailNextUnterminated() = false;
        for (int i = 0; i < formatspy::BUFFER_UNITS; i++) buffer[i] = u'X';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return real(locale, flags, time, picture, buffer, capacity);
}
