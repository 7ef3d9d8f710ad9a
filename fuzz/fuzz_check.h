// fuzz_check.h: how a fuzz target reports a breach. A broken guard condition
// prints what was expected and what was seen, then aborts, so that libFuzzer
// keeps the input as a finding.
#ifndef FUZZ_CHECK_H
#define FUZZ_CHECK_H

#include <stdio.h>
#include <stdlib.h>

#define FUZZ_CHECK(condition, ...)                                          \
    do {                                                                    \
        if (!(condition)) {                                                 \
            fprintf(stderr, "%s:%d: guard broken: %s\n  ", __FILE__,        \
                    __LINE__, #condition);                                  \
            fprintf(stderr, __VA_ARGS__);                                   \
            fprintf(stderr, "\n");                                          \
            abort();                                                        \
        }                                                                   \
    } while (0)

#endif
