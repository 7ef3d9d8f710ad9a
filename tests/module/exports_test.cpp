// The module file's structure, read from the file itself: the dynamic symbol
// table of an ELF file (linux, armhf), or the headers, export directory,
// imports and resources of a PE file (win64, win32, and the device's ARM DLL
// in the wince build). The module exports exactly OnExtensionLoad and
// g_ExtLinkage, undecorated; a PE file's export directory carries the
// module's name, ZTK_HourDial.sfx, and its resources the dialog template and
// the version. The device file is marked for CE 3.0, relocatable, without
// thread-local storage, and its exception directory covers its code; it
// leaves room under its budget, in few sections.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

const char MODULE_FILE[] = "ztk_hourdial.sfx";


std::vector<uint8_t> ReadFile(const char* path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path, "rb");
    if (!f) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}


// Little-endian reads that fail the test, not the program, past the end.
struct Reader {
    const std::vector<uint8_t>& bytes;
    bool bad = false;

    uint64_t Get(uint64_t offset, int width) {
        if (offset + width > bytes.size()) {
            bad = true;
            return 0;
        }
        uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[offset + i];
        return value;
    }
    uint16_t U16(uint64_t offset) { return (uint16_t)Get(offset, 2); }
    uint32_t U32(uint64_t offset) { return (uint32_t)Get(offset, 4); }
    uint64_t U64(uint64_t offset) { return Get(offset, 8); }
    std::string Text(uint64_t offset) {
        std::string text;
        while (offset < bytes.size() && bytes[offset]) text += (char)bytes[offset++];
        if (offset >= bytes.size()) bad = true;
        return text;
    }
};


struct Export {
    std::string Name;
    bool IsData = false;   // ELF only: an object, not a function
    uint64_t Size = 0;     // ELF only: the symbol's size
};


struct Import {
    std::string Dll;       // as the import directory names it
    std::string Name;      // empty when bound by ordinal
    bool ByOrdinal = false;
    uint64_t Entry = 0;    // file offset of its lookup-table entry
};


struct Resource {
    uint32_t Type = 0, Id = 0, Language = 0;  // 0xFFFFFFFF where a level is named
    uint32_t Size = 0;
    uint64_t Data = 0;          // file offset of the bytes
    uint64_t LanguageEntry = 0; // file offset of the language level's entry
};


struct ModuleFile {
    std::string Format;    // "ELF32", "ELF64", "PE32", "PE32+", or what went wrong
    std::vector<Export> Exports;
    int Words = 0;         // the file's address width in bytes
    // PE only:
    uint16_t Machine = 0;
    uint16_t Subsystem = 0;
    bool IsDll = false;
    uint16_t DllCharacteristics = 0;
    bool EntryInCode = false;   // the entry point lies in an executable section
    std::string ExportName;     // the export directory's name
    uint64_t ExportNameAt = 0;  // its file offset
    std::vector<Import> Imports;
    std::vector<Resource> Resources;
    uint16_t OsVersion[2] = {0, 0};         // major, minor
    uint16_t SubsystemVersion[2] = {0, 0};
    uint32_t Relocations = 0;               // fixups of the base relocation directory
    bool HasTls = false;                    // a TLS directory
    uint64_t ExceptionAt = 0;               // file offset of the exception directory, or 0
    uint32_t ExceptionSize = 0;
    uint64_t ExceptionSizeAt = 0;           // file offset of its size in the data directories
    // Where each exception entry's function lies (rva, length in bytes);
    // empty where the entries are not the device's 8-byte ones.
    std::vector<std::pair<uint32_t, uint32_t>> Functions;
    std::vector<std::pair<uint32_t, uint32_t>> Code;  // executable sections: rva, size
    // Every section: its rva, its size in memory, and its characteristics.
    struct Section {
        uint32_t Rva = 0, Size = 0, Flags = 0;
    };
    std::vector<Section> Sections;
    uint32_t HeaderBytes = 0;       // SizeOfHeaders
    uint32_t SectionAlignment = 0;
    // The export, resource and exception directories' ranges (rva, size).
    std::pair<uint32_t, uint32_t> ExportRange, ResourceRange, ExceptionRange;
};


// A file the reader cannot take apart, and why.
ModuleFile Unreadable(const char* why) {
    ModuleFile file;
    file.Format = why;
    return file;
}


// Defined, global (or weak), default-visibility symbols of .dynsym.
ModuleFile ReadElf(const std::vector<uint8_t>& bytes) {
    ModuleFile table;
    Reader r{bytes};
    bool wide = bytes[4] == 2;
    table.Format = wide ? "ELF64" : "ELF32";
    table.Words = wide ? 8 : 4;
    if (bytes[5] != 1) return Unreadable("big-endian ELF");
    uint64_t shoff = wide ? r.U64(0x28) : r.U32(0x20);
    uint16_t shentsize = r.U16(wide ? 0x3A : 0x2E);
    uint16_t shnum = r.U16(wide ? 0x3C : 0x30);
    auto section = [&](uint32_t i, int field) -> uint64_t {
        uint64_t base = shoff + (uint64_t)i * shentsize;
        // sh_type, sh_offset, sh_size, sh_link, sh_entsize
        switch (field) {
        case 0: return r.U32(base + 4);
        case 1: return wide ? r.U64(base + 0x18) : r.U32(base + 0x10);
        case 2: return wide ? r.U64(base + 0x20) : r.U32(base + 0x14);
        case 3: return r.U32(base + (wide ? 0x28 : 0x18));
        default: return wide ? r.U64(base + 0x38) : r.U32(base + 0x24);
        }
    };
    const uint32_t SHT_DYNSYM = 11;
    for (uint32_t i = 0; i < shnum; ++i) {
        if (section(i, 0) != SHT_DYNSYM) continue;
        uint64_t offset = section(i, 1), size = section(i, 2), entsize = section(i, 4);
        uint64_t strings = section(section(i, 3), 1);
        if (entsize == 0) break;
        for (uint64_t s = 1; s < size / entsize; ++s) {
            uint64_t sym = offset + s * entsize;
            uint32_t name = r.U32(sym);
            uint8_t info = (uint8_t)r.Get(sym + (wide ? 4 : 12), 1);
            uint8_t other = (uint8_t)r.Get(sym + (wide ? 5 : 13), 1);
            uint16_t shndx = r.U16(sym + (wide ? 6 : 14));
            uint64_t symsize = wide ? r.U64(sym + 16) : r.U32(sym + 8);
            int bind = info >> 4, type = info & 0xF;
            bool global = bind == 1 || bind == 2 || bind == 10;  // GLOBAL, WEAK, GNU_UNIQUE
            if (shndx == 0 || !global || (other & 3) != 0) continue;
            if (type == 3 || type == 4) continue;  // section and file symbols
            table.Exports.push_back({r.Text(strings + name), type == 1, symsize});
        }
    }
    if (r.bad) table.Format = "truncated ELF";
    return table;
}


// A PE file's headers, export directory, imports and resources. Counts
// taken from the file are capped, so a damaged file cannot make the reader
// loop for long; every read past the end marks the result truncated.
ModuleFile ReadPe(const std::vector<uint8_t>& bytes) {
    const uint32_t MAX_ENTRIES = 4096;
    ModuleFile file;
    Reader r{bytes};
    uint32_t pe = r.U32(0x3C);
    if (r.U32(pe) != 0x00004550) return Unreadable("no PE signature");
    uint64_t coff = pe + 4;
    file.Machine = r.U16(coff);
    uint16_t sections = r.U16(coff + 2);
    uint16_t optional_size = r.U16(coff + 16);
    uint16_t characteristics = r.U16(coff + 18);
    uint64_t optional = coff + 20;
    uint16_t magic = r.U16(optional);
    bool plus = magic == 0x20B;
    file.Format = plus ? "PE32+" : magic == 0x10B ? "PE32" : "unknown PE";
    file.Words = plus ? 8 : 4;
    file.IsDll = (characteristics & 0x2000) != 0;
    if (!file.IsDll) file.Format += " (not a DLL)";
    uint32_t entry = r.U32(optional + 16);
    uint32_t image_base = plus ? 0 : r.U32(optional + 28);
    file.OsVersion[0] = r.U16(optional + 40);
    file.OsVersion[1] = r.U16(optional + 42);
    file.SubsystemVersion[0] = r.U16(optional + 48);
    file.SubsystemVersion[1] = r.U16(optional + 50);
    file.Subsystem = r.U16(optional + 68);
    file.DllCharacteristics = r.U16(optional + 70);
    uint64_t directories = optional + (plus ? 112 : 96);
    uint64_t section_table = optional + optional_size;
    auto file_offset = [&](uint32_t rva) -> uint64_t {
        for (uint16_t i = 0; i < sections; ++i) {
            uint64_t s = section_table + 40u * i;
            uint32_t size = std::max(r.U32(s + 8), r.U32(s + 16));
            uint32_t address = r.U32(s + 12);
            if (rva >= address && rva < address + size) return rva - address + r.U32(s + 20);
        }
        r.bad = true;
        return 0;
    };
    file.HeaderBytes = r.U32(optional + 60);
    file.SectionAlignment = r.U32(optional + 32);
    file.ExportRange = {r.U32(directories), r.U32(directories + 4)};
    file.ResourceRange = {r.U32(directories + 16), r.U32(directories + 20)};
    file.ExceptionRange = {r.U32(directories + 24), r.U32(directories + 28)};
    for (uint16_t i = 0; i < sections; ++i) {
        uint64_t s = section_table + 40u * i;
        uint32_t address = r.U32(s + 12), size = r.U32(s + 8);
        file.Sections.push_back({address, std::max(size, r.U32(s + 16)), r.U32(s + 36)});
        if (r.U32(s + 36) & 0x20000000) {  // IMAGE_SCN_MEM_EXECUTE
            file.Code.push_back({address, size});
            if (entry >= address && entry < address + size) file.EntryInCode = true;
        }
    }

    // Base relocations: blocks of a page and its 16-bit fixups.
    if (uint32_t relocation_rva = r.U32(directories + 40)) {
        uint64_t block = file_offset(relocation_rva), end = block + r.U32(directories + 44);
        for (uint32_t b = 0; b < MAX_ENTRIES && block + 8 <= end && !r.bad; ++b) {
            uint32_t length = r.U32(block + 4);
            if (length < 8) break;
            for (uint32_t i = 8; i + 2 <= length; i += 2)
                if (r.U16(block + i) >> 12) ++file.Relocations;  // type 0 pads a block
            block += length;
        }
    }
    file.HasTls = r.U32(directories + 72) != 0;

    // The exception directory; on the device, entries of the start address
    // and a word holding the function's length in instructions (bits 8-29).
    file.ExceptionSizeAt = directories + 28;
    if (uint32_t exception_rva = r.U32(directories + 24)) {
        file.ExceptionAt = file_offset(exception_rva);
        file.ExceptionSize = r.U32(directories + 28);
        if (file.Machine == 0x01C0) {
            for (uint32_t i = 0; i + 8 <= file.ExceptionSize && i / 8 < MAX_ENTRIES && !r.bad; i += 8) {
                uint32_t info = r.U32(file.ExceptionAt + i + 4);
                file.Functions.push_back({r.U32(file.ExceptionAt + i) - image_base, 4 * ((info >> 8) & 0x3FFFFF)});
            }
        }
    }

    // Exports: the directory's name and its name table.
    if (uint32_t export_rva = r.U32(directories)) {
        uint64_t dir = file_offset(export_rva);
        file.ExportNameAt = file_offset(r.U32(dir + 12));
        file.ExportName = r.Text(file.ExportNameAt);
        uint32_t functions = r.U32(dir + 20);
        uint32_t names = std::min(r.U32(dir + 24), MAX_ENTRIES);
        uint64_t name_table = file_offset(r.U32(dir + 32));
        for (uint32_t i = 0; i < names && !r.bad; ++i)
            file.Exports.push_back({r.Text(file_offset(r.U32(name_table + 4u * i))), false, 0});
        if (functions != names) file.Format += " with " + std::to_string(functions) + " functions";
    }

    // Imports: one descriptor per DLL, ended by a zero one; each lookup
    // entry is an ordinal (top bit set) or the address of a hint and a name.
    if (uint32_t import_rva = r.U32(directories + 8)) {
        uint64_t descriptor = file_offset(import_rva);
        for (uint32_t d = 0; d < MAX_ENTRIES && !r.bad; ++d, descriptor += 20) {
            uint32_t lookup = r.U32(descriptor), name = r.U32(descriptor + 12);
            uint32_t thunks = r.U32(descriptor + 16);
            if (lookup == 0 && name == 0 && thunks == 0) break;
            std::string dll = r.Text(file_offset(name));
            uint64_t at = file_offset(lookup ? lookup : thunks);
            for (uint32_t i = 0; i < MAX_ENTRIES && !r.bad; ++i, at += file.Words) {
                uint64_t value = r.Get(at, file.Words);
                if (value == 0) break;
                bool ordinal = (value >> (8 * file.Words - 1)) & 1;
                std::string symbol = ordinal ? "" : r.Text(file_offset((uint32_t)value) + 2);
                file.Imports.push_back({dll, symbol, ordinal, at});
            }
        }
    }

    // Resources: type, name and language levels, then the data entry.
    if (uint32_t resource_rva = r.U32(directories + 16)) {
        uint64_t root = file_offset(resource_rva);
        // The entries of the directory at offset (from the root): id or
        // 0xFFFFFFFF for a name, and the subdirectory or data offset.
        auto entries = [&](uint32_t offset, auto&& each) {
            uint64_t dir = root + offset;
            uint32_t count = std::min<uint32_t>(r.U16(dir + 12) + r.U16(dir + 14), MAX_ENTRIES);
            for (uint32_t i = 0; i < count && !r.bad; ++i) {
                uint64_t e = dir + 16 + 8u * i;
                uint32_t id = r.U32(e), target = r.U32(e + 4);
                each(id & 0x80000000u ? 0xFFFFFFFFu : id, target, e);
            }
        };
        const uint32_t SUBDIRECTORY = 0x80000000u;
        entries(0, [&](uint32_t type, uint32_t types, uint64_t) {
            if (!(types & SUBDIRECTORY)) return (void)(r.bad = true);
            entries(types & ~SUBDIRECTORY, [&](uint32_t id, uint32_t ids, uint64_t) {
                if (!(ids & SUBDIRECTORY)) return (void)(r.bad = true);
                entries(ids & ~SUBDIRECTORY, [&](uint32_t language, uint32_t data, uint64_t at) {
                    if (data & SUBDIRECTORY) return (void)(r.bad = true);
                    uint64_t leaf = root + data;
                    file.Resources.push_back(
                        {type, id, language, r.U32(leaf + 4), file_offset(r.U32(leaf)), at});
                });
            });
        });
    }
    if (r.bad) file.Format = "truncated PE";
    return file;
}


ModuleFile ReadModule(const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 64 && memcmp(bytes.data(), "\x7F" "ELF", 4) == 0) return ReadElf(bytes);
    if (bytes.size() >= 64 && bytes[0] == 'M' && bytes[1] == 'Z') return ReadPe(bytes);
    return Unreadable("neither ELF nor PE");
}


std::vector<std::string> Names(const ModuleFile& table) {
    std::vector<std::string> names;
    for (const Export& e : table.Exports) names.push_back(e.Name);
    std::sort(names.begin(), names.end());
    return names;
}


TEST(ModuleExports, ExactlyTheLoadFunctionAndTheLinkageRecord) {
    std::vector<uint8_t> bytes = ReadFile(MODULE_FILE);
    ASSERT_FALSE(bytes.empty()) << "cannot read " << MODULE_FILE;
    ModuleFile table = ReadModule(bytes);
    EXPECT_TRUE(table.Format == "ELF32" || table.Format == "ELF64" || table.Format == "PE32" ||
                table.Format == "PE32+")
        << table.Format;
    EXPECT_EQ(table.Words, (int)sizeof(void*)) << "the module's address width is the host's";
    EXPECT_THAT(Names(table), ElementsAre("OnExtensionLoad", "g_ExtLinkage"));
    for (const Export& e : table.Exports) {
        if (table.Format.compare(0, 3, "ELF") != 0) break;
        if (e.Name == "g_ExtLinkage") {
            EXPECT_TRUE(e.IsData);
            EXPECT_EQ(e.Size, 20u * table.Words) << "twenty address-width words";
        } else {
            EXPECT_FALSE(e.IsData) << e.Name;
        }
    }
}


// What a PE module file must be on the target it was built for.
#if defined(SFX_DEVICE_MODULE)
const uint16_t TARGET_MACHINE = 0x01C0;  // ARM, the device's Windows CE
#elif defined(_WIN64)
const uint16_t TARGET_MACHINE = 0x8664;
#else
const uint16_t TARGET_MACHINE = 0x014C;
#endif
const char EXPORT_NAME[] = "ZTK_HourDial.sfx";
const uint32_t RT_DIALOG_TYPE = 5, DIALOG_ID = 101, LANGUAGE_EN_US = 0x0409;
const uint32_t DIALOG_TEMPLATE_SIZE = 274;
const uint32_t RT_VERSION_TYPE = 16, VERSION_ID = 1;


// The module file as a PE file, or a skip where the target builds ELF.
class PeModule : public ::testing::Test {
protected:
    void SetUp() override {
        bytes = ReadFile(MODULE_FILE);
        ASSERT_FALSE(bytes.empty()) << "cannot read " << MODULE_FILE;
        if (bytes[0] != 'M') GTEST_SKIP() << "the module file is ELF on this target";
        file = ReadModule(bytes);
        ASSERT_TRUE(file.Format == "PE32" || file.Format == "PE32+") << file.Format;
    }

    std::vector<uint8_t> bytes;
    ModuleFile file;
};


TEST_F(PeModule, TheExportDirectoryCarriesTheModuleName) {
    EXPECT_EQ(file.ExportName, EXPORT_NAME);
    EXPECT_THAT(Names(file), ElementsAre("OnExtensionLoad", "g_ExtLinkage"));
}


TEST_F(PeModule, IsADllForThisTarget) {
    EXPECT_EQ(file.Machine, TARGET_MACHINE) << std::hex << file.Machine;
    EXPECT_TRUE(file.IsDll);
    EXPECT_TRUE(file.EntryInCode) << "the entry point lies outside the code";
#if defined(SFX_DEVICE_MODULE)
    EXPECT_LE(bytes.size(), 16384u) << "the device file's budget is 16 KB";
    EXPECT_EQ(file.Subsystem, 9) << "Windows CE GUI";
    EXPECT_EQ(file.DllCharacteristics & 0x0040, 0) << "dynamic base, which CE does not know";
    EXPECT_EQ(file.DllCharacteristics & 0x0100, 0) << "NX compatible, which CE does not know";
#endif
}


#if defined(SFX_DEVICE_MODULE)
// Marked for Windows CE 3.0 and later, relocatable wherever the system maps
// it, with no thread-local storage (which CE does not give a DLL), and an
// exception directory whose entries, sorted and apart, lie in the code and
// cover the functions the system unwinds through (tests/device checks them
// one by one against the code).
TEST_F(PeModule, TheDeviceFileIsForCe3RelocatableAndUnwindable) {
    EXPECT_EQ(file.OsVersion[0], 3);
    EXPECT_EQ(file.OsVersion[1], 0);
    EXPECT_EQ(file.SubsystemVersion[0], 3);
    EXPECT_EQ(file.SubsystemVersion[1], 0);
    EXPECT_GT(file.Relocations, 0u) << "no base relocations";
    EXPECT_FALSE(file.HasTls) << "a TLS directory";
    ASSERT_NE(file.ExceptionAt, 0u) << "no exception directory";
    EXPECT_EQ(file.ExceptionSize % 8, 0u) << "not a whole number of 8-byte entries";
    EXPECT_GT(file.Relocations, file.Functions.size()) << "the entries' start addresses are relocated too";
    ASSERT_FALSE(file.Functions.empty());
    ASSERT_EQ(file.Code.size(), 1u);
    uint32_t code_start = file.Code[0].first, code_end = code_start + file.Code[0].second;
    uint32_t covered = 0, end = 0;
    for (const auto& f : file.Functions) {
        EXPECT_GE(f.first, end) << "entries out of order or overlapping at rva " << std::hex << f.first;
        EXPECT_GE(f.first, code_start) << std::hex << f.first;
        EXPECT_LE(f.first + f.second, code_end) << std::hex << f.first;
        EXPECT_GT(f.second, 0u) << std::hex << f.first;
        end = f.first + f.second;
        covered += f.second;
    }
    // The jumps to COREDLL and the few leaf functions need none; the rest of
    // the code is the functions that have entries. The tables that share
    // the code's section are not code.
    uint32_t code = code_end - code_start;
    for (const auto& table : {file.ExportRange, file.ResourceRange, file.ExceptionRange})
        if (table.first >= code_start && table.first + table.second <= code_end) code -= table.second;
    EXPECT_GT(covered, code * 8 / 10) << covered << " of " << code << " bytes of code covered";
}


// Room under the budget: a file of at most 14848 bytes (1.5 KB under the
// 16 KB), its headers in one 512-byte block, and at most 6 pages of the
// device's RAM where CE copies the sections in, each section into whole
// pages of its own. The export, resource and exception tables lie in the
// code's section, read-only, and only the imports' section is written.
TEST_F(PeModule, TheDeviceFileLeavesRoomInItsBudget) {
    const uint32_t GOAL = 14848, PAGE = 4096;
    EXPECT_LE(bytes.size(), GOAL) << "the file has grown past its goal";
    EXPECT_LE(file.HeaderBytes, 512u);
    ASSERT_EQ(file.SectionAlignment, PAGE);
    uint32_t pages = 0;
    for (const auto& section : file.Sections) pages += (section.Size + PAGE - 1) / PAGE;
    EXPECT_LE(pages, 6u) << pages << " pages mapped, in " << file.Sections.size() << " sections";
    ASSERT_EQ(file.Code.size(), 1u);
    uint32_t code_start = file.Code[0].first, code_end = code_start + file.Code[0].second;
    for (const auto& table : {file.ExportRange, file.ResourceRange, file.ExceptionRange}) {
        EXPECT_GT(table.second, 0u);
        EXPECT_GE(table.first, code_start) << std::hex << table.first;
        EXPECT_LE(table.first + table.second, code_end) << std::hex << table.first;
    }
    int written = 0;
    for (const auto& section : file.Sections) {
        const uint32_t WRITE = 0x80000000u, EXECUTE = 0x20000000u;
        if (section.Flags & WRITE) {
            ++written;
            EXPECT_FALSE(section.Flags & EXECUTE) << "code in a written section";
        }
    }
    EXPECT_EQ(written, 1) << "the imports' section, with the data, is the one written";
}
#endif


// Every import is bound by name. The device file imports from COREDLL.dll
// alone and nothing of the compiler's runtime (__aeabi_*, __divsi3 and the
// like), which the module carries itself.
TEST_F(PeModule, ImportsAreAllByName) {
    ASSERT_FALSE(file.Imports.empty());
    for (const Import& i : file.Imports) {
        EXPECT_FALSE(i.ByOrdinal) << "an import of " << i.Dll << " by ordinal";
        EXPECT_FALSE(i.Name.empty()) << i.Dll;
#if defined(SFX_DEVICE_MODULE)
        EXPECT_EQ(i.Dll, "COREDLL.dll") << i.Name;
        EXPECT_NE(i.Name.compare(0, 8, "__aeabi_"), 0) << i.Name;
        EXPECT_NE(i.Name.compare(0, 2, "__"), 0) << i.Name << ": a compiler runtime routine";
#endif
    }
}


// Two resources, in US English: dialog 101, the 274-byte template, and the
// version, 1 (tests/module/version_resource_test.cpp reads it). The
// template's first words are its style and, after the extended style, its
// item count; the picker's tests read the rest field by field.
TEST_F(PeModule, TheResourcesAreTheDialogTemplateAndTheVersion) {
    ASSERT_EQ(file.Resources.size(), 2u);
    const Resource& version = file.Resources[1];
    EXPECT_EQ(version.Type, RT_VERSION_TYPE);
    EXPECT_EQ(version.Id, VERSION_ID);
    EXPECT_EQ(version.Language, LANGUAGE_EN_US) << std::hex << version.Language;
    EXPECT_EQ(Reader{bytes}.U16(version.Data), version.Size) << "VS_VERSIONINFO's length is the resource's";
    const Resource& dialog = file.Resources[0];
    EXPECT_EQ(dialog.Type, RT_DIALOG_TYPE);
    EXPECT_EQ(dialog.Id, DIALOG_ID);
    EXPECT_EQ(dialog.Language, LANGUAGE_EN_US) << std::hex << dialog.Language;
    EXPECT_EQ(dialog.Size, DIALOG_TEMPLATE_SIZE);
    Reader r{bytes};
    EXPECT_EQ(r.U32(dialog.Data), 0x80C808C0u) << "the dialog's style";
    EXPECT_EQ(r.U16(dialog.Data + 8), 7) << "the dialog's item count";
    EXPECT_FALSE(r.bad);
}


// The reader sees each fault these tests look for: the module file with one
// thing changed at a time.
TEST_F(PeModule, TheReaderSeesEachFaultInAChangedCopy) {
    ASSERT_FALSE(file.Imports.empty());
    ASSERT_FALSE(file.Resources.empty());
    auto put16 = [](std::vector<uint8_t>& b, uint64_t at, uint16_t v) {
        b[at] = (uint8_t)v;
        b[at + 1] = (uint8_t)(v >> 8);
    };
    uint32_t pe = Reader{bytes}.U32(0x3C);
    struct Change {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
        std::function<bool(const ModuleFile&)> seen;
    };
    const Change changes[] = {
        {"export name in lower case",
         [&](std::vector<uint8_t>& b) { memcpy(&b[file.ExportNameAt], "ztk_hourdial.sfx", 16); },
         [](const ModuleFile& f) { return f.ExportName == "ztk_hourdial.sfx"; }},
        {"first import by ordinal",
         [&](std::vector<uint8_t>& b) { b[file.Imports[0].Entry + file.Words - 1] |= 0x80; },
         [](const ModuleFile& f) { return !f.Imports.empty() && f.Imports[0].ByOrdinal; }},
        {"dialog in German",
         [&](std::vector<uint8_t>& b) { put16(b, file.Resources[0].LanguageEntry, 0x0407); },
         [](const ModuleFile& f) { return f.Resources.size() == 2 && f.Resources[0].Language == 0x0407; }},
        {"Thumb-2 machine",
         [&](std::vector<uint8_t>& b) { put16(b, pe + 4, 0x01C4); },
         [](const ModuleFile& f) { return f.Machine == 0x01C4; }},
        {"not a DLL",
         [&](std::vector<uint8_t>& b) { b[pe + 4 + 19] &= (uint8_t)~0x20; },
         [](const ModuleFile& f) { return !f.IsDll && f.Format.find("not a DLL") != std::string::npos; }},
        {"no exception directory",
         [&](std::vector<uint8_t>& b) { memset(&b[file.ExceptionSizeAt - 4], 0, 8); },
         [](const ModuleFile& f) { return f.ExceptionAt == 0 && f.Functions.empty(); }},
        {"a TLS directory",
         [&](std::vector<uint8_t>& b) { put16(b, file.ExceptionSizeAt + 44, 0x1000); },
         [](const ModuleFile& f) { return f.HasTls; }},
        {"subsystem version 2.0",
         [&](std::vector<uint8_t>& b) { put16(b, pe + 24 + 48, 2); },
         [](const ModuleFile& f) { return f.SubsystemVersion[0] == 2; }},
        {"cut before the export name",
         [&](std::vector<uint8_t>& b) { b.resize(file.ExportNameAt); },
         [](const ModuleFile& f) { return f.Format == "truncated PE"; }},
    };
    for (const Change& change : changes) {
        std::vector<uint8_t> changed = bytes;
        change.apply(changed);
        EXPECT_TRUE(change.seen(ReadModule(changed))) << change.what;
    }
}


// The reader itself, on a file that is a library with other exports.
TEST(ModuleExports, TheReaderSeesOtherLibrariesExports) {
    std::vector<uint8_t> bytes = ReadFile("not_an_extension.sfx");
    ASSERT_FALSE(bytes.empty()) << "cannot read not_an_extension.sfx";
    ModuleFile table = ReadModule(bytes);
    std::vector<std::string> names = Names(table);
    EXPECT_NE(std::find(names.begin(), names.end(), "SomethingElse"), names.end()) << table.Format;
    EXPECT_EQ(std::find(names.begin(), names.end(), "OnExtensionLoad"), names.end());
}


TEST(ModuleExports, FilesOfNeitherFormatAreNamedSo) {
    std::vector<uint8_t> text(100, 'x');
    EXPECT_EQ(ReadModule(text).Format, "neither ELF nor PE");
    EXPECT_TRUE(ReadModule(text).Exports.empty());
}

}  // namespace
