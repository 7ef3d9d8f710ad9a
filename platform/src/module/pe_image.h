// pe_image.h: a reader of 32-bit PE images (the DLL format of the device),
// as pure functions over byte spans. Every offset, RVA and count is checked
// against the bounds of the span it lies in before it is used; a malformed
// image is refused with a message, never read past its end. Nothing here
// maps, runs or allocates executable memory: the loader does that with what
// the reader gives it.
//
// The steps, in the order the loader takes them:
//   ReadHeaders   the file's headers and section table;
//   LayOut        the file copied into a zeroed image of SizeOfImage bytes,
//                 each section at its RVA;
//   ReadImports, ReadRelocations, ReadExports, ReadResources
//                 the directories, read from that image (an RVA is then an
//                 offset into it).
#ifndef COREDLL_MODULE_PE_IMAGE_H
#define COREDLL_MODULE_PE_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace coredll::module::pe {

constexpr uint16_t MACHINE_I386 = 0x014c;
constexpr uint16_t MACHINE_ARM = 0x01c0;
constexpr uint16_t MACHINE_THUMB = 0x01c2;

constexpr uint16_t FILE_EXECUTABLE_IMAGE = 0x0002;
constexpr uint16_t FILE_RELOCS_STRIPPED = 0x0001;
constexpr uint16_t FILE_DLL = 0x2000;

constexpr uint16_t SUBSYSTEM_WINDOWS_CE_GUI = 9;

constexpr uint32_t SCN_MEM_EXECUTE = 0x20000000;
constexpr uint32_t SCN_MEM_READ = 0x40000000;
constexpr uint32_t SCN_MEM_WRITE = 0x80000000;

constexpr int DIRECTORY_EXPORT = 0;
constexpr int DIRECTORY_IMPORT = 1;
constexpr int DIRECTORY_RESOURCE = 2;
constexpr int DIRECTORY_BASERELOC = 5;
constexpr int DIRECTORY_TLS = 9;
constexpr int DIRECTORY_SLOTS = 16;

// Limits beyond which an image is refused rather than read: far above what a
// device DLL needs, low enough that a forged size cannot exhaust memory.
constexpr uint32_t MAX_IMAGE_SIZE = 64u << 20;
constexpr uint16_t MAX_SECTIONS = 96;
constexpr size_t MAX_RESOURCES = 4096;

// A read-only byte range: a file, or a laid-out image.
struct Span {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

struct Directory {
    uint32_t rva = 0;   // 0: absent
    uint32_t size = 0;  // bytes
};

struct Section {
    char name[9] = {};             // up to 8 characters, NUL-terminated
    uint32_t virtualAddress = 0;   // RVA of its first byte
    uint32_t virtualSize = 0;      // bytes in the image (the raw size when 0)
    uint32_t rawOffset = 0;        // file offset of its data
    uint32_t rawSize = 0;          // bytes of data in the file
    uint32_t characteristics = 0;  // SCN_* flags
    uint32_t copySize = 0;         // bytes LayOut copies from the file
    uint32_t imageSize = 0;        // bytes it spans in the image
};

struct Headers {
    uint16_t machine = 0;          // MACHINE_*
    uint16_t characteristics = 0;  // FILE_*
    uint16_t subsystem = 0;        // SUBSYSTEM_*
    uint16_t subsystemMajor = 0;   // the subsystem version it asks for
    uint16_t subsystemMinor = 0;
    uint32_t imageBase = 0;        // preferred load address
    uint32_t sizeOfImage = 0;      // bytes, at most MAX_IMAGE_SIZE
    uint32_t sizeOfHeaders = 0;    // bytes of the file mapped before the sections
    uint32_t entryPoint = 0;       // RVA of DllMain, 0 for none
    uint32_t sectionAlignment = 0;
    Directory directories[DIRECTORY_SLOTS];  // absent beyond the file's count
    std::vector<Section> sections;           // ascending, not overlapping
};

struct Import {
    bool byOrdinal = false;
    uint16_t ordinal = 0;  // when byOrdinal
    std::string name;      // otherwise
    uint32_t slotRva = 0;  // the address-table word the loader fills
};

struct ImportedModule {
    std::string name;  // as the image spells it, "COREDLL.dll"
    std::vector<Import> imports;
};

struct Exports {
    std::string moduleName;         // the directory's own name for the module
    uint32_t ordinalBase = 0;       // ordinal of functions[0]
    std::vector<uint32_t> functions;  // RVAs by ordinal - base; 0 for a gap
    std::vector<std::pair<std::string, uint32_t>> names;  // name, index into functions
    Directory range;                // an RVA inside it is a forwarder
};

// A resource type or name: an ordinal, or UTF-16 text.
struct ResourceName {
    bool isOrdinal = true;
    uint16_t ordinal = 0;
    std::u16string text;
};

struct Resource {
    ResourceName type;
    ResourceName name;
    uint16_t language = 0;
    uint32_t entryRva = 0;  // the data entry's own RVA: what the loader hands out as the HRSRC
    uint32_t dataRva = 0;   // the data, inside the image
    uint32_t size = 0;      // bytes of data
};

// Reads the DOS and PE headers and the section table of a PE32 file, and
// checks that every section's data lies in the file and every section and
// used directory lies in the image. False with a message otherwise; the
// machine is not judged here.
bool ReadHeaders(Span file, Headers* out, std::string* error);

// Whether the device's loader (Windows CE 3.0's) takes an image of these
// headers: an ARM image for the Windows CE GUI subsystem, version 3.0 or
// below, without thread-local storage, and not fixed (relocations
// stripped): a DLL loaded from RAM never gets its preferred base there.
// An image without a relocation directory and not marked fixed has nothing
// to move. False with the reason otherwise.
bool IsDeviceImage(const Headers& headers, std::string* error);

// Copies the headers and each section's data into image, which holds
// headers.sizeOfImage zeroed bytes. headers must come from ReadHeaders on
// the same file.
void LayOut(Span file, const Headers& headers, uint8_t* image);

// The import directory of a laid-out image: each module and what it takes
// from it. An image without one has no imports.
bool ReadImports(Span image, const Headers& headers, std::vector<ImportedModule>* out,
                 std::string* error);

// The RVAs of the 32-bit words that base relocation adjusts (HIGHLOW
// entries; ABSOLUTE entries pad a block). Any other kind is refused.
bool ReadRelocations(Span image, const Headers& headers, std::vector<uint32_t>* out,
                     std::string* error);

// Adds delta to each 32-bit word at the RVAs ReadRelocations gave.
void ApplyRelocations(uint8_t* image, const std::vector<uint32_t>& words, uint32_t delta);

// The export directory; an image without one exports nothing.
bool ReadExports(Span image, const Headers& headers, Exports* out, std::string* error);

// The function RVA exported under name, or 0: none has it, or it is
// forwarded to another DLL (its RVA lies in the export directory), which a
// loader of this system does not follow.
uint32_t FindExport(const Exports& exports, const char* name);

// The same for an export by its ordinal.
uint32_t FindExportByOrdinal(const Exports& exports, uint32_t ordinal);

// Every resource of the resource directory (type, name, language), in
// directory order; an image without one has none. More than MAX_RESOURCES
// leaves are refused.
bool ReadResources(Span image, const Headers& headers, std::vector<Resource>* out,
                   std::string* error);

}  // namespace coredll::module::pe

#endif
