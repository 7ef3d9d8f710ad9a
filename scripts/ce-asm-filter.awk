# ce-asm-filter.awk: turns the ARM assembly that clang writes for an ELF
# target into assembly that the arm-mingw32ce assembler takes for a PE/COFF
# object. It drops what only ELF knows (build attributes, unwind tables,
# symbol types and sizes, address-significance tables, the GNU stack note)
# and maps ELF section names and flags to their PE counterparts:
#
#   .text.NAME        -> .text$NAME   code, kept apart for --gc-sections
#   .rodata[.NAME]    -> .rdata$NAME  read-only data and merged strings
#   .data.NAME        -> .data$NAME   initialised data
#   .bss[.NAME]       -> .bss         zero-filled data (one section in PE)
#   COMDAT groups     -> .linkonce discard
#
# Anything else that names a section or directive it does not know stops
# the build, so nothing ELF-specific slips into the object unnoticed.
#
# It also writes the unwind data that Windows CE reads to walk the stack
# through the module (an exception raised in it or below it): a .pdata
# section of one 8-byte entry per function that saves registers, uses the
# stack or calls (CE 5.0, "PDATA Structures"):
#
#   .long  start
#   .long  prolog | words << 8 | 1 << 30   lengths in ARM instructions;
#                                          bit 30: 32-bit code; bit 31,
#                                          a handler, clear
#
# The prolog must be what the unwinder reads back ("ARM Prolog"): an stmdb
# sp! of the saved registers with lr (clang's push, written as stmdb), then
# any sub sp, sp, #n, at the function's start; nothing else may move sp
# before the epilog. The epilog must be what the unwinder emulates when a
# fault's pc lies in it ("ARM Epilog"): an add sp, sp, #n when the prolog
# had one, then one ldm sp! that loads the saved registers and pc (clang's
# pop {..., lr} then mov pc, lr, written as that one instruction); a leaf
# returns by mov pc, lr. A function that uses the stack otherwise, calls
# without saving lr, or leaves otherwise after restoring lr (a tail call, a
# jump through another register) stops the build. Entries are sorted as
# the linker sorts the .text$NAME sections (run it with LC_ALL=C), and only
# functions that --gc-sections keeps get one (an entry would keep its
# function): those reachable from the symbols in `roots` (space-separated;
# all when empty).
#
#   awk -f ce-asm-filter.awk input.s > output.s
#   awk -v output=output.s -v roots="DllMain Export" -f ce-asm-filter.awk input.s

function emit(text) {
    if (output != "") print text > output
    else print text
}

function fail(why) {
    printf "%s:%d: %s: %s\n", FILENAME, FNR, why, $0 > "/dev/stderr"
    failed = 1
    exit 1
}

# The part of an ELF section name after its kind (".text.foo" -> "foo").
function suffix(name, kind) {
    if (name == kind) return ""
    return substr(name, length(kind) + 2)
}

# "$NAME", or nothing when the section has no name of its own.
function part(rest) {
    return rest == "" ? "" : "$" rest
}

# A .section line: name, flags, type and an optional COMDAT group.
function section(line,    args, n, name, group, kind) {
    sub(/^[ \t]*\.section[ \t]+/, "", line)
    n = split(line, args, /[ \t]*,[ \t]*/)
    name = args[1]
    gsub(/"/, "", name)
    group = (n >= 5 && args[5] == "comdat") ? args[4] : ""
    if (name ~ /^\.note\.GNU-stack$/) return ""
    if (name ~ /^\.text(\.|$)/) {
        kind = "\t.section\t.text" part(suffix(name, ".text")) ",\"xr\""
    } else if (name ~ /^\.rodata(\.|$)/) {
        kind = "\t.section\t.rdata" part(suffix(name, ".rodata")) ",\"dr\""
    } else if (name ~ /^\.data\.rel\.ro(\.|$)/) {
        kind = "\t.section\t.rdata" part(suffix(name, ".data.rel.ro")) ",\"dr\""
    } else if (name ~ /^\.data(\.|$)/) {
        kind = "\t.section\t.data" part(suffix(name, ".data")) ",\"dw\""
    } else if (name ~ /^\.bss(\.|$)/) {
        kind = "\t.section\t.bss,\"bw\""
    } else {
        fail("no PE section for " name)
    }
    if (group != "") kind = kind "\n\t.linkonce\tdiscard"
    return kind
}

# Comments between the two instructions of a return are kept before it.
restoring != "" && /^[ \t]*@/ { emit($0); next }

# Nothing but the jump back may follow the registers restored into lr.
restoring != "" && !/^[ \t]+[a-z]/ {
    fail("an epilog the unwinder cannot read: " restoring " not followed by mov pc, lr")
}

# Function symbols and their ends, for the unwind data.
/^[ \t]*\.type[ \t]+[^,]+,[ \t]*%function/ {
    name = $2
    sub(/,.*/, "", name)
    is_function[name] = 1
    next
}

/^[ \t]*\.size[ \t]+[^,]+,[ \t]*\.L[A-Za-z0-9_$.]+-/ {
    name = $2
    sub(/,.*/, "", name)
    if (name in is_function) {
        end = $0
        sub(/^[^,]*,[ \t]*/, "", end)
        sub(/-.*/, "", end)
        function_end[name] = end
    }
    next
}

# Directives that only mean something in ELF objects.
/^[ \t]*\.(eabi_attribute|fnstart|fnend|cantunwind|save|vsave|setfp|pad|movsp|personality|personalityindex|handlerdata|unwind_raw|type|size|addrsig|addrsig_sym|ident|hidden|protected|internal)([ \t]|$)/ {
    next
}

/^[ \t]*\.section[ \t]/ {
    out = section($0)
    if (out != "") {
        emit(out)
        enter(out)
    }
    next
}

/^[ \t]*\.(bss|rodata)[ \t]*$/ {
    out = ($0 ~ /bss/) ? "\t.section\t.bss,\"bw\"" : "\t.section\t.rdata,\"dr\""
    emit(out)
    enter(out)
    next
}

/^[ \t]*\.(text|data)[ \t]*$/ {
    emit($0)
    enter("\t.section\t" $1 ",")
    next
}

# Thread-local storage, constructors and symbol versions have no meaning in
# the module; refuse them rather than build something that would not run.
/^[ \t]*\.(tbss|tdata|init_array|fini_array|symver|weakref|local|comm|lcomm|popsection|pushsection|previous|subsection)([ \t]|$)/ {
    fail("not supported in the device build")
}

# A label: where its symbol lives; a function's label opens its prolog.
/^[A-Za-z_.$][A-Za-z0-9_.$]*:/ {
    name = $0
    sub(/:.*/, "", name)
    defined_in[name] = current
    if (name in is_function) {
        function_name = name
        function_section[name] = current
        functions[++function_count] = name
        in_prolog = 1
    }
    emit($0)
    next
}

# Instructions: the prolog's length and whether the function needs an entry;
# the epilogs in the one form the unwinder emulates.
function_name != "" && /^[ \t]+[a-z]/ {
    refer($0)
    if (restoring != "") {
        if (!is_return($0) || condition($0, "mov") != restore_condition)
            fail("an epilog the unwinder cannot read: " restoring " not followed by mov pc, lr")
        emit("\tldm" restore_condition "\tsp!, {" restore_list "}")
        restoring = ""
        next
    }
    if (unlinked) {
        unlinked = 0
        if (saves_lr[function_name] ? !is_restore($0) : (!is_return($0) || condition($0, "mov") != unlink_condition))
            fail("the stack moved outside the prolog and the epilog of " function_name)
        if (!saves_lr[function_name]) {
            emit($0)
            next
        }
        after_unlink = 1
    }
    if (in_prolog && prolog[function_name] == 0 && is_save($0)) {
        if ($0 !~ /lr[ \t]*}/) fail("registers saved without lr, which the unwinder cannot read")
        sub(/push[ \t]+/, "stmdb\tsp!, ")
        prolog[function_name] = 1
        saves_lr[function_name] = 1
        saved[function_name] = register_list($0)
        emit($0)
        next
    }
    if (in_prolog && is_stack_link($0)) {
        prolog[function_name]++
        emit($0)
        next
    }
    in_prolog = 0
    if (is_save($0) || is_stack_link($0)) {
        fail("the stack moved outside the prolog at the start of " function_name)
    }
    if (is_call($0) && !saves_lr[function_name]) {
        fail(function_name " calls without saving lr in its prolog")
    }
    if (is_unlink($0)) {
        if (!prolog[function_name]) fail("the stack moved in " function_name ", which has no prolog")
        unlinked = 1
        unlink_condition = condition($0, "add")
        emit($0)
        next
    }
    if (is_restore($0)) {
        epilog($0)
        next
    }
    if (is_return($0) && saves_lr[function_name]) {
        fail(function_name " returns without restoring the registers its prolog saved")
    }
    emit($0)
    next
}

/^[ \t]+\.(long|word|4byte|short|byte)[ \t]/ { refer($0) }

{ emit($0) }

# The section a .section line (as written out) enters.
function enter(line,    name) {
    name = line
    sub(/^[ \t]*\.section[ \t]+/, "", name)
    sub(/[ \t]*,.*/, "", name)
    sub(/\n.*/, "", name)
    current = name
    if (function_name != "" && name != function_section[function_name]) function_name = ""
}

# The symbols a line names, as references from the current section.
function refer(line,    words, n, i) {
    gsub(/[^A-Za-z0-9_.$]+/, " ", line)
    n = split(line, words, " ")
    for (i = 2; i <= n; ++i) references[current] = references[current] " " words[i]
}

# stmdb sp! or push: the registers saved at the entry.
function is_save(line) {
    return line ~ /^[ \t]+(push|stmdb[ \t]+sp!|stmfd[ \t]+sp!)[ \t]/
}

# A call: bl (with or without a condition), or lr set for one through a
# register.
function is_call(line) {
    return line ~ /^[ \t]+bl(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?[ \t]/ ||
           line ~ /^[ \t]+mov[a-z]*[ \t]+lr,[ \t]*pc/
}

# add sp, sp, #n (with or without a condition): the stack unlinked by an
# epilog.
function is_unlink(line) {
    return line ~ /^[ \t]+add(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le|al)?[ \t]+sp,[ \t]*sp,[ \t]*#/
}

# A load of registers that moves sp up: pop, ldm sp! (ia/fd) or a single
# ldr from [sp], #4.
function is_restore(line) {
    return line ~ /^[ \t]+pop[a-z]*[ \t]/ ||
           line ~ /^[ \t]+ldm(ia|fd)?[a-z]*[ \t]+sp![ \t]*,/ ||
           line ~ /^[ \t]+ldr[a-z]*[ \t]+[a-z0-9]+,[ \t]*\[sp\],[ \t]*#4[ \t]*$/
}

# mov pc, lr (with or without a condition).
function is_return(line) {
    return line ~ /^[ \t]+mov[a-z]*[ \t]+pc,[ \t]*lr[ \t]*$/
}

# The condition of an instruction whose mnemonic starts with op ("popeq" ->
# "eq"; "" when always); an s or a mode after it is not one.
function condition(line, op,    m) {
    m = line
    sub(/^[ \t]+/, "", m)
    sub(/[ \t].*/, "", m)
    m = substr(m, length(op) + 1)
    if (m ~ /^(ia|fd)/) m = substr(m, 3)
    m = substr(m, 1, 2)
    return m ~ /^(eq|ne|cs|hs|cc|lo|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)$/ ? m : ""
}

# The registers between the braces of a push, pop, stm or ldm, normalised
# ("r4, r5, lr"); a single ldr's register.
function register_list(line,    list) {
    list = line
    if (list ~ /{/) {
        sub(/^[^{]*{[ \t]*/, "", list)
        sub(/[ \t]*}.*$/, "", list)
    } else {
        sub(/^[ \t]+ldr[a-z]*[ \t]+/, "", list)
        sub(/,.*$/, "", list)
    }
    gsub(/[ \t]*,[ \t]*/, ", ", list)
    return list
}

# An epilog: the registers the prolog saved loaded again, lr's place into
# pc, in one ldm sp! (CE 5.0, "ARM Epilog": a stack unlink, then one
# instruction that restores the registers and the return address). clang
# writes it for ARMv4 as pop {..., lr} then mov pc, lr; the two become
# ldm sp!, {..., pc}. Any other way out of a function that saved registers
# (a tail call after the pop, a jump through another register) stops the
# build.
function epilog(line,    list, cond, op) {
    if (!saves_lr[function_name]) fail("registers restored in " function_name ", which saves nothing")
    op = line
    sub(/^[ \t]+/, "", op)
    op = substr(op, 1, 3)
    cond = condition(line, op)
    if (after_unlink && unlink_condition != cond) fail("an epilog whose unlink and restore differ in condition")
    after_unlink = 0
    list = register_list(line)
    if (list ~ /(^|, )pc$/) {
        sub(/, pc$|^pc$/, "", list)
        if (list != "") list = list ", "
        if (list "lr" != saved[function_name])
            fail("an epilog restores {" list "pc}, but the prolog of " function_name " saved {" saved[function_name] "}")
        emit("\tldm" cond "\tsp!, {" list "pc}")
        return
    }
    if (list != saved[function_name])
        fail("an epilog restores {" list "}, but the prolog of " function_name " saved {" saved[function_name] "}")
    restoring = line
    sub(/^[ \t]+/, "", restoring)
    restore_condition = cond
    restore_list = list
    sub(/lr$/, "pc", restore_list)
}

# sub sp, sp, #n: the stack frame allocated after the saving.
function is_stack_link(line) {
    return line ~ /^[ \t]+sub[ \t]+sp,[ \t]*sp,[ \t]*#/
}

# Marks the section and, from its references, every section it keeps.
function keep(where,    words, n, i) {
    if (where in kept) return
    kept[where] = 1
    n = split(references[where], words, " ")
    for (i = 1; i <= n; ++i)
        if (words[i] in defined_in) keep(defined_in[words[i]])
}

END {
    if (failed) exit 1
    if (restoring != "") {
        printf "%s: an epilog the unwinder cannot read at the end: %s\n", FILENAME, restoring > "/dev/stderr"
        exit 1
    }
    if (roots == "") {
        for (i = 1; i <= function_count; ++i) kept[function_section[functions[i]]] = 1
    } else {
        n = split(roots, names, " ")
        for (i = 1; i <= n; ++i) if (names[i] in defined_in) keep(defined_in[names[i]])
    }
    # The entries, in the order of their sections' names (insertion sort).
    count = 0
    for (i = 1; i <= function_count; ++i) {
        name = functions[i]
        if (!prolog[name] || !(function_section[name] in kept)) continue
        if (!(name in function_end)) {
            printf "%s: no end of %s for its unwind entry\n", FILENAME, name > "/dev/stderr"
            exit 1
        }
        for (j = count; j > 0 && function_section[entry[j]] > function_section[name]; --j)
            entry[j + 1] = entry[j]
        entry[j + 1] = name
        ++count
    }
    if (count == 0) exit 0
    emit("\t.section\t.pdata,\"dr\"")
    for (i = 1; i <= count; ++i) {
        name = entry[i]
        emit("\t.long\t" name)
        emit("\t.long\t" prolog[name] " | (((" function_end[name] " - " name ") / 4) << 8) | (1 << 30)")
    }
}
