// pe_builder.h: builds small PE32 DLL files in memory, for tests of the
// layer's PE reader and loader: sections laid out one after another at page
// RVAs, and helpers that lay out an import, export, relocation or resource
// directory at a given RVA. Field offsets are named so that a test can
// break one field of a good file and see it refused.
#ifndef TESTS_SUPPORT_PE_BUILDER_H
#define TESTS_SUPPORT_PE_BUILDER_H

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pe_builder {

// Offsets in the files Build makes.
constexpr size_t PE_AT = 0x40;                    // "PE\0\0"
constexpr size_t COFF_AT = PE_AT + 4;             // machine, sections, ...
constexpr size_t OPTIONAL_AT = COFF_AT + 20;      // PE32 optional header
constexpr size_t OPTIONAL_SIZE = 96 + 16 * 8;
constexpr size_t SECTIONS_AT = OPTIONAL_AT + OPTIONAL_SIZE;  // the section table
constexpr size_t SECTION_HEADER = 40;

// Fields of the optional header, from OPTIONAL_AT.
constexpr size_t ENTRY_POINT = 16;
constexpr size_t IMAGE_BASE = 28;
constexpr size_t SECTION_ALIGNMENT = 32;
constexpr size_t SUBSYSTEM_VERSION = 48;  // major, then minor, 16 bits each
constexpr size_t SIZE_OF_IMAGE = 56;
constexpr size_t SIZE_OF_HEADERS = 60;
constexpr size_t SUBSYSTEM = 68;
constexpr size_t DIRECTORY_COUNT = 92;
constexpr size_t DIRECTORIES = 96;

constexpr uint32_t TEXT = 0x60000020;   // code, execute, read
constexpr uint32_t RDATA = 0x40000040;  // initialised data, read
constexpr uint32_t DATA = 0xC0000040;   // initialised data, read, write

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& bytes, size_t at, uint16_t value) {
    if (bytes.size() < at + 2) bytes.resize(at + 2);
    std::memcpy(&bytes[at], &value, 2);
}

inline void Put32(Bytes& bytes, size_t at, uint32_t value) {
    if (bytes.size() < at + 4) bytes.resize(at + 4);
    std::memcpy(&bytes[at], &value, 4);
}

inline uint16_t Get16(const Bytes& bytes, size_t at) {
    uint16_t value;
    std::memcpy(&value, &bytes[at], 2);
    return value;
}

inline uint32_t Get32(const Bytes& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

inline void PutText(Bytes& bytes, size_t at, const std::string& text) {
    if (bytes.size() < at + text.size() + 1) bytes.resize(at + text.size() + 1);
    std::memcpy(&bytes[at], text.c_str(), text.size() + 1);
}


// One imported function: by name, or by ordinal when name is empty.
struct ImportName {
    std::string name;
    uint16_t ordinal = 0;
};

// An import directory laid out at rva, and the address-table slot of each
// import, by module then function.
struct ImportBlock {
    Bytes bytes;
    uint32_t directorySize = 0;
    std::vector<std::vector<uint32_t>> slots;
};

inline ImportBlock LayOutImports(uint32_t rva,
                                 const std::vector<std::pair<std::string, std::vector<ImportName>>>& modules) {
    ImportBlock block;
    size_t descriptors = 20 * (modules.size() + 1);
    size_t at = descriptors;
    std::vector<size_t> lookupAt, addressAt;
    for (const auto& module : modules) {  // the lookup and address tables
        lookupAt.push_back(at);
        at += 4 * (module.second.size() + 1);
        addressAt.push_back(at);
        at += 4 * (module.second.size() + 1);
    }
    block.bytes.assign(at, 0);
    for (size_t m = 0; m < modules.size(); m++) {
        size_t nameAt = block.bytes.size();
        PutText(block.bytes, nameAt, modules[m].first);
        Put32(block.bytes, 20 * m, rva + uint32_t(lookupAt[m]));
        Put32(block.bytes, 20 * m + 12, rva + uint32_t(nameAt));
        Put32(block.bytes, 20 * m + 16, rva + uint32_t(addressAt[m]));
        block.slots.emplace_back();
        for (size_t i = 0; i < modules[m].second.size(); i++) {
            const ImportName& wanted = modules[m].second[i];
            uint32_t entry;
            if (wanted.name.empty()) {
                entry = 0x80000000u | wanted.ordinal;
            } else {
                size_t hintAt = (block.bytes.size() + 1) & ~size_t(1);
                Put16(block.bytes, hintAt, 0);
                PutText(block.bytes, hintAt + 2, wanted.name);
                entry = rva + uint32_t(hintAt);
            }
            Put32(block.bytes, lookupAt[m] + 4 * i, entry);
            Put32(block.bytes, addressAt[m] + 4 * i, entry);
            block.slots.back().push_back(rva + uint32_t(addressAt[m] + 4 * i));
        }
    }
    block.directorySize = uint32_t(descriptors);
    return block;
}


// An export directory at rva: the module's name and its functions by name,
// ordinals from base in the order given.
inline Bytes LayOutExports(uint32_t rva, const std::string& moduleName, uint32_t base,
                           const std::vector<std::pair<std::string, uint32_t>>& functions) {
    size_t count = functions.size();
    size_t addressesAt = 40, namesAt = addressesAt + 4 * count, ordinalsAt = namesAt + 4 * count;
    Bytes bytes(ordinalsAt + 2 * count, 0);
    size_t moduleNameAt = bytes.size();
    PutText(bytes, moduleNameAt, moduleName);
    Put32(bytes, 12, rva + uint32_t(moduleNameAt));
    Put32(bytes, 16, base);
    Put32(bytes, 20, uint32_t(count));
    Put32(bytes, 24, uint32_t(count));
    Put32(bytes, 28, rva + uint32_t(addressesAt));
    Put32(bytes, 32, rva + uint32_t(namesAt));
    Put32(bytes, 36, rva + uint32_t(ordinalsAt));
    for (size_t i = 0; i < count; i++) {
        size_t nameAt = bytes.size();
        PutText(bytes, nameAt, functions[i].first);
        Put32(bytes, addressesAt + 4 * i, functions[i].second);
        Put32(bytes, namesAt + 4 * i, rva + uint32_t(nameAt));
        Put16(bytes, ordinalsAt + 2 * i, uint16_t(i));
    }
    return bytes;
}


// Base relocation blocks for HIGHLOW words at the given RVAs, one block per
// 4 KB page, each padded to a multiple of four bytes with an ABSOLUTE entry.
inline Bytes LayOutRelocations(const std::vector<uint32_t>& words) {
    std::map<uint32_t, std::vector<uint16_t>> pages;
    for (uint32_t rva : words) pages[rva & ~0xFFFu].push_back(uint16_t(0x3000 | (rva & 0xFFF)));
    Bytes bytes;
    for (auto& page : pages) {
        if (page.second.size() % 2) page.second.push_back(0);  // ABSOLUTE padding
        size_t at = bytes.size();
        Put32(bytes, at, page.first);
        Put32(bytes, at + 4, uint32_t(8 + 2 * page.second.size()));
        for (size_t i = 0; i < page.second.size(); i++) Put16(bytes, at + 8 + 2 * i, page.second[i]);
    }
    return bytes;
}


// One resource: ordinal type and name (or a string type when typeName is
// not empty), a language, its data.
struct ResourceSpec {
    uint16_t type = 0;
    uint16_t name = 0;
    uint16_t language = 0;
    Bytes data;
    std::u16string typeName;
};

// A resource directory at rva: one type table, a name table per type, a
// language table per name, data entries, then the data. Resources of one
// type and name must be given together.
inline Bytes LayOutResources(uint32_t rva, const std::vector<ResourceSpec>& resources) {
    // Group: type key -> name -> indices.
    std::vector<std::pair<size_t, std::vector<std::vector<size_t>>>> types;  // first resource of type
    auto sameType = [&](size_t a, size_t b) {
        return resources[a].type == resources[b].type && resources[a].typeName == resources[b].typeName;
    };
    for (size_t i = 0; i < resources.size(); i++) {
        auto type = types.begin();
        while (type != types.end() && !sameType(type->first, i)) ++type;
        if (type == types.end()) {
            types.push_back({i, {}});
            type = types.end() - 1;
        }
        auto name = type->second.begin();
        while (name != type->second.end() && resources[(*name)[0]].name != resources[i].name) ++name;
        if (name == type->second.end()) {
            type->second.push_back({});
            name = type->second.end() - 1;
        }
        name->push_back(i);
    }
    auto table = [](Bytes& bytes, size_t at, uint16_t named, uint16_t ids) {
        Put32(bytes, at + 12, 0);
        Put16(bytes, at + 12, named);
        Put16(bytes, at + 14, ids);
    };
    Bytes bytes;
    size_t typeTable = 0;
    table(bytes, typeTable, 0, 0);
    size_t at = 16 + 8 * types.size();
    bytes.resize(at);
    uint16_t namedTypes = 0;
    std::vector<std::pair<size_t, size_t>> dataEntries;  // entry offset, resource
    for (size_t t = 0; t < types.size(); t++) {
        const ResourceSpec& first = resources[types[t].first];
        size_t nameTable = at;
        Put32(bytes, typeTable + 16 + 8 * t, first.type);
        if (!first.typeName.empty()) namedTypes++;
        Put32(bytes, typeTable + 16 + 8 * t + 4, 0x80000000u | uint32_t(nameTable));
        table(bytes, nameTable, 0, uint16_t(types[t].second.size()));
        at = nameTable + 16 + 8 * types[t].second.size();
        bytes.resize(at);
        for (size_t n = 0; n < types[t].second.size(); n++) {
            const std::vector<size_t>& languages = types[t].second[n];
            size_t languageTable = at;
            Put32(bytes, nameTable + 16 + 8 * n, resources[languages[0]].name);
            Put32(bytes, nameTable + 16 + 8 * n + 4, 0x80000000u | uint32_t(languageTable));
            table(bytes, languageTable, 0, uint16_t(languages.size()));
            at = languageTable + 16 + 8 * languages.size();
            bytes.resize(at);
            for (size_t l = 0; l < languages.size(); l++) {
                Put32(bytes, languageTable + 16 + 8 * l, resources[languages[l]].language);
                Put32(bytes, languageTable + 16 + 8 * l + 4, uint32_t(at));
                dataEntries.push_back({at, languages[l]});
                at += 16;
                bytes.resize(at);
            }
        }
    }
    // Type names (strings) go after the tables; named entries must come first,
    // which holds when a test gives its named type first.
    for (size_t t = 0; t < types.size(); t++) {
        const ResourceSpec& first = resources[types[t].first];
        if (first.typeName.empty()) continue;
        size_t textAt = bytes.size();
        Put16(bytes, textAt, uint16_t(first.typeName.size()));
        for (size_t i = 0; i < first.typeName.size(); i++)
            Put16(bytes, textAt + 2 + 2 * i, uint16_t(first.typeName[i]));
        Put32(bytes, typeTable + 16 + 8 * t, 0x80000000u | uint32_t(textAt));
    }
    Put16(bytes, typeTable + 12, namedTypes);
    Put16(bytes, typeTable + 14, uint16_t(types.size() - namedTypes));
    for (const auto& entry : dataEntries) {
        size_t dataAt = (bytes.size() + 3) & ~size_t(3);
        const Bytes& data = resources[entry.second].data;
        bytes.resize(dataAt + data.size());
        if (!data.empty()) std::memcpy(&bytes[dataAt], data.data(), data.size());
        Put32(bytes, entry.first, rva + uint32_t(dataAt));
        Put32(bytes, entry.first + 4, uint32_t(data.size()));
    }
    return bytes;
}


// A DLL file under construction.
class Image {
public:
    uint16_t machine = 0x01c0;        // ARM
    uint16_t characteristics = 0x2102;  // DLL, 32-bit, executable
    uint32_t imageBase = 0x10000000;
    uint32_t entryPoint = 0;
    uint16_t subsystem = 9;  // Windows CE GUI
    uint16_t subsystemMajor = 3;
    uint16_t subsystemMinor = 0;
    static constexpr uint32_t ALIGNMENT = 0x1000;
    static constexpr uint32_t FILE_ALIGNMENT = 0x200;

    // The RVA the next section gets.
    uint32_t NextRva() const {
        return sections_.empty() ? ALIGNMENT
                                 : Align(sections_.back().rva + Size(sections_.back()), ALIGNMENT);
    }

    // Adds a section of data (at least virtualSize bytes in the image); its RVA.
    uint32_t AddSection(const char* name, uint32_t flags, Bytes data, uint32_t virtualSize = 0) {
        Section section;
        section.name = name;
        section.flags = flags;
        section.rva = NextRva();
        section.data = std::move(data);
        section.virtualSize = virtualSize;
        sections_.push_back(std::move(section));
        return sections_.back().rva;
    }

    // Replaces the data of the section at rva (same size or smaller).
    void SetSectionData(uint32_t rva, Bytes data) {
        for (Section& section : sections_)
            if (section.rva == rva) section.data = std::move(data);
    }

    void SetDirectory(int index, uint32_t rva, uint32_t size) { directories_[index] = {rva, size}; }

    Bytes Build() const {
        uint32_t headers = Align(uint32_t(SECTIONS_AT + SECTION_HEADER * sections_.size()), FILE_ALIGNMENT);
        Bytes file(headers, 0);
        Put16(file, 0, 0x5A4D);
        Put32(file, 0x3c, uint32_t(PE_AT));
        Put32(file, PE_AT, 0x00004550);
        Put16(file, COFF_AT, machine);
        Put16(file, COFF_AT + 2, uint16_t(sections_.size()));
        Put16(file, COFF_AT + 16, uint16_t(OPTIONAL_SIZE));
        Put16(file, COFF_AT + 18, characteristics);
        Put16(file, OPTIONAL_AT, 0x10b);
        Put32(file, OPTIONAL_AT + ENTRY_POINT, entryPoint);
        Put32(file, OPTIONAL_AT + IMAGE_BASE, imageBase);
        Put32(file, OPTIONAL_AT + SECTION_ALIGNMENT, ALIGNMENT);
        Put32(file, OPTIONAL_AT + 36, FILE_ALIGNMENT);
        uint32_t imageSize = sections_.empty() ? ALIGNMENT
                                               : Align(sections_.back().rva + Size(sections_.back()), ALIGNMENT);
        Put32(file, OPTIONAL_AT + SIZE_OF_IMAGE, imageSize);
        Put32(file, OPTIONAL_AT + SIZE_OF_HEADERS, headers);
        Put16(file, OPTIONAL_AT + SUBSYSTEM_VERSION, subsystemMajor);
        Put16(file, OPTIONAL_AT + SUBSYSTEM_VERSION + 2, subsystemMinor);
        Put16(file, OPTIONAL_AT + SUBSYSTEM, subsystem);
        Put32(file, OPTIONAL_AT + DIRECTORY_COUNT, 16);
        for (const auto& directory : directories_) {
            Put32(file, OPTIONAL_AT + DIRECTORIES + 8 * directory.first, directory.second.first);
            Put32(file, OPTIONAL_AT + DIRECTORIES + 8 * directory.first + 4, directory.second.second);
        }
        for (size_t i = 0; i < sections_.size(); i++) {
            const Section& section = sections_[i];
            size_t header = SECTIONS_AT + SECTION_HEADER * i;
            std::memcpy(&file[header], section.name.c_str(), std::min<size_t>(8, section.name.size()));
            uint32_t raw = Align(uint32_t(section.data.size()), FILE_ALIGNMENT);
            uint32_t rawAt = uint32_t(file.size());
            Put32(file, header + 8, Size(section));
            Put32(file, header + 12, section.rva);
            Put32(file, header + 16, raw);
            Put32(file, header + 20, raw ? rawAt : 0);
            Put32(file, header + 36, section.flags);
            file.resize(rawAt + raw, 0);
            if (!section.data.empty()) std::memcpy(&file[rawAt], section.data.data(), section.data.size());
        }
        return file;
    }

private:
    struct Section {
        std::string name;
        uint32_t flags = 0;
        uint32_t rva = 0;
        uint32_t virtualSize = 0;
        Bytes data;
    };

    static uint32_t Align(uint32_t value, uint32_t alignment) {
        return (value + alignment - 1) / alignment * alignment;
    }

    static uint32_t Size(const Section& section) {
        uint32_t size = uint32_t(section.data.size());
        return section.virtualSize > size ? section.virtualSize : (size ? size : 1);
    }

    std::vector<Section> sections_;
    std::map<int, std::pair<uint32_t, uint32_t>> directories_;
};

}  // namespace pe_builder

#endif
