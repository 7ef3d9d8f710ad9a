// perf_trace_probe: runs the hand-counted ARM code of trace_probe.S and
// prints its range and the instructions it executed:
//
//   probe START END EXPECTED
//
// scripts/device-counts runs it under qemu-arm with the trace it counts the
// module file's instructions with, limited to that range, and requires one
// logged line per instruction: EXPECTED lines, no more, no fewer.
//
//   perf_trace_probe [N]   the loop runs N times (1000 by default)
#include <stdio.h>
#include <stdlib.h>

extern "C" {
extern const char probe_start[], probe_end[];
void probe_loop(unsigned n);
void probe_conditions(int value);
void probe_branches();
}

int main(int argc, char** argv) {
    unsigned n = argc > 1 ? (unsigned)strtoul(argv[1], nullptr, 10) : 1000;
    if (n == 0) n = 1;
    const unsigned loop = 2 * n + 1, conditionsTaken = 6, conditionsNot = 5, branches = 19;
    probe_loop(n);
    probe_conditions(0);
    probe_conditions(7);
    // The same code again: the count must not depend on what qemu has
    // translated before.
    for (int i = 0; i < 4; i++) probe_branches();
    printf("probe 0x%08lx 0x%08lx %u\n", (unsigned long)probe_start, (unsigned long)probe_end,
           loop + conditionsTaken + conditionsNot + 4 * branches);
    return 0;
}
