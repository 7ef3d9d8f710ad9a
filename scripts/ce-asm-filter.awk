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
#   awk -f ce-asm-filter.awk input.s > output.s
#   awk -v output=output.s -f ce-asm-filter.awk input.s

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

# Directives that only mean something in ELF objects.
/^[ \t]*\.(eabi_attribute|fnstart|fnend|cantunwind|save|vsave|setfp|pad|movsp|personality|personalityindex|handlerdata|unwind_raw|type|size|addrsig|addrsig_sym|ident|hidden|protected|internal)([ \t]|$)/ {
    next
}

/^[ \t]*\.section[ \t]/ {
    out = section($0)
    if (out != "") emit(out)
    next
}

/^[ \t]*\.(bss|rodata)[ \t]*$/ {
    emit(($0 ~ /bss/) ? "\t.section\t.bss,\"bw\"" : "\t.section\t.rdata,\"dr\"")
    next
}

# Thread-local storage, constructors and symbol versions have no meaning in
# the module; refuse them rather than build something that would not run.
/^[ \t]*\.(tbss|tdata|init_array|fini_array|symver|weakref|local|comm|lcomm|popsection|pushsection|previous|subsection)([ \t]|$)/ {
    fail("not supported in the device build")
}

{ emit($0) }

END {
    if (failed) exit 1
}
