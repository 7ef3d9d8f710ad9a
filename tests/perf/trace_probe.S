@ trace_probe.S: ARM code whose executed instructions are known by hand,
@ for the check that qemu-arm's trace (-singlestep -d exec,nochain -dfilter)
@ logs one line per executed instruction: a counted loop, instructions
@ whose condition fails, and every kind of indirect branch and return the
@ device DLL's code uses (mov pc, blx, ldr pc, ldm with pc, bx lr).
    .syntax unified
    .arm
    .text
    .balign 64
    .global probe_start
probe_start:

@ r0 = N, at least 1: 2N + 1 instructions.
    .global probe_loop
    .type probe_loop, %function
probe_loop:
1:  subs r0, r0, #1
    bne 1b
    bx lr

@ 6 instructions when r0 is 0, 5 otherwise; two of them fail their
@ condition either way and are logged all the same.
    .global probe_conditions
    .type probe_conditions, %function
probe_conditions:
    cmp r0, #0
    addeq r1, r1, #1
    addne r1, r1, #2
    moveq r0, #5
    bxne lr
    bx lr

@ 19 instructions: 11 here, 3 in each of the three calls of probe_leaf,
@ 2 in probe_leaf2.
    .global probe_branches
    .type probe_branches, %function
probe_branches:
    push {r4, lr}
    adr r4, probe_leaf
    mov lr, pc
    mov pc, r4              @ -> probe_leaf, back to the blx
    blx r4                  @ -> probe_leaf
    ldr r3, =probe_leaf2
    blx r3                  @ -> probe_leaf2
    ldr ip, =probe_slot
    mov lr, pc
    ldr pc, [ip]            @ -> probe_leaf, as an import stub jumps
    pop {r4, pc}
    nop                     @ never executed
    .type probe_leaf, %function
probe_leaf:
    mov r0, #1
    bx lr
    .type probe_leaf2, %function
probe_leaf2:
    push {lr}
    ldmia sp!, {pc}
    .ltorg
    .global probe_end
probe_end:

    .data
    .balign 4
probe_slot:
    .word probe_leaf
    .section .note.GNU-stack, "", %progbits
