// unwind_test.cpp: the device file's unwind data, the entries of its
// exception directory, read from the file and held against its code and its
// link map; then used the way the system uses it. A small virtual unwinder,
// written from the documented rules (CE 5.0, "Virtual Unwinding", "ARM
// Prolog" and "ARM Epilog"), walks back through the module's frames from every call the
// module makes to a host service or to COREDLL while a tapped bound field's
// picker runs, and must reach the host's frame that called the module, each
// return address after a call to the function of the frame before it.
// Edited copies of the file (an entry missing, a prolog length wrong, an
// epilog in two instructions) must fail both checks.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coredll_auto.h"
#include "form_scene.h"
#include "sfxhost/host.h"

// The capture stubs: STUBS copies of 20 ARM instructions each. A stub saves
// r0 to r12, sp and lr of the call that entered it below the stack pointer,
// calls UnwindCapture(stub, context) on an 8-byte aligned stack, restores
// every register and jumps to the address UnwindCapture gave back (the
// service or COREDLL thunk that the stub stands in for), lr untouched.
extern "C" uint32_t UnwindCapture(uint32_t stub, uint32_t* context);
extern "C" char unwind_stubs[];

asm(R"(
    .pushsection .text.unwind_stubs, "ax", %progbits
    .arm
    .balign 16
    .globl unwind_stubs
unwind_stubs:
    .rept 256
    sub sp, sp, #64
    stmia sp, {r0-r12}
    add r12, sp, #64
    str r12, [sp, #52]
    str lr, [sp, #56]
    sub r0, pc, #28
    mov r1, sp
    mov r4, sp
    bic sp, sp, #7
    ldr r12, 1f
    blx r12
    mov sp, r4
    str r0, [sp, #60]
    ldmia sp, {r0-r11}
    ldr r12, [sp, #60]
    ldr lr, [sp, #56]
    add sp, sp, #64
    bx r12
1:  .word UnwindCapture
    .word 0
    .endr
    .popsection
)"
#if defined(__thumb__)
    "    .thumb\n"
#endif
);

namespace {

const char MODULE_FILE[] = "ztk_hourdial.sfx";
const int STUBS = 256;
const uint32_t STUB_SIZE = 80;


std::vector<uint8_t> ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) return 0;
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    if (at + 2 > b.size()) return 0;
    return (uint16_t)(b[at] | b[at + 1] << 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}


// ---- The file -----------------------------------------------------------

struct Section {
    uint32_t Rva = 0, Size = 0, Offset = 0, Flags = 0;
};

// What the checks need of a PE file's headers.
struct PeFile {
    uint32_t ImageBase = 0;
    uint32_t Directories = 0;   // file offset of the data directories
    std::vector<Section> Sections;

    uint32_t DirectoryRva(int i, const std::vector<uint8_t>& b) const { return U32(b, Directories + 8 * i); }
    uint32_t DirectorySize(int i, const std::vector<uint8_t>& b) const { return U32(b, Directories + 8 * i + 4); }
    // The file offset of rva, or 0 outside every section.
    uint32_t Offset(uint32_t rva) const {
        for (const Section& s : Sections)
            if (rva >= s.Rva && rva < s.Rva + s.Size) return rva - s.Rva + s.Offset;
        return 0;
    }
    bool InCode(uint32_t rva, uint32_t length) const {
        for (const Section& s : Sections)
            if ((s.Flags & 0x20000000) && rva >= s.Rva && rva + length <= s.Rva + s.Size) return true;
        return false;
    }
};

const int DIRECTORY_IMPORT = 1, DIRECTORY_EXCEPTION = 3, DIRECTORY_RELOCATION = 5;

PeFile ReadPeFile(const std::vector<uint8_t>& b) {
    PeFile file;
    uint32_t pe = U32(b, 0x3C);
    uint16_t sections = U16(b, pe + 6);
    uint32_t optional = pe + 24;
    file.ImageBase = U32(b, optional + 28);
    file.Directories = optional + 96;
    uint32_t table = optional + U16(b, pe + 20);
    for (uint16_t i = 0; i < sections; ++i) {
        uint32_t s = table + 40 * i;
        uint32_t size = U32(b, s + 8) ? U32(b, s + 8) : U32(b, s + 16);
        file.Sections.push_back({U32(b, s + 12), size, U32(b, s + 20), U32(b, s + 36)});
    }
    return file;
}


// One entry of the exception directory (CE 5.0, "PDATA Structures"):
// the function's address, then PrologLen (8 bits), FuncLen (22 bits),
// ThirtyTwoBit and ExceptionFlag; lengths in 4-byte instructions.
struct Entry {
    uint32_t Start = 0;     // an address at the image base the file asks for, or where mapped
    uint32_t Prolog = 0, Words = 0;
    bool ThirtyTwoBit = false, Handler = false;
    uint32_t At = 0;        // the entry's own address, at the file's image base
    uint32_t End() const { return Start + 4 * Words; }
};

std::vector<Entry> ReadEntries(const std::vector<uint8_t>& b) {
    PeFile file = ReadPeFile(b);
    std::vector<Entry> entries;
    uint32_t rva = file.DirectoryRva(DIRECTORY_EXCEPTION, b);
    uint32_t size = file.DirectorySize(DIRECTORY_EXCEPTION, b);
    uint32_t offset = file.Offset(rva);
    if (!rva || !offset) return entries;
    for (uint32_t i = 0; i + 8 <= size; i += 8) {
        uint32_t info = U32(b, offset + i + 4);
        entries.push_back({U32(b, offset + i), info & 0xFF, (info >> 8) & 0x3FFFFF, ((info >> 30) & 1) != 0,
                           ((info >> 31) & 1) != 0, file.ImageBase + rva + i});
    }
    return entries;
}

// The addresses (at the file's image base) that a HIGHLOW fixup of the base
// relocations rewrites.
std::set<uint32_t> ReadFixups(const std::vector<uint8_t>& b) {
    PeFile file = ReadPeFile(b);
    std::set<uint32_t> fixups;
    uint32_t offset = file.Offset(file.DirectoryRva(DIRECTORY_RELOCATION, b));
    uint32_t size = file.DirectorySize(DIRECTORY_RELOCATION, b);
    for (uint32_t block = 0; offset && block + 8 <= size;) {
        uint32_t page = U32(b, offset + block), length = U32(b, offset + block + 4);
        if (length < 8) break;
        for (uint32_t i = 8; i + 2 <= length; i += 2) {
            uint16_t fixup = U16(b, offset + block + i);
            if (fixup >> 12 == 3) fixups.insert(file.ImageBase + page + (fixup & 0xFFF));
        }
        block += length;
    }
    return fixups;
}


// One piece of the code as the link map places it: a function (.text$NAME)
// or an import's jump (.text, named by its symbol).
struct Piece {
    std::string Name;
    uint32_t Start = 0, Size = 0;
    bool Import = false;
};

std::vector<Piece> ReadMap(const char* path) {
    std::ifstream in(path);
    std::vector<std::string> words;
    std::string line;
    bool inText = false;
    while (std::getline(in, line)) {
        if (line.compare(0, 6, ".text ") == 0) inText = true;
        else if (inText && !line.empty() && line[0] == '.') break;
        if (!inText) continue;
        std::istringstream split(line);
        std::string word;
        while (split >> word) words.push_back(word);
    }
    std::vector<Piece> pieces;
    for (size_t i = 1; i + 2 < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.compare(0, 5, ".text") != 0 || words[i + 1].compare(0, 2, "0x") != 0 ||
            words[i + 2].compare(0, 2, "0x") != 0)
            continue;
        Piece piece;
        piece.Start = (uint32_t)std::stoul(words[i + 1], nullptr, 16);
        piece.Size = (uint32_t)std::stoul(words[i + 2], nullptr, 16);
        if (piece.Size == 0) continue;
        if (w.size() > 6 && w[5] == '$') {
            piece.Name = w.substr(6);
        } else if (w == ".text" && i + 5 < words.size()) {
            piece.Name = words[i + 5];  // address, size, object, then the symbol's address and name
            piece.Import = true;
        } else {
            continue;
        }
        pieces.push_back(piece);
    }
    return pieces;
}


// ---- ARM instructions ---------------------------------------------------

// stmdb sp!, {..., lr}, or str lr, [sp, #-4]!: the prolog's saving.
bool IsSave(uint32_t w) {
    return ((w & 0xFFFF0000) == 0xE92D0000 && (w & 0x4000)) || w == 0xE52DE004;
}
// Any store of registers that moves sp down.
bool IsAnySave(uint32_t w) {
    return (w & 0x0FFF0000) == 0x092D0000 || (w & 0x0FFF0FFF) == 0x052D0004;
}
// sub sp, sp, #n
bool IsStackLink(uint32_t w) { return (w & 0xFFFFF000) == 0xE24DD000; }
uint32_t Immediate(uint32_t w) {
    uint32_t value = w & 0xFF, rotate = 2 * ((w >> 8) & 0xF);
    return rotate ? (value >> rotate) | (value << (32 - rotate)) : value;
}
// bl (any condition); its target.
bool IsBl(uint32_t w) { return (w & 0x0F000000) == 0x0B000000 && (w >> 28) != 0xF; }
uint32_t BlTarget(uint32_t at, uint32_t w) {
    int32_t offset = (int32_t)(w << 8) >> 6;
    return at + 8 + offset;
}
// mov pc, rM or ldr pc, [...]: a jump through a register, a call when lr
// was set just before it.
bool WritesPc(uint32_t w) {
    return (w & 0x0FFFFFF0) == 0x01A0F000 || (w & 0x0C50F000) == 0x0410F000 ||
           (w & 0x0FFFFFF0) == 0x012FFF10;
}
const uint32_t MOV_LR_PC = 0xE1A0E00F;
// ldm sp!, {list} (ia, any condition), and the single load ldr rT, [sp], #4:
// a restore of saved registers.
bool IsRestore(uint32_t w) {
    return (w & 0x0FFF0000) == 0x08BD0000 || (w & 0x0FFF0FFF) == 0x049D0004;
}
// ldm sp!, {..., pc} without lr: the epilog's one instruction.
bool IsEpilogRestore(uint32_t w) { return (w & 0x0FFF0000) == 0x08BD0000 && (w & 0x8000) && !(w & 0x4000); }
// add sp, sp, #n (any condition): the epilog's stack unlink.
bool IsUnlink(uint32_t w) { return (w & 0x0FFFF000) == 0x028DD000; }
// mov pc, lr (any condition).
bool IsReturn(uint32_t w) { return (w & 0x0FFFFFFF) == 0x01A0F00E; }

// Whether the instructions at at are an epilog the unwinder emulates (CE
// 5.0, "ARM Epilog"): a stack unlink, then one ldm sp! that loads pc; or
// that ldm alone.
bool AtEpilog(const std::function<uint32_t(uint32_t)>& code, uint32_t at) {
    uint32_t w = code(at);
    return IsEpilogRestore(w) || (IsUnlink(w) && IsEpilogRestore(code(at + 4)));
}

// The instructions of the prolog the unwinder reads: the saving, then any
// number of sub sp.
uint32_t PrologLength(const std::function<uint32_t(uint32_t)>& code, uint32_t start, uint32_t words) {
    uint32_t n = 0;
    if (words > 0 && IsSave(code(start))) ++n;
    while (n > 0 && n < words && IsStackLink(code(start + 4 * n))) ++n;
    return n;
}


// ---- The check of the entries against the code -----------------------------

// Everything wrong with the file's entries, one line each; empty when sound.
std::vector<std::string> EntryProblems(const std::vector<uint8_t>& b, const std::vector<Piece>& pieces) {
    std::vector<std::string> problems;
    PeFile file = ReadPeFile(b);
    std::vector<Entry> entries = ReadEntries(b);
    std::set<uint32_t> fixups = ReadFixups(b);
    auto code = [&](uint32_t va) { return U32(b, file.Offset(va - file.ImageBase)); };
    auto hex = [](uint32_t v) {
        char text[16];
        snprintf(text, sizeof text, "0x%08x", v);
        return std::string(text);
    };
    if (entries.empty()) problems.push_back("no exception directory");
    std::map<uint32_t, const Piece*> byStart;
    for (const Piece& p : pieces) byStart[p.Start] = &p;
    std::set<uint32_t> starts;
    uint32_t end = 0;
    for (const Entry& e : entries) {
        auto piece = byStart.find(e.Start);
        std::string name = piece == byStart.end() ? hex(e.Start) : piece->second->Name;
        starts.insert(e.Start);
        if (e.Start < end) problems.push_back("the entry of " + name + " is out of order or overlaps");
        end = std::max(end, e.End());
        if (!e.ThirtyTwoBit || e.Handler) problems.push_back("the flags of " + name + " are not 32-bit, no handler");
        if (!fixups.count(e.At)) problems.push_back("no relocation of the start of " + name);
        if (piece == byStart.end()) {
            problems.push_back("the entry at " + name + " starts no function");
            continue;
        }
        if (4 * e.Words != piece->second->Size)
            problems.push_back("FuncLen of " + name + " is " + std::to_string(e.Words) + ", the function has " +
                               std::to_string(piece->second->Size / 4));
        uint32_t prolog = PrologLength(code, e.Start, piece->second->Size / 4);
        if (e.Prolog != prolog)
            problems.push_back("PrologLen of " + name + " is " + std::to_string(e.Prolog) + ", its prolog has " +
                               std::to_string(prolog));
        // Every way out of a function that saved lr: the documented epilog.
        bool saves = e.Prolog > 0 && IsSave(code(e.Start));
        for (uint32_t at = e.Start + 4 * e.Prolog; saves && at < e.Start + piece->second->Size; at += 4) {
            uint32_t w = code(at);
            bool unlink = IsUnlink(w) && !IsEpilogRestore(code(at + 4));
            if (unlink || (IsRestore(w) && !IsEpilogRestore(w)) || IsReturn(w))
                problems.push_back("an epilog of " + name + " that the unwinder cannot read at " +
                                   hex(at - file.ImageBase));
        }
    }
    for (const Piece& p : pieces) {
        bool nonLeaf = false;
        for (uint32_t at = p.Start; at < p.Start + p.Size && !nonLeaf; at += 4) {
            uint32_t w = code(at);
            nonLeaf = IsBl(w) || IsAnySave(w) || IsStackLink(w) || w == MOV_LR_PC;
        }
        if (nonLeaf && !starts.count(p.Start)) problems.push_back(p.Name + " saves, uses the stack or calls, but has no entry");
    }
    return problems;
}


// Edited copies of the file: the entry at index dropped (the directory one
// entry shorter), or one field of it changed.
std::vector<uint8_t> WithoutEntry(std::vector<uint8_t> b, size_t index) {
    PeFile file = ReadPeFile(b);
    uint32_t offset = file.Offset(file.DirectoryRva(DIRECTORY_EXCEPTION, b));
    uint32_t size = file.DirectorySize(DIRECTORY_EXCEPTION, b);
    uint32_t at = offset + 8 * (uint32_t)index;
    memmove(&b[at], &b[at + 8], offset + size - at - 8);
    Put32(b, file.Directories + 8 * DIRECTORY_EXCEPTION + 4, size - 8);
    return b;
}

std::vector<uint8_t> WithInfo(std::vector<uint8_t> b, size_t index, const std::function<uint32_t(uint32_t)>& edit) {
    PeFile file = ReadPeFile(b);
    uint32_t at = file.Offset(file.DirectoryRva(DIRECTORY_EXCEPTION, b)) + 8 * (uint32_t)index + 4;
    Put32(b, at, edit(U32(b, at)));
    return b;
}

// The address (at the file's image base) of the first epilog's ldm in the
// function piece, or 0.
uint32_t FirstEpilogRestore(const std::vector<uint8_t>& b, const Piece& piece) {
    PeFile file = ReadPeFile(b);
    for (uint32_t at = piece.Start; at < piece.Start + piece.Size; at += 4)
        if (IsEpilogRestore(U32(b, file.Offset(at - file.ImageBase)))) return at;
    return 0;
}

// A copy whose ldm sp!, {..., pc} at va (at the file's image base) loads lr
// in place of pc: the first half of an epilog of two instructions, which
// the unwinder does not read as one.
std::vector<uint8_t> WithRestoreIntoLr(std::vector<uint8_t> b, uint32_t va) {
    PeFile file = ReadPeFile(b);
    uint32_t at = file.Offset(va - file.ImageBase);
    Put32(b, at, (U32(b, at) & ~0x8000u) | 0x4000u);
    return b;
}

uint32_t PrologBy(uint32_t info, int change) { return (info & ~0xFFu) | ((info + change) & 0xFF); }
uint32_t LengthBy(uint32_t info, int change) {
    uint32_t words = ((info >> 8) & 0x3FFFFF) + change;
    return (info & ~(0x3FFFFFu << 8)) | (words & 0x3FFFFF) << 8;
}


class DeviceFile : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = ReadBytes(MODULE_FILE);
        ASSERT_FALSE(bytes.empty()) << "cannot read " << MODULE_FILE;
        pieces = ReadMap(SFX_DEVICE_MAP);
        ASSERT_GT(pieces.size(), 10u) << "cannot read the link map " << SFX_DEVICE_MAP;
        entries = ReadEntries(bytes);
        ASSERT_FALSE(entries.empty()) << "no exception directory";
    }

    // The index of the named function's entry.
    size_t IndexOf(const std::string& name) const {
        for (const Piece& p : pieces)
            if (p.Name == name)
                for (size_t i = 0; i < entries.size(); ++i)
                    if (entries[i].Start == p.Start) return i;
        ADD_FAILURE() << "no entry for " << name;
        return 0;
    }

    const Piece& PieceNamed(const std::string& name) const {
        for (const Piece& p : pieces)
            if (p.Name == name) return p;
        ADD_FAILURE() << "no function " << name << " in the map";
        return pieces.front();
    }

    std::vector<uint8_t> bytes;
    std::vector<Piece> pieces;
    std::vector<Entry> entries;
};


TEST_F(DeviceFile, EveryEntryMatchesItsFunctionAndEveryNonLeafFunctionHasOne) {
    std::vector<std::string> problems = EntryProblems(bytes, pieces);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    // The functions of the trigger's road have entries, and leaf ones none.
    size_t withEntry = 0;
    for (const Piece& p : pieces)
        for (const Entry& e : entries) withEntry += e.Start == p.Start;
    EXPECT_EQ(withEntry, entries.size()) << "every entry is a function's";
    EXPECT_LT(entries.size(), pieces.size()) << "the import jumps and the leaf functions have none";
}


TEST_F(DeviceFile, TheCheckSeesEachFaultInAnEditedCopy) {
    size_t filter = IndexOf("_Z15OnMessageFilterPK6tagMSGPh");
    size_t picker = IndexOf("_Z9RunPickeriiPKc");
    size_t last = entries.size() - 1;
    struct Edit {
        const char* what;
        std::vector<uint8_t> file;
        const char* seen;  // what a problem line says
    };
    const Edit edits[] = {
        {"the filter's entry dropped", WithoutEntry(bytes, filter), "OnMessageFilterPK6tagMSGPh saves"},
        {"the last entry dropped", WithoutEntry(bytes, last), "but has no entry"},
        {"the picker's prolog one short", WithInfo(bytes, picker, [](uint32_t i) { return PrologBy(i, -1); }),
         "PrologLen of _Z9RunPickeriiPKc is 1"},
        {"the filter's prolog one long", WithInfo(bytes, filter, [](uint32_t i) { return PrologBy(i, 1); }),
         "PrologLen of _Z15OnMessageFilterPK6tagMSGPh is 2"},
        {"the picker one instruction short", WithInfo(bytes, picker, [](uint32_t i) { return LengthBy(i, -1); }),
         "FuncLen of _Z9RunPickeriiPKc"},
        {"the filter's entry marked 16-bit", WithInfo(bytes, filter, [](uint32_t i) { return i & ~(1u << 30); }),
         "not 32-bit"},
        {"the picker's epilog in two instructions",
         WithRestoreIntoLr(bytes, FirstEpilogRestore(bytes, PieceNamed("_Z9RunPickeriiPKc"))),
         "an epilog of _Z9RunPickeriiPKc that the unwinder cannot read"},
        {"the entries of the filter and the picker swapped",
         [&] {
             std::vector<uint8_t> b = bytes;
             PeFile file = ReadPeFile(b);
             uint32_t offset = file.Offset(file.DirectoryRva(DIRECTORY_EXCEPTION, b));
             for (int k = 0; k < 8; ++k) std::swap(b[offset + 8 * filter + k], b[offset + 8 * picker + k]);
             return b;
         }(),
         "out of order"},
    };
    for (const Edit& edit : edits) {
        std::vector<std::string> problems = EntryProblems(edit.file, pieces);
        bool seen = false;
        for (const std::string& p : problems) seen = seen || p.find(edit.seen) != std::string::npos;
        EXPECT_TRUE(seen) << edit.what << ": " << ::testing::PrintToString(problems);
    }
}


// ---- The virtual unwinder ---------------------------------------------------

// One call from the module into a stub: the registers at the call and the
// stack from there up to the test's own frame.
struct Capture {
    int Stub = 0;
    uint32_t Registers[16] = {};  // r0..r12, sp, lr at the call
    uint32_t StackBase = 0;
    std::vector<uint32_t> Stack;
};

uint32_t g_Forward[STUBS];         // what each stub stands in for
std::string g_StubName[STUBS];     // "service 7", "COREDLL GetMessageW"
bool g_Capturing = false;
uint32_t g_StackTop = 0;
uint32_t g_ImageStart = 0, g_ImageEnd = 0;
std::vector<Capture> g_Captures;

}  // namespace

extern "C" uint32_t UnwindCapture(uint32_t stub, uint32_t* context) {
    int index = (int)((stub - (uint32_t)(uintptr_t)unwind_stubs) / STUB_SIZE);
    if (g_Capturing && context[14] >= g_ImageStart && context[14] < g_ImageEnd) {
        Capture c;
        c.Stub = index;
        memcpy(c.Registers, context, sizeof c.Registers);
        c.StackBase = context[13];
        if (g_StackTop > c.StackBase)
            c.Stack.assign((const uint32_t*)(uintptr_t)c.StackBase, (const uint32_t*)(uintptr_t)g_StackTop);
        g_Captures.push_back(std::move(c));
    }
    return g_Forward[index];
}

namespace {

struct Frame {
    uint32_t Pc = 0, Sp = 0;  // the return address and the stack pointer there
};

struct Walk {
    std::vector<Frame> Frames;  // the module's frames, then the host's
    std::string Problem;        // what stopped the walk early
};

bool InImage(uint32_t a) { return a >= g_ImageStart && a < g_ImageEnd; }
uint32_t Code(uint32_t a) { return *(const uint32_t*)(uintptr_t)a; }

// Whether [a, a + n) lies in a readable mapping of the process, so that a
// return address a broken walk made up can be looked at without a fault.
bool Readable(uint32_t a, uint32_t n) {
    if (a + n < a) return false;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        unsigned long long from = 0, to = 0;
        char mode[8] = "";
        if (sscanf(line.c_str(), "%llx-%llx %7s", &from, &to, mode) == 3 && mode[0] == 'r' && a >= from &&
            (unsigned long long)a + n <= to)
            return true;
    }
    return false;
}

// The function (a piece of the map, at its mapped address) that starts at
// start, or null.
const Piece* PieceAt(const std::vector<Piece>& pieces, uint32_t start, uint32_t delta) {
    for (const Piece& p : pieces)
        if (p.Start + delta == start) return &p;
    return nullptr;
}

// Whether the function at start is goal, or reaches one by tail calls (a
// plain b out of the function), at most depth of them in a row.
bool Reaches(const std::vector<Piece>& pieces, uint32_t delta, uint32_t start,
             const std::function<bool(uint32_t)>& goal, int depth = 4) {
    if (goal(start)) return true;
    const Piece* p = PieceAt(pieces, start, delta);
    if (!p || depth == 0) return false;
    for (uint32_t at = start; at < start + p->Size; at += 4) {
        uint32_t w = Code(at);
        if ((w & 0xFF000000) != 0xEA000000) continue;
        uint32_t to = BlTarget(at, w);
        if ((to < start || to >= start + p->Size) && Reaches(pieces, delta, to, goal, depth - 1)) return true;
    }
    return false;
}

const Entry* EntryFor(const std::vector<Entry>& entries, uint32_t pc) {
    for (const Entry& e : entries)
        if (pc >= e.Start && pc < e.End()) return &e;
    return nullptr;
}

// Walks back from the capture's call with these entries (at the mapped
// addresses). For a function with an entry whose pc lies in an epilog (an
// add sp, sp, #n then an ldm sp! that loads pc, or that ldm alone; CE 5.0,
// "ARM Epilog"), the epilog is run forwards. Otherwise its prolog's
// instructions that have run are executed backwards (a store of registers
// by stmdb sp! or str [sp, #-4]! loads them again, sub sp is added back,
// mov between registers copied back; the rest is ignored), and lr then
// holds the return address, as it does in a function without an entry.
// The code is read through code (the mapped module unless told). Ends at
// the first return address outside the module.
Walk Unwind(const Capture& c, const std::vector<Entry>& entries,
            const std::function<uint32_t(uint32_t)>& code = Code) {
    Walk walk;
    uint32_t r[16];
    memcpy(r, c.Registers, sizeof r);
    r[15] = r[14];
    auto load = [&](uint32_t at, uint32_t* value) {
        if (at < c.StackBase || at + 4 > c.StackBase + 4 * c.Stack.size() || (at & 3)) {
            char text[64];
            snprintf(text, sizeof text, "a load from 0x%08x, off the stack", at);
            walk.Problem = text;
            return false;
        }
        *value = c.Stack[(at - c.StackBase) / 4];
        return true;
    };
    // ldm sp! of the registers in w's list, lowest first.
    auto loadList = [&](uint32_t w) {
        uint32_t at = r[13];
        for (int reg = 0; reg < 16; ++reg)
            if (w & (1u << reg)) {
                if (!load(at, &r[reg])) return false;
                at += 4;
            }
        r[13] = at;
        return true;
    };
    auto runEpilog = [&](uint32_t pc) {
        uint32_t w = code(pc);
        if (IsUnlink(w)) {
            r[13] += Immediate(w);
            w = code(pc + 4);
        }
        return loadList(w);
    };
    auto undoProlog = [&](const Entry& e, uint32_t pc) {
        uint32_t ran = std::min(e.Prolog, (pc - e.Start) / 4);
        for (uint32_t k = ran; k-- > 0;) {
            uint32_t w = code(e.Start + 4 * k);
            if ((w & 0xFFFF0000) == 0xE92D0000) {  // stmdb sp!, {list}
                if (!loadList(w)) return false;
            } else if ((w & 0xFFFF0FFF) == 0xE52D0004) {  // str rT, [sp, #-4]!
                if (!load(r[13], &r[(w >> 12) & 15])) return false;
                r[13] += 4;
            } else if ((w & 0xFFFFF000) == 0xE24DD000) {  // sub sp, sp, #n
                r[13] += Immediate(w);
            } else if ((w & 0xFFFFF000) == 0xE28DD000) {  // add sp, sp, #n
                r[13] -= Immediate(w);
            } else if ((w & 0xFFFF0FF0) == 0xE1A00000) {  // mov rD, rM
                uint32_t d = (w >> 12) & 15, m = w & 15;
                if (d != 15 && m != 15) r[m] = r[d];
            }
        }
        r[15] = r[14];
        return true;
    };
    walk.Frames.push_back({r[15], r[13]});
    while (InImage(r[15]) && walk.Frames.size() < 64) {
        uint32_t pc = r[15], sp = r[13];
        const Entry* e = EntryFor(entries, pc);
        if (e && pc >= e->Start + 4 * e->Prolog && AtEpilog(code, pc)) {
            if (!runEpilog(pc)) return walk;
        } else if (e) {
            if (!undoProlog(*e, pc)) return walk;
        } else {
            r[15] = r[14];
        }
        if (r[15] == pc && r[13] == sp) {
            walk.Problem = "no progress: a frame without an entry in the middle of the stack";
            return walk;
        }
        walk.Frames.push_back({r[15], r[13]});
    }
    return walk;
}


// What is wrong with a walk, or "": each return address in the module must
// follow a call: a jump through a register after mov lr, pc, or a bl to the
// function of the frame before it, or to one that reaches it by tail calls
// (the first frame's: to an import's jump, or to a function that reaches
// one or jumps through a register); each stack pointer must be word
// aligned and above the one before; the walk must end in the host, at a
// return address after a call instruction, on the stack below the test.
std::string WalkProblem(const Walk& walk, const std::vector<Entry>& entries, const std::vector<Piece>& pieces,
                        uint32_t delta) {
    if (!walk.Problem.empty()) return walk.Problem;
    char text[160];
    const std::vector<Frame>& f = walk.Frames;
    if (f.size() < 2) return "no frame of the host reached";
    for (size_t i = 0; i < f.size(); ++i) {
        if ((f[i].Sp & 3) || (i > 0 && f[i].Sp <= f[i - 1].Sp) || f[i].Sp >= g_StackTop) {
            snprintf(text, sizeof text, "frame %zu: sp 0x%08x after 0x%08x", i, f[i].Sp, i ? f[i - 1].Sp : 0);
            return text;
        }
        uint32_t pc = f[i].Pc;
        if (!InImage(pc)) {
            if (i + 1 != f.size()) return "the walk went on outside the module";
            bool call = false;
            if (!Readable(pc - 5, 8)) {
                snprintf(text, sizeof text, "the host's return address 0x%08x is no code", pc);
                return text;
            }
            if (pc & 1) {  // Thumb: blx rM, or a 32-bit bl / blx
                uint16_t h = *(const uint16_t*)(uintptr_t)(pc - 3);
                uint16_t first = *(const uint16_t*)(uintptr_t)(pc - 5);
                call = (h & 0xFF87) == 0x4780 || ((first & 0xF800) == 0xF000 && (h & 0xC000) == 0xC000);
            } else {
                uint32_t w = *(const uint32_t*)(uintptr_t)(pc - 4);
                call = (w & 0x0FFFFFF0) == 0x012FFF30 || IsBl(w) || (w >> 25) == 0x7D;
            }
            if (!call) {
                snprintf(text, sizeof text, "the host's return address 0x%08x follows no call", pc);
                return text;
            }
            continue;
        }
        if (i + 1 == f.size()) return "the walk ended inside the module";
        if ((pc & 3) || !Readable(pc - 8, 8)) {
            snprintf(text, sizeof text, "frame %zu: 0x%08x is no return address into ARM code", i, pc);
            return text;
        }
        uint32_t w = Code(pc - 4);
        bool call = false;
        if (IsBl(w)) {
            uint32_t target = BlTarget(pc - 4, w);
            if (i == 0) {
                call = Reaches(pieces, delta, target, [&](uint32_t to) {
                    const Piece* p = PieceAt(pieces, to, delta);
                    if (!p) return false;
                    if (p->Import) return true;
                    for (uint32_t at = to; at < to + p->Size; at += 4)
                        if (WritesPc(Code(at))) return true;
                    return false;
                });
            } else {
                const Entry* callee = EntryFor(entries, f[i - 1].Pc);
                call = callee && Reaches(pieces, delta, target, [&](uint32_t to) { return to == callee->Start; });
            }
        } else {
            call = WritesPc(w) && Code(pc - 8) == MOV_LR_PC;
        }
        if (!call) {
            snprintf(text, sizeof text, "frame %zu: 0x%08x (0x%08x at the file's base) follows no call of frame %zu",
                     i, pc, pc - delta, i ? i - 1 : 0);
            return text;
        }
    }
    return "";
}


// The bound field's picker run on a running form with every service and
// COREDLL import of the module going through the capture stubs; the OK
// button tapped in the picker's loop.
class UnwindRun : public DeviceFile {
protected:
    void SetUp() override {
        DeviceFile::SetUp();
        if (HasFatalFailure()) return;
        AutoResetWindows();
        ASSERT_TRUE(scene.Build({{"EDITCTRL", "%F001.C012"}}));
        ASSERT_TRUE(scene.Run(false));
        base = (uint32_t)(uintptr_t)GetModuleHandleW(u"ztk_hourdial.sfx");
        ASSERT_NE(base, 0u);
        PeFile file = ReadPeFile(bytes);
        delta = base - file.ImageBase;
        g_ImageStart = base;
        g_ImageEnd = base + U32(bytes, ReadPeFile(bytes).Directories - 96 + 56);  // SizeOfImage
        mapped = entries;
        for (Entry& e : mapped) e.Start += delta;
        Intercept(file);
    }

    void TearDown() override {
        g_Capturing = false;
        Restore();
        scene.End();
        AutoResetWindows();
        g_Captures.clear();
    }

    void Intercept(const PeFile& file) {
        int stub = 0;
        sfxhost::LinkageView* linkage = scene.host().Linkage();
        services = linkage->Entry[sfxhost::ENTRY_SERVICES];
        memcpy(&table, (const void*)(uintptr_t)services, sizeof table);
        for (int slot = 0; slot < sfxhost::SERVICE_SLOTS; ++slot) {
            uint32_t target;
            memcpy(&target, &table.Slot[slot], sizeof target);
            if (!target) continue;
            g_Forward[stub] = target;
            g_StubName[stub] = "service " + std::to_string(slot);
            uint32_t address = StubAt(stub++);
            memcpy(&table.Slot[slot], &address, sizeof address);
        }
        linkage->Entry[sfxhost::ENTRY_SERVICES] = (uintptr_t)&table;
        // The import address table, named by the lookup table.
        uint32_t descriptor = file.Offset(file.DirectoryRva(DIRECTORY_IMPORT, bytes));
        for (; descriptor && U32(bytes, descriptor + 16); descriptor += 20) {
            uint32_t lookup = file.Offset(U32(bytes, descriptor));
            uint32_t iat = U32(bytes, descriptor + 16);
            for (uint32_t k = 0; U32(bytes, lookup + 4 * k) && stub < STUBS; ++k) {
                uint32_t* slot = (uint32_t*)(uintptr_t)(base + iat + 4 * k);
                uintptr_t page = (uintptr_t)slot & ~(uintptr_t)(sysconf(_SC_PAGESIZE) - 1);
                mprotect((void*)page, sysconf(_SC_PAGESIZE), PROT_READ | PROT_WRITE);
                g_Forward[stub] = *slot;
                g_StubName[stub] = "COREDLL " + std::string((const char*)&bytes[file.Offset(U32(bytes, lookup + 4 * k)) + 2]);
                patched.push_back({slot, *slot});
                *slot = StubAt(stub++);
            }
        }
    }

    void Restore() {
        for (auto& p : patched) *p.first = p.second;
        patched.clear();
        if (services && scene.host().Linkage()) scene.host().Linkage()->Entry[sfxhost::ENTRY_SERVICES] = services;
        services = 0;
    }

    static uint32_t StubAt(int stub) { return (uint32_t)(uintptr_t)unwind_stubs + STUB_SIZE * stub; }

    // Taps the bound field and OK in its picker, capturing every call.
    void TapAndPick() {
        AutoSetIdleHook([this] {
            HWND dialog = GetActiveWindow();
            if (!dialog || dialog == scene.host().FormWindow(scene.form)) {
                ADD_FAILURE() << "a modal loop waits, but the active window is not the picker";
                PostQuitMessage(0);
                return false;
            }
            EXPECT_TRUE(AutoTapWindow(GetDlgItem(dialog, IDOK)));
            return false;
        });
        volatile uint32_t marker = 0;
        g_StackTop = (uint32_t)(uintptr_t)&marker;
        g_Capturing = true;
        ASSERT_TRUE(AutoTapWindow(scene.host().ControlWindow(scene.edit)));
        scene.host().RunMessages();
        g_Capturing = false;
    }

    // The names of the functions of a walk's frames in the module.
    std::string Names(const Walk& walk) const {
        std::string names;
        for (const Frame& f : walk.Frames) {
            if (!InImage(f.Pc)) break;
            std::string name = "?";
            for (const Piece& p : pieces)
                if (f.Pc - delta >= p.Start && f.Pc - delta < p.Start + p.Size) name = p.Name;
            names += (names.empty() ? "" : " < ") + name;
        }
        return names;
    }

    testscene::FormScene scene;
    uint32_t base = 0, delta = 0;
    std::vector<Entry> mapped;  // the file's entries where the module is mapped
    sfxhost::ServiceTable table;
    uintptr_t services = 0;
    std::vector<std::pair<uint32_t*, uint32_t>> patched;
};


TEST_F(UnwindRun, EveryCallFromTheModuleUnwindsToTheHostsFrame) {
    TapAndPick();
    if (HasFatalFailure()) return;
    EXPECT_EQ(scene.host().ControlText(scene.edit), "9:05:00 PM") << "the picker's OK wrote the preset back";
    ASSERT_GT(g_Captures.size(), 10u);
    const Capture* loop = nullptr;
    for (const Capture& c : g_Captures) {
        Walk walk = Unwind(c, mapped);
        EXPECT_EQ(WalkProblem(walk, mapped, pieces, delta), "") << g_StubName[c.Stub] << ": " << Names(walk);
        if (g_StubName[c.Stub] == "COREDLL GetMessageW" && !loop) loop = &c;
    }
    // Deepest: the picker's loop waiting for a message, under the trigger,
    // under the filter that the host called.
    ASSERT_TRUE(loop) << "no GetMessageW from the picker's loop";
    Walk walk = Unwind(*loop, mapped);
    EXPECT_EQ(Names(walk), "_Z9RunPickeriiPKc < _Z17PickFromTimeValuejPKc < _ZL12ActOnMessagePK6tagMSG < "
                           "_ZL13FilterInRangePK6tagMSGPh < _Z15OnMessageFilterPK6tagMSGPh");
    // The outermost frame of the module is the filter the host called (no
    // tail calls in the device build).
    ASSERT_GE(walk.Frames.size(), 2u);
    const Entry* outermost = EntryFor(mapped, walk.Frames[walk.Frames.size() - 2].Pc);
    ASSERT_TRUE(outermost);
    EXPECT_TRUE(Reaches(pieces, delta, (uint32_t)scene.host().Handler(sfxhost::ENTRY_FILTER),
                        [&](uint32_t to) { return to == outermost->Start; }))
        << "the outermost frame of the module is not reached from the filter the host called";
}


// A return address after a function's last call lands on its epilog. A
// walk started there, and one started past the epilog's stack unlink
// (where undoing the prolog would count the frame twice), must go on as
// the walk through that frame did; with the epilog's ldm edited to load lr
// (an epilog of two instructions), the walk from past the unlink must not.
TEST_F(UnwindRun, WalksFromInsideAnEpilog) {
    TapAndPick();
    if (HasFatalFailure()) return;
    ASSERT_GT(g_Captures.size(), 10u);
    auto same = [](const std::vector<Frame>& a, const std::vector<Frame>& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](const Frame& x, const Frame& y) { return x.Pc == y.Pc && x.Sp == y.Sp; });
    };
    auto from = [](const Capture& c, uint32_t sp, uint32_t pc) {
        Capture start = c;
        start.Registers[13] = sp;
        start.Registers[14] = pc;
        return start;
    };
    PeFile file = ReadPeFile(bytes);
    std::set<uint32_t> epilogs, unlinks;
    for (const Capture& c : g_Captures) {
        Walk walk = Unwind(c, mapped);
        ASSERT_EQ(WalkProblem(walk, mapped, pieces, delta), "") << g_StubName[c.Stub];
        for (size_t i = 0; i < walk.Frames.size() && InImage(walk.Frames[i].Pc); ++i) {
            const Frame f = walk.Frames[i];
            const Entry* e = EntryFor(mapped, f.Pc);
            if (!e || f.Pc < e->Start + 4 * e->Prolog || !AtEpilog(Code, f.Pc)) continue;
            epilogs.insert(f.Pc);
            std::vector<Frame> rest(walk.Frames.begin() + i, walk.Frames.end());
            Walk there = Unwind(from(c, f.Sp, f.Pc), mapped);
            EXPECT_TRUE(there.Problem.empty() && same(there.Frames, rest))
                << g_StubName[c.Stub] << ": from the epilog at " << std::hex << f.Pc - delta << ": "
                << there.Problem << " " << Names(there);
            uint32_t w = Code(f.Pc);
            if (!IsUnlink(w)) continue;
            unlinks.insert(f.Pc);
            rest.front() = {f.Pc + 4, f.Sp + Immediate(w)};
            Capture past = from(c, f.Sp + Immediate(w), f.Pc + 4);
            Walk unlinked = Unwind(past, mapped);
            EXPECT_TRUE(unlinked.Problem.empty() && same(unlinked.Frames, rest))
                << g_StubName[c.Stub] << ": past the unlink at " << std::hex << f.Pc - delta << ": "
                << unlinked.Problem << " " << Names(unlinked);
            std::vector<uint8_t> edited = WithRestoreIntoLr(bytes, f.Pc + 4 - delta);
            auto editedCode = [&](uint32_t va) { return U32(edited, file.Offset(va - delta - file.ImageBase)); };
            Walk broken = Unwind(past, mapped, editedCode);
            EXPECT_FALSE(broken.Problem.empty() && same(broken.Frames, rest))
                << "the epilog at " << std::hex << f.Pc - delta << " read in two instructions";
        }
    }
    // The trigger's road returns through epilogs, some with an unlink.
    EXPECT_GE(epilogs.size(), 3u);
    EXPECT_GE(unlinks.size(), 1u);
}


// Unwound with the entries of edited copies of the file, the same calls go
// wrong: a function of the walk without its entry, or with a prolog length
// one short, or none at all.
TEST_F(UnwindRun, EditedEntriesMakeTheWalkFail) {
    TapAndPick();
    if (HasFatalFailure()) return;
    const Capture* loop = nullptr;
    for (const Capture& c : g_Captures)
        if (g_StubName[c.Stub] == "COREDLL GetMessageW" && !loop) loop = &c;
    ASSERT_TRUE(loop);
    ASSERT_EQ(WalkProblem(Unwind(*loop, mapped), mapped, pieces, delta), "");

    auto relocated = [&](const std::vector<uint8_t>& file) {
        std::vector<Entry> moved = ReadEntries(file);
        for (Entry& e : moved) e.Start += delta;
        return moved;
    };
    const char* road[] = {"_Z9RunPickeriiPKc", "_Z17PickFromTimeValuejPKc", "_ZL12ActOnMessagePK6tagMSG",
                          "_ZL13FilterInRangePK6tagMSGPh"};
    for (const char* name : road) {
        size_t index = IndexOf(name);
        struct Edit {
            std::string what;
            std::vector<uint8_t> file;
        };
        const Edit edits[] = {
            {std::string(name) + " without its entry", WithoutEntry(bytes, index)},
            {std::string(name) + " with its prolog one short",
             WithInfo(bytes, index, [](uint32_t i) { return PrologBy(i, -1); })},
            {std::string(name) + " with no prolog", WithInfo(bytes, index, [](uint32_t i) { return i & ~0xFFu; })},
        };
        for (const Edit& edit : edits) {
            std::vector<Entry> changed = relocated(edit.file);
            Walk walk = Unwind(*loop, changed);
            EXPECT_NE(WalkProblem(walk, changed, pieces, delta), "") << edit.what << ": " << Names(walk);
        }
    }
}

}  // namespace
