// resource.cpp: resources of a loaded module. A module built for this system
// carries its compiled resources (the bytes of a .res file) in an allocated
// ELF note; FindResourceW reads the records of that file in the loaded image,
// LoadResource gives the address of a record's data, usable directly (as the
// device does: there is nothing to lock or free).
//
// A PE image that LoadLibraryW mapped carries its resources in its own
// resource directory instead: the HRSRC is the address of the resource's
// data entry in the image, and its data lies in the image.
//
// The .res file is a sequence of records, each DWORD-aligned:
//   DWORD DataSize, DWORD HeaderSize,
//   TYPE and NAME: 0xFFFF and a WORD ordinal, or a UTF-16 string with its
//   terminator; then padding to a DWORD,
//   DWORD DataVersion, WORD MemoryFlags, WORD LanguageId, DWORD Version,
//   DWORD Characteristics,
// then DataSize bytes of data at HeaderSize from the record's start. The
// first record is the empty 32-byte one that marks the format.
#include <cstring>
#include <functional>

#include "coredll.h"
#include "module/image_module.h"
#include "module/loaded_object.h"

namespace coredll::module {
namespace {

constexpr uint16_t ORDINAL_MARK = 0xFFFF;
constexpr size_t FIXED_HEADER_TAIL = 16;  // DataVersion to Characteristics

// A resource type or name: an ordinal, or a UTF-16 string in the image.
struct ResourceId {
    bool isOrdinal = true;
    uint16_t ordinal = 0;
    const unsigned char* text = nullptr;  // unaligned UTF-16 units
    size_t length = 0;                    // units, without the terminator
};

struct ResourceRecord {
    const unsigned char* header = nullptr;  // the record's start: the HRSRC
    uint32_t dataSize = 0;
    uint32_t headerSize = 0;
    ResourceId type;
    ResourceId name;
    uint16_t languageId = 0;
    const unsigned char* data = nullptr;
};


uint32_t ReadU32(const unsigned char* p) {
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}


uint16_t ReadU16(const unsigned char* p) {
    uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}


size_t AlignUp(size_t value, size_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}


// Reads a TYPE or NAME field at offset within [0, end) of the record; the
// offset behind it, or 0 when the field runs past end.
size_t ReadId(const unsigned char* record, size_t offset, size_t end, ResourceId* id) {
    if (offset + 2 > end) return 0;
    if (ReadU16(record + offset) == ORDINAL_MARK) {
        if (offset + 4 > end) return 0;
        id->isOrdinal = true;
        id->ordinal = ReadU16(record + offset + 2);
        return offset + 4;
    }
    id->isOrdinal = false;
    id->text = record + offset;
    size_t units = 0;
    for (;;) {
        if (offset + 2 * units + 2 > end) return 0;
        if (ReadU16(record + offset + 2 * units) == 0) break;
        units++;
    }
    id->length = units;
    return offset + 2 * units + 2;
}


// Calls visit for each well-formed record of the .res bytes, the leading
// empty record included; stops at the first malformed one or when visit
// returns true.
void ForEachRecord(ByteRange file, const std::function<bool(const ResourceRecord&)>& visit) {
    size_t offset = 0;
    while (offset + 8 <= file.size) {
        const unsigned char* start = file.data + offset;
        size_t remaining = file.size - offset;
        ResourceRecord record;
        record.header = start;
        record.dataSize = ReadU32(start);
        record.headerSize = ReadU32(start + 4);
        if (record.headerSize < 8 + 4 + 4 + FIXED_HEADER_TAIL || record.headerSize > remaining ||
            record.dataSize > remaining - record.headerSize) {
            return;
        }
        size_t at = ReadId(start, 8, record.headerSize, &record.type);
        if (!at) return;
        at = ReadId(start, at, record.headerSize, &record.name);
        if (!at) return;
        at = AlignUp(at, 4);
        if (at + FIXED_HEADER_TAIL > record.headerSize) return;
        record.languageId = ReadU16(start + at + 6);
        record.data = start + record.headerSize;
        if (visit(record)) return;
        offset += AlignUp(static_cast<size_t>(record.headerSize) + record.dataSize, 4);
    }
}


// Whether the record's id is the one asked for: an integer resource, "#nnn"
// for the ordinal nnn, or a string compared without regard to case.
bool Matches(const ResourceId& id, LPCWSTR wanted) {
    if (IS_INTRESOURCE(wanted)) {
        return id.isOrdinal && id.ordinal == static_cast<uint16_t>(reinterpret_cast<uintptr_t>(wanted));
    }
    if (wanted[0] == u'#') {
        uint32_t number = 0;
        size_t i = 1;
        for (; wanted[i] >= u'0' && wanted[i] <= u'9'; i++) {
            number = number * 10 + static_cast<uint32_t>(wanted[i] - u'0');
            if (number > 0xFFFF) return false;
        }
        if (i == 1 || wanted[i] != 0) return false;
        return id.isOrdinal && id.ordinal == number;
    }
    if (id.isOrdinal) return false;
    auto fold = [](uint16_t c) -> uint16_t { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
    size_t i = 0;
    for (; i < id.length; i++) {
        if (wanted[i] == 0) return false;
        if (fold(ReadU16(id.text + 2 * i)) != fold(static_cast<uint16_t>(wanted[i]))) return false;
    }
    return wanted[i] == 0;
}


bool IsFormatMarker(const ResourceRecord& record) {
    return record.type.isOrdinal && record.type.ordinal == 0 && record.dataSize == 0;
}


// The record behind a resource handle of the object, or false.
bool RecordOf(const LoadedObject& object, HRSRC resource, ResourceRecord* out) {
    bool found = false;
    ForEachRecord(ResourceNote(object), [&](const ResourceRecord& record) {
        if (record.header == reinterpret_cast<const unsigned char*>(resource) &&
            !IsFormatMarker(record)) {
            *out = record;
            found = true;
        }
        return found;
    });
    return found;
}


// The record behind a resource handle: of module when given, else of any
// loaded object. False for a null handle (the last error left as it is) and,
// with ERROR_INVALID_HANDLE, for a handle that no loaded object has.
bool LookUpRecord(HMODULE module, HRSRC resource, ResourceRecord* out) {
    if (!resource) return false;
    bool found = false;
    if (module) {
        LoadedObject object;
        found = FindLoadedObject(module, &object) && RecordOf(object, resource, out);
    } else {
        ForEachLoadedObject([&](const LoadedObject& object) {
            found = RecordOf(object, resource, out);
            return found;
        });
    }
    if (!found) SetLastError(ERROR_INVALID_HANDLE);
    return found;
}

ResourceId IdOf(const pe::ResourceName& name) {
    ResourceId id;
    id.isOrdinal = name.isOrdinal;
    id.ordinal = name.ordinal;
    id.text = reinterpret_cast<const unsigned char*>(name.text.data());
    id.length = name.text.size();
    return id;
}


int LanguageRank(uint16_t language) {
    return language == 0 ? 0 : language == 0x0409 ? 1 : 2;
}


// FindResourceW in a mapped image: the address of the data entry, or null
// with the last error set.
HRSRC FindImageResource(const ImageModule& image, LPCWSTR name, LPCWSTR type) {
    bool typeSeen = false;
    const pe::Resource* best = nullptr;
    for (const pe::Resource& resource : image.resources) {
        if (!Matches(IdOf(resource.type), type)) continue;
        typeSeen = true;
        if (!Matches(IdOf(resource.name), name)) continue;
        if (!best || LanguageRank(resource.language) < LanguageRank(best->language)) best = &resource;
        if (LanguageRank(best->language) == 0) break;
    }
    if (!best) {
        SetLastError(image.resources.empty() ? ERROR_RESOURCE_DATA_NOT_FOUND
                     : typeSeen             ? ERROR_RESOURCE_NAME_NOT_FOUND
                                            : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(image.base + best->entryRva);
}


// The resource of a mapped image behind a handle FindResourceW gave: of
// module when given, else of the image that holds it.
bool LookUpImageResource(HMODULE module, HRSRC handle, ImageModule* image, pe::Resource* out) {
    bool known = module ? FindImage(module, image) : FindImageHolding(handle, image);
    if (!known) return false;
    uintptr_t at = reinterpret_cast<uintptr_t>(handle);
    for (const pe::Resource& resource : image->resources) {
        if (at - image->base != resource.entryRva || at < image->base) continue;
        *out = resource;
        return true;
    }
    return false;
}

}  // namespace


ByteRange ResourceNote(const LoadedObject& object) {
    const size_t nameSize = sizeof RESOURCE_NOTE_NAME;  // with the terminator
    for (size_t i = 0; i < object.phdrCount; i++) {
        const ElfW(Phdr)& header = object.phdrs[i];
        if (header.p_type != PT_NOTE) continue;
        // Notes in a segment of 8-byte alignment are padded to 8, else to 4.
        size_t alignment = header.p_align >= 8 ? 8 : 4;
        const unsigned char* segment =
            reinterpret_cast<const unsigned char*>(object.loadBias + header.p_vaddr);
        size_t size = header.p_memsz;
        size_t offset = 0;
        while (offset + 12 <= size) {
            uint32_t namesz = ReadU32(segment + offset);
            uint32_t descsz = ReadU32(segment + offset + 4);
            uint32_t type = ReadU32(segment + offset + 8);
            size_t nameAt = offset + 12;
            size_t descAt = nameAt + AlignUp(namesz, alignment);
            if (descAt > size || descsz > size - descAt) break;
            if (type == RESOURCE_NOTE_TYPE && namesz == nameSize &&
                std::memcmp(segment + nameAt, RESOURCE_NOTE_NAME, nameSize) == 0) {
                return ByteRange{segment + descAt, descsz};
            }
            offset = descAt + AlignUp(descsz, alignment);
        }
    }
    return ByteRange{};
}

}  // namespace coredll::module


using coredll::module::LoadedObject;
using coredll::module::ResourceRecord;


// The resource of the given type and name in module. Null with
// ERROR_INVALID_HANDLE for a null module, which the device refuses (it does
// not stand for the main program), ERROR_RESOURCE_DATA_NOT_FOUND for a
// module handle that no loaded object has or a module without resources,
// ERROR_RESOURCE_TYPE_NOT_FOUND when no resource has the type and
// ERROR_RESOURCE_NAME_NOT_FOUND when none of that type has the name. Among
// languages, neutral is preferred, then en-US, then the first found.
extern "C" HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
    using namespace coredll::module;
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ImageModule image;
    if (FindImage(module, &image)) {
        if (!name || !type) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return FindImageResource(image, name, type);
    }
    LoadedObject object;
    ByteRange file;
    if (FindLoadedObject(module, &object)) file = ResourceNote(object);
    if (!file.data) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }

    bool typeSeen = false;
    const unsigned char* best = nullptr;
    int bestRank = 3;
    ForEachRecord(file, [&](const ResourceRecord& record) {
        if (IsFormatMarker(record) || !Matches(record.type, type)) return false;
        typeSeen = true;
        if (!Matches(record.name, name)) return false;
        int rank = record.languageId == 0 ? 0 : record.languageId == 0x0409 ? 1 : 2;
        if (rank < bestRank) {
            best = record.header;
            bestRank = rank;
        }
        return bestRank == 0;
    });
    if (!best) {
        SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<unsigned char*>(best));
}


// The address of the resource's data in the loaded image; null for a null
// handle, and with ERROR_INVALID_HANDLE for one that FindResourceW did not give.
extern "C" HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
    coredll::module::ImageModule image;
    coredll::module::pe::Resource found;
    if (resource && coredll::module::LookUpImageResource(module, resource, &image, &found))
        return reinterpret_cast<HGLOBAL>(image.base + found.dataRva);
    ResourceRecord record;
    if (!coredll::module::LookUpRecord(module, resource, &record)) return nullptr;
    return const_cast<unsigned char*>(record.data);
}


// The data address itself: resources need no locking here.
extern "C" LPVOID WINAPI LockResource(HGLOBAL resourceData) {
    return resourceData;
}


// The size of the resource's data in bytes; 0 for a null handle, and with
// ERROR_INVALID_HANDLE for one that FindResourceW did not give.
extern "C" DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
    coredll::module::ImageModule image;
    coredll::module::pe::Resource found;
    if (resource && coredll::module::LookUpImageResource(module, resource, &image, &found))
        return found.size;
    ResourceRecord record;
    if (!coredll::module::LookUpRecord(module, resource, &record)) return 0;
    return record.dataSize;
}
