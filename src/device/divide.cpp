// divide.cpp: integer division by shifting and subtracting, and, in the
// device build, the runtime routines under the names the compiler calls for
// '/' and '%' on ARM cores without a divide instruction. Nothing here
// allocates, traps or touches memory beyond the caller's remainder.
#include "device/divide.h"


// One bit of quotient per step, from the top. After k steps the remainder
// holds at most k bits, so shifting it never loses one.
uint32_t DivideUnsigned32(uint32_t n, uint32_t d, uint32_t* remainder) {
    if (d == 0) {
        *remainder = n;
        return 0;
    }
    uint32_t q = 0, r = 0;
    for (int bit = 31; bit >= 0; --bit) {
        r = (r << 1) | ((n >> bit) & 1u);
        if (r >= d) {
            r -= d;
            q |= 1u << bit;
        }
    }
    *remainder = r;
    return q;
}


// As DivideUnsigned32, over 64 bits.
uint64_t DivideUnsigned64(uint64_t n, uint64_t d, uint64_t* remainder) {
    if (d == 0) {
        *remainder = n;
        return 0;
    }
    uint64_t q = 0, r = 0;
    for (int bit = 63; bit >= 0; --bit) {
        r = (r << 1) | ((n >> bit) & 1u);
        if (r >= d) {
            r -= d;
            q |= (uint64_t)1 << bit;
        }
    }
    *remainder = r;
    return q;
}


// Magnitudes divided unsigned, then the signs put back: the quotient is
// negative when exactly one operand is, the remainder when n is. Negation
// is done unsigned, so the most negative value wraps instead of overflowing.
int32_t DivideSigned32(int32_t n, int32_t d, int32_t* remainder) {
    uint32_t un = n < 0 ? 0u - (uint32_t)n : (uint32_t)n;
    uint32_t ud = d < 0 ? 0u - (uint32_t)d : (uint32_t)d;
    uint32_t ur;
    uint32_t q = DivideUnsigned32(un, ud, &ur);
    if ((n < 0) != (d < 0)) q = 0u - q;
    if (n < 0) ur = 0u - ur;
    *remainder = (int32_t)ur;
    return (int32_t)q;
}


int64_t DivideSigned64(int64_t n, int64_t d, int64_t* remainder) {
    uint64_t un = n < 0 ? 0u - (uint64_t)n : (uint64_t)n;
    uint64_t ud = d < 0 ? 0u - (uint64_t)d : (uint64_t)d;
    uint64_t ur;
    uint64_t q = DivideUnsigned64(un, ud, &ur);
    if ((n < 0) != (d < 0)) q = 0u - q;
    if (n < 0) ur = 0u - ur;
    *remainder = (int64_t)ur;
    return (int64_t)q;
}


#if defined(_WIN32_WCE)
// The routines the compiler calls: '/' of 32-bit values calls __divsi3 or
// __udivsi3, which take and return their values in registers like any C
// function; '%' calls a "divmod" routine that returns the quotient in r0
// and the remainder in r1 (64 bits: r0:r1 and r2:r3), which no C function
// can. For those a few instructions of assembly hand the work to a C helper
// that writes the remainder (or both) into a buffer on the stack. All of it
// is ARMv4: no bx, no clz.
extern "C" {
int32_t __divsi3(int32_t n, int32_t d) {
    int32_t r;
    return DivideSigned32(n, d, &r);
}


uint32_t __udivsi3(uint32_t n, uint32_t d) {
    uint32_t r;
    return DivideUnsigned32(n, d, &r);
}


// The helpers of the assembly below: the quotient as the result, the
// remainder through the pointer; for 64 bits parts[0] = n / d and
// parts[1] = n % d.
int32_t DivModSigned32Parts(int32_t n, int32_t d, int32_t* remainder) {
    return DivideSigned32(n, d, remainder);
}


uint32_t DivModUnsigned32Parts(uint32_t n, uint32_t d, uint32_t* remainder) {
    return DivideUnsigned32(n, d, remainder);
}


void DivModSigned64Parts(int64_t n, int64_t d, int64_t* parts) {
    parts[0] = DivideSigned64(n, d, &parts[1]);
}


void DivModUnsigned64Parts(uint64_t n, uint64_t d, uint64_t* parts) {
    parts[0] = DivideUnsigned64(n, d, &parts[1]);
}


// n in r0, d in r1; the remainder's address, a stack word, in r2. The
// quotient comes back in r0, the remainder is loaded into r1.
#define DIVMOD32_ENTRY(helper)        \
    "push {r4, lr}\n\t"               \
    "sub sp, sp, #8\n\t"              \
    "mov r2, sp\n\t"                  \
    "bl " helper "\n\t"               \
    "ldr r1, [sp]\n\t"                \
    "add sp, sp, #8\n\t"              \
    "pop {r4, lr}\n\t"                \
    "mov pc, lr\n\t"

// n in r0:r1, d in r2:r3; the helper's third argument, the address of the
// 16-byte result buffer, goes in the first stack word. The buffer is read
// back into r0-r3.
#define DIVMOD64_ENTRY(helper)        \
    "push {r4, lr}\n\t"               \
    "sub sp, sp, #24\n\t"             \
    "add r4, sp, #8\n\t"              \
    "str r4, [sp]\n\t"                \
    "bl " helper "\n\t"               \
    "ldm r4, {r0, r1, r2, r3}\n\t"    \
    "add sp, sp, #24\n\t"             \
    "pop {r4, lr}\n\t"                \
    "mov pc, lr\n\t"

__attribute__((naked)) void __aeabi_idivmod(void) {
    __asm__ volatile(DIVMOD32_ENTRY("DivModSigned32Parts"));
}


__attribute__((naked)) void __aeabi_uidivmod(void) {
    __asm__ volatile(DIVMOD32_ENTRY("DivModUnsigned32Parts"));
}


__attribute__((naked)) void __aeabi_ldivmod(void) {
    __asm__ volatile(DIVMOD64_ENTRY("DivModSigned64Parts"));
}


__attribute__((naked)) void __aeabi_uldivmod(void) {
    __asm__ volatile(DIVMOD64_ENTRY("DivModUnsigned64Parts"));
}
}
#endif
