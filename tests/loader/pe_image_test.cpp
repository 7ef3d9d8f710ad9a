// The layer's PE reader on small DLLs built in memory, on every field a
// forged file can break, and on the module files of the PE builds when they
// have been built.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "device_refusals.h"
#include "module/coredll_exports.h"
#include "module/pe_image.h"
#include "pe_builder.h"

namespace {

namespace pe = coredll::module::pe;
using namespace pe_builder;

// A DLL with code, imports, exports, relocations, resources and a section
// longer in memory than in the file, with the RVAs of its parts.
struct Sample {
    Bytes file;
    uint32_t text = 0, idata = 0, edata = 0, reloc = 0, rsrc = 0, data = 0;
    uint32_t rsrcSize = 0;
    ImportBlock imports;
    std::vector<uint32_t> relocated;
};

Sample BuildSample(uint16_t machine = 0x01c0) {
    Sample s;
    Image image;
    image.machine = machine;
    Bytes code(64);
    for (size_t i = 0; i < code.size(); i++) code[i] = uint8_t(i);
    s.text = image.NextRva();
    Put32(code, 16, image.imageBase + s.text + 32);  // absolute addresses in the code
    Put32(code, 20, image.imageBase + s.text + 40);
    Put32(code, 24, image.imageBase + s.text + 48);
    image.AddSection(".text", TEXT, code);
    image.entryPoint = s.text;

    s.idata = image.NextRva();
    s.imports = LayOutImports(s.idata, {{"COREDLL.dll", {{"SetLastError"}, {"GetTimeFormatW"}, {"", 7}}},
                                        {"other.dll", {{"Thing"}}}});
    image.AddSection(".idata", DATA, s.imports.bytes);
    image.SetDirectory(1, s.idata, s.imports.directorySize);

    s.edata = image.NextRva();
    Bytes exports = LayOutExports(s.edata, "TEST.dll", 5, {{"Alpha", s.text}, {"Beta", s.text + 8}});
    image.AddSection(".edata", RDATA, exports);
    image.SetDirectory(0, s.edata, uint32_t(exports.size()));

    s.reloc = image.NextRva();
    s.relocated = {s.text + 16, s.text + 20, s.text + 24};  // odd: one ABSOLUTE pads the block
    Bytes relocations = LayOutRelocations(s.relocated);
    image.AddSection(".reloc", RDATA, relocations);
    image.SetDirectory(5, s.reloc, uint32_t(relocations.size()));

    s.rsrc = image.NextRva();
    Bytes resources = LayOutResources(s.rsrc, {{5, 101, 0x0407, {'d', 'e'}, {}},
                                               {5, 101, 0x0409, {'e', 'n', '!'}, {}},
                                               {6, 1, 0, {'s'}, {}}});
    image.AddSection(".rsrc", RDATA, resources);
    image.SetDirectory(2, s.rsrc, uint32_t(resources.size()));
    s.rsrcSize = uint32_t(resources.size());

    s.data = image.AddSection(".data", DATA, {1, 2, 3, 4}, 0x2000);
    s.file = image.Build();
    // The file block of .text runs past its 64 bytes: what lies there is not
    // the section's.
    s.file[Get32(s.file, SECTIONS_AT + 20) + 64] = 0xAA;
    return s;
}

pe::Span SpanOf(const Bytes& bytes) {
    return pe::Span{bytes.data(), bytes.size()};
}

// The file laid out as the loader would; empty when the headers are refused.
Bytes LaidOut(const Bytes& file, pe::Headers* headers, std::string* error = nullptr) {
    std::string ignored;
    if (!pe::ReadHeaders(SpanOf(file), headers, error ? error : &ignored)) return {};
    Bytes image(headers->sizeOfImage, 0);
    pe::LayOut(SpanOf(file), *headers, image.data());
    return image;
}


TEST(PeReader, ReadsTheHeadersAndSections) {
    Sample s = BuildSample();
    pe::Headers headers;
    std::string error;
    ASSERT_TRUE(pe::ReadHeaders(SpanOf(s.file), &headers, &error)) << error;
    EXPECT_EQ(headers.machine, pe::MACHINE_ARM);
    EXPECT_TRUE(headers.characteristics & pe::FILE_DLL);
    EXPECT_EQ(headers.imageBase, 0x10000000u);
    EXPECT_EQ(headers.entryPoint, s.text);
    EXPECT_EQ(headers.subsystem, 9);
    EXPECT_EQ(headers.subsystemMajor, 3);
    EXPECT_EQ(headers.subsystemMinor, 0);
    EXPECT_EQ(headers.sizeOfImage, s.data + 0x2000);
    ASSERT_EQ(headers.sections.size(), 6u);
    const char* names[] = {".text", ".idata", ".edata", ".reloc", ".rsrc", ".data"};
    for (size_t i = 0; i < 6; i++) EXPECT_STREQ(headers.sections[i].name, names[i]) << i;
    EXPECT_EQ(headers.sections[0].copySize, 64u);  // its size, not its file block's
    EXPECT_EQ(headers.sections[5].virtualAddress, s.data);
    EXPECT_EQ(headers.sections[5].imageSize, 0x2000u);
    EXPECT_EQ(headers.sections[5].copySize, 0x200u);  // one file block of raw data
    EXPECT_EQ(headers.directories[pe::DIRECTORY_IMPORT].rva, s.idata);
}


TEST(PeReader, LaysSectionsOutAtTheirRvasWithTheRestZero) {
    Sample s = BuildSample();
    pe::Headers headers;
    Bytes image = LaidOut(s.file, &headers);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(image[0], 'M');
    for (uint32_t i = 0; i < 64; i++) {
        if (i >= 16 && i < 28) continue;  // the absolute words
        ASSERT_EQ(image[s.text + i], i) << "code byte " << i;
    }
    EXPECT_EQ(image[s.data + 3], 4);
    EXPECT_EQ(image[s.data + 4], 0);
    EXPECT_EQ(image[s.data + 0x1FFF], 0);
    EXPECT_EQ(image[s.text + 64], 0);  // not the file block's rest past the section's size
}


TEST(PeReader, ReadsImportsByNameAndOrdinalWithTheirSlots) {
    Sample s = BuildSample();
    pe::Headers headers;
    Bytes image = LaidOut(s.file, &headers);
    std::vector<pe::ImportedModule> modules;
    std::string error;
    ASSERT_TRUE(pe::ReadImports(SpanOf(image), headers, &modules, &error)) << error;
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_EQ(modules[0].name, "COREDLL.dll");
    ASSERT_EQ(modules[0].imports.size(), 3u);
    EXPECT_EQ(modules[0].imports[0].name, "SetLastError");
    EXPECT_EQ(modules[0].imports[1].name, "GetTimeFormatW");
    EXPECT_TRUE(modules[0].imports[2].byOrdinal);
    EXPECT_EQ(modules[0].imports[2].ordinal, 7);
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(modules[0].imports[i].slotRva, s.imports.slots[0][i]) << i;
    EXPECT_EQ(modules[1].name, "other.dll");
    EXPECT_EQ(modules[1].imports.at(0).name, "Thing");
}


TEST(PeReader, TheAddressTableServesWhenTheLookupTableIsAbsent) {
    Sample s = BuildSample();
    pe::Headers headers;
    Bytes image = LaidOut(s.file, &headers);
    Put32(image, s.idata, 0);  // no OriginalFirstThunk: the names stand in the address table
    std::vector<pe::ImportedModule> modules;
    std::string error;
    ASSERT_TRUE(pe::ReadImports(SpanOf(image), headers, &modules, &error)) << error;
    ASSERT_EQ(modules.at(0).imports.size(), 3u);
    EXPECT_EQ(modules[0].imports[1].name, "GetTimeFormatW");
}


TEST(PeReader, TheImportListEndsAtADescriptorWithoutNameOrAddressTable) {
    Sample s = BuildSample();
    pe::Headers headers;
    Bytes image = LaidOut(s.file, &headers);
    for (size_t field : {12, 16}) {  // Name, FirstThunk of the second descriptor
        Bytes forged = image;
        Put32(forged, s.idata + 20 + field, 0);
        std::vector<pe::ImportedModule> modules;
        std::string error;
        ASSERT_TRUE(pe::ReadImports(SpanOf(forged), headers, &modules, &error)) << error;
        ASSERT_EQ(modules.size(), 1u) << "field " << field;
        EXPECT_EQ(modules[0].name, "COREDLL.dll");
    }
}


TEST(PeReader, RelocatesExactlyTheHighLowWords) {
    Sample s = BuildSample();
    pe::Headers headers;
    Bytes image = LaidOut(s.file, &headers);
    std::vector<uint32_t> words;
    std::string error;
    ASSERT_TRUE(pe::ReadRelocations(SpanOf(image), headers, &words, &error)) << error;
    EXPECT_EQ(words, s.relocated);  // the ABSOLUTE padding entry is skipped

    Bytes before = image;
    const uint32_t delta = 0xF0000000u;  // wraps: 0x10001020 + delta = 0x00001020
    pe::ApplyRelocations(image.data(), words, delta);
    EXPECT_EQ(Get32(image, s.text + 16), 0x10000000u + s.text + 32 + delta);
    EXPECT_EQ(Get32(image, s.text + 20), 0x10000000u + s.text + 40 + delta);
    EXPECT_EQ(Get32(image, s.text + 24), 0x10000000u + s.text + 48 + delta);
    for (size_t i = 0; i < image.size(); i++) {
        if (i >= s.text + 16 && i < s.text + 28) continue;
        ASSERT_EQ(image[i], before[i]) << "byte " << i << " changed";
    }
}


TEST(PeReader, FindsExportsByNameAndKnowsTheModuleName) {
    Sample s = BuildSample();
    pe::Headers headers;
    Bytes image = LaidOut(s.file, &headers);
    pe::Exports exports;
    std::string error;
    ASSERT_TRUE(pe::ReadExports(SpanOf(image), headers, &exports, &error)) << error;
    EXPECT_EQ(exports.moduleName, "TEST.dll");
    EXPECT_EQ(exports.ordinalBase, 5u);
    EXPECT_EQ(pe::FindExport(exports, "Alpha"), s.text);
    EXPECT_EQ(pe::FindExport(exports, "Beta"), s.text + 8);
    EXPECT_EQ(pe::FindExport(exports, "alpha"), 0u);  // names are exact
    EXPECT_EQ(pe::FindExport(exports, "Gamma"), 0u);
    struct {
        uint32_t ordinal, rva;
    } ordinals[] = {{4, 0}, {5, s.text}, {6, s.text + 8}, {7, 0}, {0, 0}, {0xFFFFFFFF, 0}};
    for (const auto& o : ordinals) EXPECT_EQ(pe::FindExportByOrdinal(exports, o.ordinal), o.rva) << o.ordinal;
}


TEST(PeReader, AnExportIntoItsOwnDirectoryIsAForwarderAndNotFound) {
    Sample s = BuildSample();
    pe::Headers headers;
    Bytes image = LaidOut(s.file, &headers);
    uint32_t functions = Get32(image, s.edata + 28);
    Put32(image, functions + 4, s.edata + 2);  // Beta -> text inside the export directory
    pe::Exports exports;
    std::string error;
    ASSERT_TRUE(pe::ReadExports(SpanOf(image), headers, &exports, &error)) << error;
    EXPECT_EQ(pe::FindExport(exports, "Beta"), 0u);
    EXPECT_EQ(pe::FindExport(exports, "Alpha"), s.text);
    EXPECT_EQ(pe::FindExportByOrdinal(exports, 6), 0u);  // Beta
    EXPECT_EQ(pe::FindExportByOrdinal(exports, 5), s.text);
}


TEST(PeReader, ListsEveryResourceWithItsLanguageAndData) {
    Sample s = BuildSample();
    pe::Headers headers;
    Bytes image = LaidOut(s.file, &headers);
    std::vector<pe::Resource> resources;
    std::string error;
    ASSERT_TRUE(pe::ReadResources(SpanOf(image), headers, &resources, &error)) << error;
    ASSERT_EQ(resources.size(), 3u);
    struct Expected {
        uint16_t type, name, language;
        std::string data;
    } expected[] = {{5, 101, 0x0407, "de"}, {5, 101, 0x0409, "en!"}, {6, 1, 0, "s"}};
    for (size_t i = 0; i < 3; i++) {
        const pe::Resource& r = resources[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(r.type.isOrdinal && r.name.isOrdinal);
        EXPECT_EQ(r.type.ordinal, expected[i].type);
        EXPECT_EQ(r.name.ordinal, expected[i].name);
        EXPECT_EQ(r.language, expected[i].language);
        ASSERT_EQ(r.size, expected[i].data.size());
        EXPECT_EQ(std::string(image.begin() + r.dataRva, image.begin() + r.dataRva + r.size), expected[i].data);
        EXPECT_GE(r.entryRva, s.rsrc);
        EXPECT_EQ(Get32(image, r.entryRva), r.dataRva);  // the handle is the data entry
    }
}


TEST(PeReader, ReadsStringResourceTypes) {
    Image image;
    uint32_t rva = image.NextRva();
    Bytes resources = LayOutResources(rva, {{0, 3, 0x0409, {'x'}, u"Picture"}});
    image.AddSection(".rsrc", RDATA, resources);
    image.SetDirectory(2, rva, uint32_t(resources.size()));
    pe::Headers headers;
    Bytes laid = LaidOut(image.Build(), &headers);
    std::vector<pe::Resource> found;
    std::string error;
    ASSERT_TRUE(pe::ReadResources(SpanOf(laid), headers, &found, &error)) << error;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].type.isOrdinal);
    EXPECT_EQ(found[0].type.text, u"Picture");
    EXPECT_EQ(found[0].name.ordinal, 3);
}


TEST(PeReader, AnImageWithoutDirectoriesHasNothingInThem) {
    Image image;
    image.AddSection(".text", TEXT, Bytes(16, 0));
    pe::Headers headers;
    Bytes laid = LaidOut(image.Build(), &headers);
    ASSERT_FALSE(laid.empty());
    std::vector<pe::ImportedModule> imports{{}};
    std::vector<uint32_t> words{1};
    pe::Exports exports;
    std::vector<pe::Resource> resources{{}};
    std::string error;
    EXPECT_TRUE(pe::ReadImports(SpanOf(laid), headers, &imports, &error));
    EXPECT_TRUE(pe::ReadRelocations(SpanOf(laid), headers, &words, &error));
    EXPECT_TRUE(pe::ReadExports(SpanOf(laid), headers, &exports, &error));
    EXPECT_TRUE(pe::ReadResources(SpanOf(laid), headers, &resources, &error));
    EXPECT_TRUE(imports.empty());
    EXPECT_TRUE(words.empty());
    EXPECT_TRUE(exports.functions.empty());
    EXPECT_TRUE(resources.empty());
}


// ---- Forged headers ---------------------------------------------------------

struct HeaderCase {
    const char* what;
    std::function<void(Bytes&)> forge;
    const char* refusal;  // a part of the message
};

TEST(PeReader, RefusesForgedHeaders) {
    const size_t text = SECTIONS_AT;  // the first section's header
    const HeaderCase cases[] = {
        {"an empty file", [](Bytes& f) { f.clear(); }, "too short"},
        {"63 bytes", [](Bytes& f) { f.resize(63); }, "too short"},
        {"no MZ", [](Bytes& f) { f[0] = 'X'; }, "MZ"},
        {"PE header past the end", [](Bytes& f) { Put32(f, 0x3c, uint32_t(f.size() - 8)); }, "PE header"},
        {"PE header offset that wraps", [](Bytes& f) { Put32(f, 0x3c, 0xFFFFFFF0u); }, "PE header"},
        {"no PE signature", [](Bytes& f) { f[PE_AT + 1] = 'X'; }, "PE signature"},
        {"a PE32+ image", [](Bytes& f) { Put16(f, OPTIONAL_AT, 0x20b); }, "64-bit"},
        {"an unknown magic", [](Bytes& f) { Put16(f, OPTIONAL_AT, 0x107); }, "magic"},
        {"a short optional header", [](Bytes& f) { Put16(f, COFF_AT + 16, 64); }, "header of 64 bytes"},
        {"an optional header past the end",
         [](Bytes& f) { Put16(f, COFF_AT + 16, 0xFFFF); f.resize(0x400); }, "optional header"},
        {"directories past the optional header",
         [](Bytes& f) { Put16(f, COFF_AT + 16, 96 + 8); }, "data directories"},
        {"not executable", [](Bytes& f) { Put16(f, COFF_AT + 18, 0x2100); }, "not an executable"},
        {"an empty image", [](Bytes& f) { Put32(f, OPTIONAL_AT + SIZE_OF_IMAGE, 0); }, "image size"},
        {"a huge image", [](Bytes& f) { Put32(f, OPTIONAL_AT + SIZE_OF_IMAGE, 0xFFFFF000u); }, "image size"},
        {"an image just over the limit",
         [](Bytes& f) { Put32(f, OPTIONAL_AT + SIZE_OF_IMAGE, pe::MAX_IMAGE_SIZE + 1); }, "image size"},
        {"an alignment of 3", [](Bytes& f) { Put32(f, OPTIONAL_AT + SECTION_ALIGNMENT, 3); }, "alignment"},
        {"headers larger than the image",
         [](Bytes& f) { Put32(f, OPTIONAL_AT + SIZE_OF_HEADERS, 0x01000000); }, "headers of"},
        {"headers larger than the file",
         [](Bytes& f) { Put32(f, OPTIONAL_AT + SIZE_OF_HEADERS, uint32_t(f.size() + 0x200)); }, "headers of"},
        {"an entry point past the image", [](Bytes& f) { Put32(f, OPTIONAL_AT + ENTRY_POINT, 0x00FFFFFF); },
         "entry point"},
        {"97 sections", [](Bytes& f) { Put16(f, COFF_AT + 2, 97); }, "97 sections"},
        {"a section table past the end", [](Bytes& f) { Put16(f, COFF_AT + 2, 90); f.resize(0x600); },
         "section table"},
        {"section data past the end", [=](Bytes& f) { Put32(f, text + 20, uint32_t(f.size() - 4)); },
         "outside the file"},
        {"section data offset that wraps", [=](Bytes& f) { Put32(f, text + 20, 0xFFFFFF00u); },
         "outside the file"},
        {"a section past the image", [=](Bytes& f) { Put32(f, text + 12, 0x00800000); }, "outside the image"},
        {"a section size that wraps", [=](Bytes& f) { Put32(f, text + 8, 0xFFFFF000u); }, "outside the image"},
        {"a section over the headers", [=](Bytes& f) { Put32(f, text + 12, 0); }, "overlaps"},
        {"overlapping sections",
         [=](Bytes& f) { Put32(f, text + SECTION_HEADER + 12, Get32(f, text + 12) + 4); }, "overlaps"},
        {"an import directory past the image",
         [](Bytes& f) { Put32(f, OPTIONAL_AT + DIRECTORIES + 8 * 1, 0x7FFFFFF0); }, "import directory"},
        {"a resource directory that wraps",
         [](Bytes& f) { Put32(f, OPTIONAL_AT + DIRECTORIES + 8 * 2 + 4, 0xFFFFFFF0u); }, "resource directory"},
        {"a relocation directory with no address",
         [](Bytes& f) { Put32(f, OPTIONAL_AT + DIRECTORIES + 8 * 5, 0); }, "relocation directory"},
    };
    for (const HeaderCase& c : cases) {
        Bytes file = BuildSample().file;
        c.forge(file);
        pe::Headers headers;
        std::string error;
        EXPECT_FALSE(pe::ReadHeaders(SpanOf(file), &headers, &error)) << c.what;
        EXPECT_NE(error.find(c.refusal), std::string::npos)
            << c.what << ": expected a message with \"" << c.refusal << "\", got \"" << error << "\"";
    }
}


TEST(PeReader, ReadsTheDirectoriesCountedEvenWhenMoreAreClaimed) {
    Bytes file = BuildSample().file;
    Put32(file, OPTIONAL_AT + DIRECTORY_COUNT, 0x7FFFFFFF);  // only 16 exist; the rest is ignored
    pe::Headers headers;
    std::string error;
    ASSERT_TRUE(pe::ReadHeaders(SpanOf(file), &headers, &error)) << error;
    EXPECT_NE(headers.directories[pe::DIRECTORY_IMPORT].rva, 0u);
}


// ---- Forged directories -----------------------------------------------------

struct DirectoryCase {
    const char* what;
    std::function<void(Bytes& image, const Sample&)> forge;
    const char* refusal;
};

// Runs every directory reader on the forged image; the first refusal's text.
std::string FirstRefusal(const Bytes& image, const pe::Headers& headers) {
    std::string error;
    std::vector<pe::ImportedModule> imports;
    std::vector<uint32_t> words;
    pe::Exports exports;
    std::vector<pe::Resource> resources;
    if (!pe::ReadImports(SpanOf(image), headers, &imports, &error)) return error;
    if (!pe::ReadRelocations(SpanOf(image), headers, &words, &error)) return error;
    if (!pe::ReadExports(SpanOf(image), headers, &exports, &error)) return error;
    if (!pe::ReadResources(SpanOf(image), headers, &resources, &error)) return error;
    return "";
}

TEST(PeReader, RefusesForgedDirectories) {
    const uint32_t FAR = 0x00F00000;  // past every sample image
    const DirectoryCase cases[] = {
        {"a module name past the image", [=](Bytes& m, const Sample& s) { Put32(m, s.idata + 12, FAR); },
         "imported module"},
        {"a module name without its end",
         [](Bytes& m, const Sample& s) {
             Put32(m, s.idata + 12, uint32_t(m.size() - 3));
             m[m.size() - 3] = m[m.size() - 2] = m[m.size() - 1] = 'x';
         },
         "imported module"},
        {"a lookup table past the image",
         [](Bytes& m, const Sample& s) { Put32(m, s.idata, uint32_t(m.size() - 2)); }, "runs past"},
        {"an address table past the image",
         [](Bytes& m, const Sample& s) { Put32(m, s.idata + 16, uint32_t(m.size() - 2)); }, "runs past"},
        {"an import name past the image",
         [=](Bytes& m, const Sample& s) { Put32(m, Get32(m, s.idata), FAR); }, "name of an import"},
        {"descriptors to the end of the image",
         [](Bytes& m, const Sample& s) {
             for (size_t at = s.idata; at < m.size(); at++) m[at] = 0x11;
         },
         "module"},
        {"a relocation block of 4 bytes", [](Bytes& m, const Sample& s) { Put32(m, s.reloc + 4, 4); },
         "relocation block"},
        {"a relocation block past the directory",
         [](Bytes& m, const Sample& s) { Put32(m, s.reloc + 4, 0x1000); }, "relocation block"},
        {"a relocation block of odd size", [](Bytes& m, const Sample& s) { Put32(m, s.reloc + 4, 11); },
         "relocation block of 11 bytes"},
        {"a 64-bit relocation", [](Bytes& m, const Sample& s) { Put16(m, s.reloc + 8, 0xA010); },
         "type 10"},
        {"a relocation past the image", [=](Bytes& m, const Sample& s) { Put32(m, s.reloc, FAR); },
         "outside the image"},
        {"a relocation on the image's last bytes",
         [](Bytes& m, const Sample& s) {
             Put32(m, s.reloc, uint32_t(m.size() - 0x1000));
             Put16(m, s.reloc + 8, 0x3FFE);  // a word at size - 2: half outside
         },
         "outside the image"},
        {"a huge export count",
         [](Bytes& m, const Sample& s) { Put32(m, s.edata + 20, 0x40000000); }, "export tables"},
        {"a huge name count", [](Bytes& m, const Sample& s) { Put32(m, s.edata + 24, 0x40000000); },
         "export tables"},
        {"an export past the image",
         [=](Bytes& m, const Sample& s) { Put32(m, Get32(m, s.edata + 28), FAR); }, "export 0"},
        {"a name of a function that is not there",
         [](Bytes& m, const Sample& s) { Put16(m, Get32(m, s.edata + 36), 2); }, "names function 2 of 2"},
        {"an export name past the image",
         [=](Bytes& m, const Sample& s) { Put32(m, Get32(m, s.edata + 32) + 4, FAR); }, "name of export 1"},
        {"an export module name past the image",
         [=](Bytes& m, const Sample& s) { Put32(m, s.edata + 12, FAR); }, "module name"},
        {"a resource table past the directory",
         [](Bytes& m, const Sample& s) { Put32(m, s.rsrc + 20, 0x80000000u | 0x7000); }, "resource table"},
        {"a resource entry count past the directory",
         [](Bytes& m, const Sample& s) { Put16(m, s.rsrc + 14, 0xFFFF); }, "runs past"},
        {"a type entry pointing at data",
         [](Bytes& m, const Sample& s) { Put32(m, s.rsrc + 20, Get32(m, s.rsrc + 20) & 0x7FFFFFFF); },
         "lacks its table"},
        {"a type table that holds itself",
         [](Bytes& m, const Sample& s) { Put32(m, s.rsrc + 20, 0x80000000u); }, "points at a table"},
        {"a resource name past the directory",
         [](Bytes& m, const Sample& s) { Put32(m, s.rsrc + 16, 0x80007000u); }, "resource name"},
        {"a resource name one unit too long",
         [](Bytes& m, const Sample& s) {
             Put32(m, s.rsrc + 16, 0x80000000u | (s.rsrcSize - 4));  // room for the length and one unit
             Put16(m, s.rsrc + s.rsrcSize - 4, 2);
         },
         "resource name runs past"},
        {"resource data past the image",
         [=](Bytes& m, const Sample& s) {
             // type 5 -> its name table -> its language table -> a data entry
             uint32_t names = Get32(m, s.rsrc + 20) & 0x7FFFFFFF;
             uint32_t languages = Get32(m, s.rsrc + names + 20) & 0x7FFFFFFF;
             uint32_t entry = Get32(m, s.rsrc + languages + 20);
             Put32(m, s.rsrc + entry, FAR);
         },
         "data of a resource"},
    };
    Sample sample = BuildSample();
    pe::Headers headers;
    Bytes good = LaidOut(sample.file, &headers);
    ASSERT_EQ(FirstRefusal(good, headers), "");
    for (const DirectoryCase& c : cases) {
        Bytes image = good;
        c.forge(image, sample);
        std::string error = FirstRefusal(image, headers);
        EXPECT_NE(error, "") << c.what << " was read";
        EXPECT_NE(error.find(c.refusal), std::string::npos)
            << c.what << ": expected a message with \"" << c.refusal << "\", got \"" << error << "\"";
    }
}


TEST(PeReader, RefusesAResourceTreeOfMoreLeavesThanItAllows) {
    // Three tables of 20 entries, each entry of one level pointing at the
    // next table: 8000 leaves from a few hundred bytes.
    Image image;
    uint32_t rva = image.NextRva();
    const uint16_t width = 20;
    Bytes tree;
    size_t tableSize = 16 + 8 * width;
    for (int level = 0; level < 3; level++) {
        size_t at = level * tableSize;
        Put16(tree, at + 14, width);
        for (uint16_t i = 0; i < width; i++) {
            Put32(tree, at + 16 + 8 * i, i + 1);
            uint32_t target = level < 2 ? (0x80000000u | uint32_t((level + 1) * tableSize))
                                        : uint32_t(3 * tableSize);
            Put32(tree, at + 16 + 8 * i + 4, target);
        }
    }
    Put32(tree, 3 * tableSize, rva);  // one data entry for every leaf
    Put32(tree, 3 * tableSize + 4, 4);
    Put32(tree, 3 * tableSize + 12, 0);
    image.AddSection(".rsrc", RDATA, tree);
    image.SetDirectory(2, rva, uint32_t(tree.size()));
    pe::Headers headers;
    Bytes laid = LaidOut(image.Build(), &headers);
    std::vector<pe::Resource> resources;
    std::string error;
    EXPECT_FALSE(pe::ReadResources(SpanOf(laid), headers, &resources, &error));
    EXPECT_NE(error.find("too many"), std::string::npos) << error;
    EXPECT_LE(resources.size(), pe::MAX_RESOURCES);
}


// ---- What the device's loader takes ----------------------------------------

// The files the edits apply to: the sample, and the device build's module
// file when it has been built.
std::vector<std::pair<std::string, Bytes>> DeviceFiles() {
    std::vector<std::pair<std::string, Bytes>> files = {{"sample", BuildSample().file}};
    std::ifstream in(SFX_WINCE_MODULE, std::ios::binary);
    if (in) files.emplace_back("device module", Bytes(std::istreambuf_iterator<char>(in), {}));
    return files;
}


TEST(DeviceImage, RefusesWhatTheDevicesLoaderRefuses) {
    for (const auto& original : DeviceFiles()) {
        SCOPED_TRACE(original.first);
        pe::Headers headers;
        std::string error;
        ASSERT_TRUE(pe::ReadHeaders(SpanOf(original.second), &headers, &error)) << error;
        EXPECT_TRUE(pe::IsDeviceImage(headers, &error)) << error;
        for (const device_refusals::Edit& edit : device_refusals::Refused()) {
            Bytes file = original.second;
            edit.apply(file);
            ASSERT_TRUE(pe::ReadHeaders(SpanOf(file), &headers, &error)) << edit.what << ": " << error;
            error.clear();
            EXPECT_FALSE(pe::IsDeviceImage(headers, &error)) << edit.what;
            EXPECT_NE(error.find(edit.reason), std::string::npos)
                << edit.what << ": expected \"" << edit.reason << "\" in \"" << error << "\"";
        }
        for (const device_refusals::Edit& edit : device_refusals::Taken()) {
            Bytes file = original.second;
            edit.apply(file);
            ASSERT_TRUE(pe::ReadHeaders(SpanOf(file), &headers, &error)) << edit.what << ": " << error;
            EXPECT_TRUE(pe::IsDeviceImage(headers, &error)) << edit.what << ": " << error;
        }
    }
}


TEST(DeviceImage, KnowsTheNamesTheDevicesCoredllExports) {
    namespace module = coredll::module;
    struct Name {
        const char* name;
        bool exported;
    } names[] = {
        {"AFS_CloseAllFileHandles", true},  // the first of the list
        {"GetTimeFormatW", true},
        {"memcpy", true},
        {"_itoa", true},
        {"wcslen", true},
        {"LockResource", false},  // the layer has it; the device does not export it
        {"GetTimeFormatA", false},
        {"gettimeformatw", false},  // names are compared with case
        {"GetTimeFormat", false},   // a prefix of an export
        {"GetTimeFormatWX", false},
        {"", false},
        {"\x7f", false},  // after every name
    };
    for (const Name& n : names) EXPECT_EQ(module::CoredllExports(n.name), n.exported) << n.name;
}


// ---- The module files of the PE builds ------------------------------------

struct BuiltModule {
    const char* path;
    uint16_t machine;
};

TEST(PeReader, ReadsTheModuleFilesThePeBuildsMade) {
    const BuiltModule modules[] = {{SFX_WIN32_MODULE, pe::MACHINE_I386}, {SFX_WINCE_MODULE, pe::MACHINE_ARM}};
    int read = 0;
    for (const BuiltModule& module : modules) {
        std::ifstream in(module.path, std::ios::binary);
        if (!in) continue;
        SCOPED_TRACE(module.path);
        read++;
        Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        pe::Headers headers;
        std::string error;
        Bytes image = LaidOut(file, &headers, &error);
        ASSERT_FALSE(image.empty()) << error;
        EXPECT_EQ(headers.machine, module.machine);
        EXPECT_TRUE(headers.characteristics & pe::FILE_DLL);
        ASSERT_EQ(FirstRefusal(image, headers), "");

        pe::Exports exports;
        ASSERT_TRUE(pe::ReadExports(SpanOf(image), headers, &exports, &error)) << error;
        EXPECT_NE(pe::FindExport(exports, "OnExtensionLoad"), 0u);
        EXPECT_NE(pe::FindExport(exports, "g_ExtLinkage"), 0u);
        std::vector<pe::ImportedModule> imports;
        ASSERT_TRUE(pe::ReadImports(SpanOf(image), headers, &imports, &error)) << error;
        EXPECT_FALSE(imports.empty());
        std::vector<pe::Resource> resources;
        ASSERT_TRUE(pe::ReadResources(SpanOf(image), headers, &resources, &error)) << error;
        bool dialog = false;
        for (const pe::Resource& r : resources)
            dialog |= r.type.isOrdinal && r.type.ordinal == 5 && r.name.isOrdinal && r.name.ordinal == 101 &&
                      r.language == 0x0409 && r.size == 274;
        EXPECT_TRUE(dialog) << "no 274-byte dialog 101 in en-US";
    }
    if (!read) GTEST_SKIP() << "neither " << SFX_WIN32_MODULE << " nor " << SFX_WINCE_MODULE << " is built";
}

}  // namespace
