// pe_image.cpp: the PE32 reader. Offsets and sizes are compared in 64-bit
// arithmetic, or as "offset <= size && length <= size - offset", so that no
// forged field can wrap a bound.
#include "module/pe_image.h"

#include <cstring>

namespace coredll::module::pe {
namespace {

constexpr size_t DOS_HEADER_SIZE = 64;
constexpr size_t LFANEW_AT = 0x3c;
constexpr size_t COFF_HEADER_SIZE = 20;
constexpr size_t OPTIONAL_FIXED_SIZE = 96;  // PE32 fields up to NumberOfRvaAndSizes
constexpr size_t SECTION_HEADER_SIZE = 40;
constexpr size_t IMPORT_DESCRIPTOR_SIZE = 20;
constexpr size_t EXPORT_DIRECTORY_SIZE = 40;
constexpr size_t RESOURCE_DIRECTORY_SIZE = 16;
constexpr size_t RESOURCE_ENTRY_SIZE = 8;
constexpr size_t RESOURCE_DATA_ENTRY_SIZE = 16;
constexpr uint16_t PE32_MAGIC = 0x10b;
constexpr uint16_t PE32_PLUS_MAGIC = 0x20b;
constexpr uint32_t ORDINAL_FLAG = 0x80000000;
constexpr uint32_t RESOURCE_HIGH_BIT = 0x80000000;
constexpr int RELOCATION_ABSOLUTE = 0;
constexpr int RELOCATION_HIGHLOW = 3;
constexpr size_t MAX_RESOURCE_NODES = 4 * MAX_RESOURCES;


bool Fits(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}


uint16_t U16(const uint8_t* at) {
    uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}


uint32_t U32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}


std::string HexText(uint32_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "0x";
    bool started = false;
    for (int shift = 28; shift >= 0; shift -= 4) {
        unsigned digit = (value >> shift) & 0xF;
        if (digit || started || shift == 0) {
            text += digits[digit];
            started = true;
        }
    }
    return text;
}


// Four hex digits, as machine numbers are written: "0x01c0".
std::string HexText4(uint16_t value) {
    std::string text = HexText(value);
    return "0x" + std::string(6 - text.size(), '0') + text.substr(2);
}


bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}


// The NUL-terminated string at rva of the image; false when it does not end
// inside the image.
bool ReadString(Span image, uint32_t rva, std::string* out) {
    if (rva >= image.size) return false;
    const void* end = std::memchr(image.data + rva, 0, image.size - rva);
    if (!end) return false;
    out->assign(reinterpret_cast<const char*>(image.data + rva),
                static_cast<const uint8_t*>(end) - (image.data + rva));
    return true;
}


const char* DirectoryName(int index) {
    switch (index) {
    case DIRECTORY_EXPORT: return "export";
    case DIRECTORY_IMPORT: return "import";
    case DIRECTORY_RESOURCE: return "resource";
    case DIRECTORY_BASERELOC: return "relocation";
    default: return "data";
    }
}

}  // namespace


bool ReadHeaders(Span file, Headers* out, std::string* error) {
    *out = Headers();
    if (file.size < DOS_HEADER_SIZE) return Fail(error, "too short for a DOS header");
    if (U16(file.data) != 0x5A4D) return Fail(error, "no MZ signature");
    uint32_t peAt = U32(file.data + LFANEW_AT);
    if (!Fits(peAt, 4 + COFF_HEADER_SIZE, file.size))
        return Fail(error, "the PE header at " + HexText(peAt) + " lies outside the file");
    if (U32(file.data + peAt) != 0x00004550) return Fail(error, "no PE signature");

    const uint8_t* coff = file.data + peAt + 4;
    out->machine = U16(coff);
    uint16_t sectionCount = U16(coff + 2);
    uint16_t optionalSize = U16(coff + 16);
    out->characteristics = U16(coff + 18);

    uint64_t optionalAt = uint64_t(peAt) + 4 + COFF_HEADER_SIZE;
    if (optionalSize < 2 || !Fits(optionalAt, optionalSize, file.size))
        return Fail(error, "the optional header lies outside the file");
    const uint8_t* optional = file.data + optionalAt;
    uint16_t magic = U16(optional);
    if (magic == PE32_PLUS_MAGIC) return Fail(error, "a 64-bit (PE32+) image");
    if (magic != PE32_MAGIC) return Fail(error, "unknown optional header magic " + HexText(magic));
    if (optionalSize < OPTIONAL_FIXED_SIZE)
        return Fail(error, "an optional header of " + std::to_string(optionalSize) + " bytes");

    out->entryPoint = U32(optional + 16);
    out->imageBase = U32(optional + 28);
    out->sectionAlignment = U32(optional + 32);
    out->sizeOfImage = U32(optional + 56);
    out->sizeOfHeaders = U32(optional + 60);
    out->subsystemMajor = U16(optional + 48);
    out->subsystemMinor = U16(optional + 50);
    out->subsystem = U16(optional + 68);
    uint32_t directoryCount = U32(optional + 92);
    if (directoryCount > DIRECTORY_SLOTS) directoryCount = DIRECTORY_SLOTS;
    if (OPTIONAL_FIXED_SIZE + 8 * directoryCount > optionalSize)
        return Fail(error, "the data directories run past the optional header");
    for (uint32_t i = 0; i < directoryCount; i++) {
        out->directories[i].rva = U32(optional + OPTIONAL_FIXED_SIZE + 8 * i);
        out->directories[i].size = U32(optional + OPTIONAL_FIXED_SIZE + 8 * i + 4);
    }

    if (!(out->characteristics & FILE_EXECUTABLE_IMAGE)) return Fail(error, "not an executable image");
    if (out->sizeOfImage == 0 || out->sizeOfImage > MAX_IMAGE_SIZE)
        return Fail(error, "an image size of " + std::to_string(out->sizeOfImage) + " bytes");
    if (out->sectionAlignment == 0 || (out->sectionAlignment & (out->sectionAlignment - 1)))
        return Fail(error, "a section alignment of " + HexText(out->sectionAlignment));
    if (out->sizeOfHeaders > out->sizeOfImage || out->sizeOfHeaders > file.size)
        return Fail(error, "headers of " + std::to_string(out->sizeOfHeaders) +
                               " bytes, larger than the file or the image");
    if (out->entryPoint >= out->sizeOfImage)
        return Fail(error, "the entry point " + HexText(out->entryPoint) + " lies outside the image");

    if (sectionCount > MAX_SECTIONS)
        return Fail(error, std::to_string(sectionCount) + " sections");
    uint64_t tableAt = optionalAt + optionalSize;
    if (!Fits(tableAt, uint64_t(sectionCount) * SECTION_HEADER_SIZE, file.size))
        return Fail(error, "the section table lies outside the file");
    uint64_t previousEnd = out->sizeOfHeaders;
    for (uint16_t i = 0; i < sectionCount; i++) {
        const uint8_t* header = file.data + tableAt + i * SECTION_HEADER_SIZE;
        Section section;
        std::memcpy(section.name, header, 8);
        section.virtualSize = U32(header + 8);
        section.virtualAddress = U32(header + 12);
        section.rawSize = U32(header + 16);
        section.rawOffset = U32(header + 20);
        section.characteristics = U32(header + 36);
        section.imageSize = section.virtualSize ? section.virtualSize : section.rawSize;
        section.copySize = section.rawSize < section.imageSize ? section.rawSize : section.imageSize;
        std::string which = std::string("section ") + section.name;
        if (section.copySize && !Fits(section.rawOffset, section.copySize, file.size))
            return Fail(error, which + "'s data lies outside the file");
        if (!Fits(section.virtualAddress, section.imageSize, out->sizeOfImage))
            return Fail(error, which + " lies outside the image");
        if (section.virtualAddress < previousEnd)
            return Fail(error, which + " overlaps the headers or the section before it");
        previousEnd = uint64_t(section.virtualAddress) + section.imageSize;
        out->sections.push_back(section);
    }

    for (int index : {DIRECTORY_EXPORT, DIRECTORY_IMPORT, DIRECTORY_RESOURCE, DIRECTORY_BASERELOC}) {
        const Directory& directory = out->directories[index];
        if (directory.rva == 0 && directory.size == 0) continue;
        if (directory.rva == 0 || !Fits(directory.rva, directory.size, out->sizeOfImage))
            return Fail(error, std::string("the ") + DirectoryName(index) +
                                   " directory lies outside the image");
    }
    return true;
}


bool IsDeviceImage(const Headers& headers, std::string* error) {
    if (headers.machine != MACHINE_ARM)
        return Fail(error, "an image for machine " + HexText4(headers.machine) + ", not for ARM (0x01c0)");
    if (headers.subsystem != SUBSYSTEM_WINDOWS_CE_GUI)
        return Fail(error, "subsystem " + std::to_string(headers.subsystem) +
                               ", not Windows CE GUI (9)");
    if (headers.subsystemMajor > 3 || (headers.subsystemMajor == 3 && headers.subsystemMinor > 0))
        return Fail(error, "subsystem version " + std::to_string(headers.subsystemMajor) + "." +
                               std::to_string(headers.subsystemMinor) +
                               ", above the device's Windows CE 3.0");
    const Directory& tls = headers.directories[DIRECTORY_TLS];
    if (tls.rva || tls.size)
        return Fail(error, "a thread-local storage (TLS) directory, which the device's loader "
                           "does not support");
    if (headers.characteristics & FILE_RELOCS_STRIPPED)
        return Fail(error, "a fixed image (its relocations stripped), and the device never loads a DLL "
                           "at its preferred base");
    // A DLL is copied into the process's slot, never at a base chosen at
    // link time (0x10000000 lies outside every slot): without fixups it
    // could not run, whatever its header claims.
    const Directory& relocations = headers.directories[DIRECTORY_BASERELOC];
    if (relocations.rva == 0 || relocations.size == 0)
        return Fail(error, "no relocation directory, and the device never loads a DLL at its "
                           "preferred base");
    return true;
}


void LayOut(Span file, const Headers& headers, uint8_t* image) {
    std::memcpy(image, file.data, headers.sizeOfHeaders);
    for (const Section& section : headers.sections) {
        if (section.copySize)
            std::memcpy(image + section.virtualAddress, file.data + section.rawOffset, section.copySize);
    }
}


bool ReadImports(Span image, const Headers& headers, std::vector<ImportedModule>* out,
                 std::string* error) {
    out->clear();
    const Directory& directory = headers.directories[DIRECTORY_IMPORT];
    if (directory.rva == 0) return true;
    for (uint64_t at = directory.rva;; at += IMPORT_DESCRIPTOR_SIZE) {
        if (!Fits(at, IMPORT_DESCRIPTOR_SIZE, image.size))
            return Fail(error, "the import directory runs past the image");
        const uint8_t* descriptor = image.data + at;
        uint32_t lookupTable = U32(descriptor);
        uint32_t nameRva = U32(descriptor + 12);
        uint32_t addressTable = U32(descriptor + 16);
        // The list ends at the first descriptor without a name or an
        // address table, as the system's own loader reads it.
        if (nameRva == 0 || addressTable == 0) break;

        ImportedModule module;
        if (!ReadString(image, nameRva, &module.name))
            return Fail(error, "the name of an imported module lies outside the image");
        uint32_t lookup = lookupTable ? lookupTable : addressTable;
        for (uint64_t i = 0;; i++) {
            uint64_t entryAt = lookup + 4 * i;
            uint64_t slotAt = addressTable + 4 * i;
            if (!Fits(entryAt, 4, image.size) || !Fits(slotAt, 4, image.size))
                return Fail(error, "the import table of " + module.name + " runs past the image");
            uint32_t entry = U32(image.data + entryAt);
            if (entry == 0) break;
            Import import;
            import.slotRva = static_cast<uint32_t>(slotAt);
            if (entry & ORDINAL_FLAG) {
                import.byOrdinal = true;
                import.ordinal = static_cast<uint16_t>(entry & 0xFFFF);
            } else if (!Fits(entry, 2, image.size) || !ReadString(image, entry + 2, &import.name)) {
                return Fail(error, "the name of an import from " + module.name +
                                       " lies outside the image");
            }
            module.imports.push_back(std::move(import));
        }
        out->push_back(std::move(module));
    }
    return true;
}


bool ReadRelocations(Span image, const Headers& headers, std::vector<uint32_t>* out,
                     std::string* error) {
    out->clear();
    const Directory& directory = headers.directories[DIRECTORY_BASERELOC];
    if (directory.rva == 0) return true;
    uint64_t at = directory.rva;
    uint64_t end = uint64_t(directory.rva) + directory.size;
    if (end > image.size) return Fail(error, "the relocation directory runs past the image");
    while (at < end) {
        if (end - at < 8) return Fail(error, "a relocation block header runs past the directory");
        uint32_t page = U32(image.data + at);
        uint32_t blockSize = U32(image.data + at + 4);
        if (blockSize < 8 || blockSize > end - at || blockSize % 2)
            return Fail(error, "a relocation block of " + std::to_string(blockSize) + " bytes at " +
                                   HexText(static_cast<uint32_t>(at)));
        for (uint32_t offset = 8; offset < blockSize; offset += 2) {
            uint16_t entry = U16(image.data + at + offset);
            int type = entry >> 12;
            uint64_t target = uint64_t(page) + (entry & 0x0FFF);
            if (type == RELOCATION_ABSOLUTE) continue;
            if (type != RELOCATION_HIGHLOW)
                return Fail(error, "relocation type " + std::to_string(type) + " at " +
                                       HexText(static_cast<uint32_t>(target)) + " is not supported");
            if (!Fits(target, 4, headers.sizeOfImage))
                return Fail(error, "a relocation at " + HexText(static_cast<uint32_t>(target)) +
                                       " lies outside the image");
            out->push_back(static_cast<uint32_t>(target));
        }
        at += blockSize;
    }
    return true;
}


void ApplyRelocations(uint8_t* image, const std::vector<uint32_t>& words, uint32_t delta) {
    for (uint32_t rva : words) {
        uint32_t value = U32(image + rva) + delta;
        std::memcpy(image + rva, &value, sizeof value);
    }
}


bool ReadExports(Span image, const Headers& headers, Exports* out, std::string* error) {
    *out = Exports();
    const Directory& directory = headers.directories[DIRECTORY_EXPORT];
    if (directory.rva == 0) return true;
    out->range = directory;
    if (!Fits(directory.rva, EXPORT_DIRECTORY_SIZE, image.size))
        return Fail(error, "the export directory runs past the image");
    const uint8_t* header = image.data + directory.rva;
    uint32_t nameRva = U32(header + 12);
    out->ordinalBase = U32(header + 16);
    uint32_t functionCount = U32(header + 20);
    uint32_t nameCount = U32(header + 24);
    uint32_t functionsAt = U32(header + 28);
    uint32_t namesAt = U32(header + 32);
    uint32_t ordinalsAt = U32(header + 36);
    if (nameRva && !ReadString(image, nameRva, &out->moduleName))
        return Fail(error, "the export directory's module name lies outside the image");
    if (!Fits(functionsAt, uint64_t(functionCount) * 4, image.size) ||
        !Fits(namesAt, uint64_t(nameCount) * 4, image.size) ||
        !Fits(ordinalsAt, uint64_t(nameCount) * 2, image.size))
        return Fail(error, "the export tables run past the image");

    out->functions.reserve(functionCount);
    for (uint32_t i = 0; i < functionCount; i++) {
        uint32_t rva = U32(image.data + functionsAt + 4 * uint64_t(i));
        if (rva >= headers.sizeOfImage)
            return Fail(error, "export " + std::to_string(i) + " lies outside the image");
        out->functions.push_back(rva);
    }
    out->names.reserve(nameCount);
    for (uint32_t i = 0; i < nameCount; i++) {
        std::string name;
        if (!ReadString(image, U32(image.data + namesAt + 4 * uint64_t(i)), &name))
            return Fail(error, "the name of export " + std::to_string(i) + " lies outside the image");
        uint16_t index = U16(image.data + ordinalsAt + 2 * uint64_t(i));
        if (index >= functionCount)
            return Fail(error, "export " + name + " names function " + std::to_string(index) +
                                   " of " + std::to_string(functionCount));
        out->names.emplace_back(std::move(name), index);
    }
    return true;
}


namespace {

uint32_t UnlessForwarder(const Exports& exports, uint32_t rva) {
    bool forwarder = rva >= exports.range.rva && rva - exports.range.rva < exports.range.size;
    return forwarder ? 0 : rva;
}

}  // namespace


uint32_t FindExport(const Exports& exports, const char* name) {
    for (const auto& entry : exports.names) {
        if (entry.first == name) return UnlessForwarder(exports, exports.functions[entry.second]);
    }
    return 0;
}


uint32_t FindExportByOrdinal(const Exports& exports, uint32_t ordinal) {
    uint32_t index = ordinal - exports.ordinalBase;
    if (ordinal < exports.ordinalBase || index >= exports.functions.size()) return 0;
    return UnlessForwarder(exports, exports.functions[index]);
}


namespace {

struct ResourceWalk {
    Span image;
    uint32_t base = 0;  // the directory's RVA
    uint32_t size = 0;  // its bytes
    size_t nodes = 0;   // entries visited, against MAX_RESOURCE_NODES
    std::vector<Resource>* out = nullptr;
    std::string* error = nullptr;
};


bool ReadResourceName(const ResourceWalk& walk, uint32_t field, ResourceName* name) {
    if (!(field & RESOURCE_HIGH_BIT)) {
        name->isOrdinal = true;
        name->ordinal = static_cast<uint16_t>(field & 0xFFFF);
        return true;
    }
    uint32_t at = field & ~RESOURCE_HIGH_BIT;
    if (!Fits(at, 2, walk.size)) return Fail(walk.error, "a resource name lies outside the directory");
    const uint8_t* text = walk.image.data + walk.base + at;
    uint16_t length = U16(text);
    if (!Fits(uint64_t(at) + 2, uint64_t(length) * 2, walk.size))
        return Fail(walk.error, "a resource name runs past the directory");
    name->isOrdinal = false;
    name->text.resize(length);
    for (uint16_t i = 0; i < length; i++) name->text[i] = static_cast<char16_t>(U16(text + 2 + 2 * i));
    return true;
}


// One directory table at offset of the resource directory; level 0 holds
// types, 1 names, 2 languages, whose entries point at data entries.
bool ReadResourceTable(ResourceWalk& walk, uint32_t offset, int level, Resource path) {
    if (!Fits(offset, RESOURCE_DIRECTORY_SIZE, walk.size))
        return Fail(walk.error, "a resource table lies outside the directory");
    const uint8_t* table = walk.image.data + walk.base + offset;
    uint32_t count = uint32_t(U16(table + 12)) + U16(table + 14);
    if (!Fits(uint64_t(offset) + RESOURCE_DIRECTORY_SIZE, uint64_t(count) * RESOURCE_ENTRY_SIZE,
              walk.size))
        return Fail(walk.error, "a resource table runs past the directory");
    for (uint32_t i = 0; i < count; i++) {
        if (++walk.nodes > MAX_RESOURCE_NODES) return Fail(walk.error, "too many resource entries");
        const uint8_t* entry = table + RESOURCE_DIRECTORY_SIZE + RESOURCE_ENTRY_SIZE * i;
        uint32_t nameField = U32(entry);
        uint32_t target = U32(entry + 4);
        bool isTable = target & RESOURCE_HIGH_BIT;
        target &= ~RESOURCE_HIGH_BIT;
        if (level < 2) {
            ResourceName name;
            if (!ReadResourceName(walk, nameField, &name)) return false;
            (level == 0 ? path.type : path.name) = name;
            if (!isTable) return Fail(walk.error, "a resource entry lacks its table of languages");
            if (!ReadResourceTable(walk, target, level + 1, path)) return false;
            continue;
        }
        if (isTable) return Fail(walk.error, "a resource language entry points at a table");
        if (!Fits(target, RESOURCE_DATA_ENTRY_SIZE, walk.size))
            return Fail(walk.error, "a resource data entry lies outside the directory");
        const uint8_t* data = walk.image.data + walk.base + target;
        Resource resource = path;
        resource.language = static_cast<uint16_t>(nameField & 0xFFFF);
        resource.entryRva = walk.base + target;
        resource.dataRva = U32(data);
        resource.size = U32(data + 4);
        if (!Fits(resource.dataRva, resource.size, walk.image.size))
            return Fail(walk.error, "the data of a resource lies outside the image");
        if (walk.out->size() >= MAX_RESOURCES) return Fail(walk.error, "too many resources");
        walk.out->push_back(std::move(resource));
    }
    return true;
}

}  // namespace


bool ReadResources(Span image, const Headers& headers, std::vector<Resource>* out,
                   std::string* error) {
    out->clear();
    const Directory& directory = headers.directories[DIRECTORY_RESOURCE];
    if (directory.rva == 0) return true;
    if (!Fits(directory.rva, directory.size, image.size))
        return Fail(error, "the resource directory runs past the image");
    ResourceWalk walk;
    walk.image = image;
    walk.base = directory.rva;
    walk.size = directory.size;
    walk.out = out;
    walk.error = error;
    return ReadResourceTable(walk, 0, 0, Resource());
}

}  // namespace coredll::module::pe
