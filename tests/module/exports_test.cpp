// The module file's export table, read from the file itself: the dynamic
// symbol table of an ELF file (linux, armhf) or the export directory of a PE
// file (win64, win32). The module exports exactly OnExtensionLoad and
// g_ExtLinkage, undecorated.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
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


struct ExportTable {
    std::string Format;    // "ELF32", "ELF64", "PE32", "PE32+", or what went wrong
    std::vector<Export> Exports;
    int Words = 0;         // the file's address width in bytes
};


// Defined, global (or weak), default-visibility symbols of .dynsym.
ExportTable ReadElf(const std::vector<uint8_t>& bytes) {
    ExportTable table;
    Reader r{bytes};
    bool wide = bytes[4] == 2;
    table.Format = wide ? "ELF64" : "ELF32";
    table.Words = wide ? 8 : 4;
    if (bytes[5] != 1) return {"big-endian ELF", {}, 0};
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


// The names of a PE file's export directory.
ExportTable ReadPe(const std::vector<uint8_t>& bytes) {
    ExportTable table;
    Reader r{bytes};
    uint32_t pe = r.U32(0x3C);
    if (r.U32(pe) != 0x00004550) return {"no PE signature", {}, 0};
    uint64_t coff = pe + 4;
    uint16_t sections = r.U16(coff + 2);
    uint16_t optional_size = r.U16(coff + 16);
    uint16_t characteristics = r.U16(coff + 18);
    uint64_t optional = coff + 20;
    uint16_t magic = r.U16(optional);
    bool plus = magic == 0x20B;
    table.Format = plus ? "PE32+" : magic == 0x10B ? "PE32" : "unknown PE";
    table.Words = plus ? 8 : 4;
    if (!(characteristics & 0x2000)) table.Format += " (not a DLL)";
    uint64_t directories = optional + (plus ? 112 : 96);
    uint32_t export_rva = r.U32(directories);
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
    if (export_rva == 0) return table;
    uint64_t dir = file_offset(export_rva);
    uint32_t functions = r.U32(dir + 20);
    uint32_t names = r.U32(dir + 24);
    uint64_t name_table = file_offset(r.U32(dir + 32));
    for (uint32_t i = 0; i < names; ++i)
        table.Exports.push_back({r.Text(file_offset(r.U32(name_table + 4u * i))), false, 0});
    if (functions != names) table.Format += " with " + std::to_string(functions) + " functions";
    if (r.bad) table.Format = "truncated PE";
    return table;
}


ExportTable ReadExports(const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 64 && memcmp(bytes.data(), "\x7F" "ELF", 4) == 0) return ReadElf(bytes);
    if (bytes.size() >= 64 && bytes[0] == 'M' && bytes[1] == 'Z') return ReadPe(bytes);
    return {"neither ELF nor PE", {}, 0};
}


std::vector<std::string> Names(const ExportTable& table) {
    std::vector<std::string> names;
    for (const Export& e : table.Exports) names.push_back(e.Name);
    std::sort(names.begin(), names.end());
    return names;
}


TEST(ModuleExports, ExactlyTheLoadFunctionAndTheLinkageRecord) {
    std::vector<uint8_t> bytes = ReadFile(MODULE_FILE);
    ASSERT_FALSE(bytes.empty()) << "cannot read " << MODULE_FILE;
    ExportTable table = ReadExports(bytes);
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


// The reader itself, on a file that is a library with other exports.
TEST(ModuleExports, TheReaderSeesOtherLibrariesExports) {
    std::vector<uint8_t> bytes = ReadFile("not_an_extension.sfx");
    ASSERT_FALSE(bytes.empty()) << "cannot read not_an_extension.sfx";
    ExportTable table = ReadExports(bytes);
    std::vector<std::string> names = Names(table);
    EXPECT_NE(std::find(names.begin(), names.end(), "SomethingElse"), names.end()) << table.Format;
    EXPECT_EQ(std::find(names.begin(), names.end(), "OnExtensionLoad"), names.end());
}


TEST(ModuleExports, FilesOfNeitherFormatAreNamedSo) {
    std::vector<uint8_t> text(100, 'x');
    EXPECT_EQ(ReadExports(text).Format, "neither ELF nor PE");
    EXPECT_TRUE(ReadExports(text).Exports.empty());
}

}  // namespace
