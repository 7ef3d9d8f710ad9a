// divide_probe.cpp: a device DLL whose functions divide with C's operators,
// so that the calls the compiler makes for them run the device build's own
// division routines. Operands and results go by address: nothing wider than
// a register crosses between the test and the DLL. ProbeSelf gives the DLL
// an absolute address of its own, so that it carries base relocations
// whatever its functions become: the device's loader refuses a DLL without
// them.
#include <stdint.h>

#include "platform.h"

extern "C" {
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}


const void* ProbeSelf();

// Written with the address the file asks for, moved by the loader.
const void* const g_Self = reinterpret_cast<const void*>(&ProbeSelf);

// Where the loader placed ProbeSelf, as the relocated word says.
const void* ProbeSelf() {
    return g_Self;
}


void ProbeDivide32(const int32_t* n, const int32_t* d, int32_t* quotient) {
    *quotient = *n / *d;
}


void ProbeRemainder32(const int32_t* n, const int32_t* d, int32_t* remainder) {
    *remainder = *n % *d;
}


void ProbeDivideUnsigned32(const uint32_t* n, const uint32_t* d, uint32_t* quotient) {
    *quotient = *n / *d;
}


void ProbeRemainderUnsigned32(const uint32_t* n, const uint32_t* d, uint32_t* remainder) {
    *remainder = *n % *d;
}


// Quotient and remainder together: one call of the 64-bit divmod routine.
void ProbeDivide64(const int64_t* n, const int64_t* d, int64_t* quotient, int64_t* remainder) {
    *quotient = *n / *d;
    *remainder = *n % *d;
}


void ProbeDivideUnsigned64(const uint64_t* n, const uint64_t* d, uint64_t* quotient,
                           uint64_t* remainder) {
    *quotient = *n / *d;
    *remainder = *n % *d;
}
}
