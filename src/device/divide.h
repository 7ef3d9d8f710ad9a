// divide.h: integer division for ARM cores without a divide instruction.
// In the device build the compiler turns '/' and '%' (except by some
// constants) into calls of runtime routines, which divide.cpp defines: the
// system library does not export them under the compiler's names, so the
// module carries its own. The routines below are the arithmetic itself,
// free of those names, so that the tests can check them on every target.
#ifndef HOURDIAL_DIVIDE_H
#define HOURDIAL_DIVIDE_H

#include <stdint.h>

// n / d and n % d, truncated toward zero, the remainder taking the sign of
// n (as C's operators do). A divisor of 0 gives a quotient of 0 and n as the
// remainder: no trap, nothing undefined. The most negative n divided by -1
// gives n again, the two's-complement wrap.
uint32_t DivideUnsigned32(uint32_t n, uint32_t d, uint32_t* remainder);
int32_t DivideSigned32(int32_t n, int32_t d, int32_t* remainder);
uint64_t DivideUnsigned64(uint64_t n, uint64_t d, uint64_t* remainder);
int64_t DivideSigned64(int64_t n, int64_t d, int64_t* remainder);

#endif
