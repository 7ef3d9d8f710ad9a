// pe_image.cpp: the layer's PE reader on arbitrary files. The bytes lie in
// a heap block of exactly their size, so a read past the file is an
// AddressSanitizer report. A file whose headers are read is judged as the
// device's loader judges it (a refusal must give its reason), laid out into
// a zeroed image and every directory is read from it; whatever the reader
// accepts must lie inside that image: import slots, relocated words,
// exports, resource entries and data. Relocations are then applied, as the
// loader applies them, to show that every word they name can be written.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "module/pe_image.h"

namespace pe = coredll::module::pe;

namespace {

// Images larger than this are read only as far as their headers: the
// reader's own bound is 64 MB, and zeroing that for every input would leave
// little time for anything else.
constexpr uint32_t LAID_OUT_LIMIT = 4u << 20;


bool Inside(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

}  // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* bytes = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (size) memcpy(bytes, data, size);
    pe::Span file{bytes, size};

    pe::Headers headers;
    std::string error;
    bool read = pe::ReadHeaders(file, &headers, &error);
    FUZZ_CHECK(read || !error.empty(), "headers refused without a reason");
    if (read) {
        std::string why;
        FUZZ_CHECK(pe::IsDeviceImage(headers, &why) || !why.empty(), "a device image refused without a reason");
    }
    if (!read || headers.sizeOfImage > LAID_OUT_LIMIT) {
        free(bytes);
        return 0;
    }
    FUZZ_CHECK(headers.sizeOfHeaders <= size && headers.sizeOfHeaders <= headers.sizeOfImage,
               "headers of %u bytes accepted from a %zu-byte file", headers.sizeOfHeaders, size);
    FUZZ_CHECK(headers.entryPoint < headers.sizeOfImage, "entry point 0x%x outside the image",
               headers.entryPoint);
    for (const pe::Section& section : headers.sections) {
        FUZZ_CHECK(Inside(section.virtualAddress, section.imageSize, headers.sizeOfImage),
                   "section %s outside the image", section.name);
        FUZZ_CHECK(section.copySize <= section.imageSize, "section %s copies more than it spans",
                   section.name);
        FUZZ_CHECK(!section.copySize || Inside(section.rawOffset, section.copySize, size),
                   "section %s's data outside the file", section.name);
    }

    uint8_t* image = static_cast<uint8_t*>(calloc(headers.sizeOfImage, 1));
    FUZZ_CHECK(image != nullptr, "no memory for %u bytes", headers.sizeOfImage);
    pe::LayOut(file, headers, image);
    pe::Span view{image, headers.sizeOfImage};

    std::vector<pe::ImportedModule> imports;
    if (pe::ReadImports(view, headers, &imports, &error)) {
        for (const pe::ImportedModule& module : imports)
            for (const pe::Import& import : module.imports)
                FUZZ_CHECK(Inside(import.slotRva, 4, headers.sizeOfImage), "import slot 0x%x outside",
                           import.slotRva);
    } else {
        FUZZ_CHECK(!error.empty(), "imports refused without a reason");
    }

    std::vector<uint32_t> words;
    if (pe::ReadRelocations(view, headers, &words, &error)) {
        for (uint32_t rva : words)
            FUZZ_CHECK(Inside(rva, 4, headers.sizeOfImage), "relocated word 0x%x outside", rva);
        pe::ApplyRelocations(image, words, 0x12345000u);
    } else {
        FUZZ_CHECK(!error.empty(), "relocations refused without a reason");
    }

    pe::Exports exports;
    if (pe::ReadExports(view, headers, &exports, &error)) {
        for (uint32_t rva : exports.functions)
            FUZZ_CHECK(rva < headers.sizeOfImage, "export at 0x%x outside", rva);
        for (const auto& name : exports.names) {
            FUZZ_CHECK(name.second < exports.functions.size(), "export %s names no function",
                       name.first.c_str());
            pe::FindExport(exports, name.first.c_str());
        }
    } else {
        FUZZ_CHECK(!error.empty(), "exports refused without a reason");
    }

    std::vector<pe::Resource> resources;
    if (pe::ReadResources(view, headers, &resources, &error)) {
        FUZZ_CHECK(resources.size() <= pe::MAX_RESOURCES, "%zu resources", resources.size());
        for (const pe::Resource& resource : resources) {
            FUZZ_CHECK(Inside(resource.entryRva, 16, headers.sizeOfImage), "resource entry outside");
            FUZZ_CHECK(Inside(resource.dataRva, resource.size, headers.sizeOfImage),
                       "resource data outside");
        }
    } else {
        FUZZ_CHECK(!error.empty(), "resources refused without a reason");
    }

    free(image);
    free(bytes);
    return 0;
}
