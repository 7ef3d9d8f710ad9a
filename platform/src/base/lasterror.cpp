// lasterror.cpp: the calling thread's last-error code, as every call of the
// layer leaves it. Each thread has its own code; a new thread starts at 0.
#include "coredll.h"

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

}  // namespace


extern "C" DWORD WINAPI GetLastError(void) {
    return t_lastError;
}


extern "C" void WINAPI SetLastError(DWORD error) {
    t_lastError = error;
}
