// device_refusals.h: the edits of a good device DLL that make one the
// device's loader refuses, each with a part of the reason it must give.
// An edit finds the headers through the file's own PE offset, so that it
// applies to the module file of the device build as well as to a file of
// pe_builder.h.
#ifndef TESTS_LOADER_DEVICE_REFUSALS_H
#define TESTS_LOADER_DEVICE_REFUSALS_H

#include <cstdint>
#include <functional>
#include <vector>

#include "pe_builder.h"

namespace device_refusals {

using pe_builder::Bytes;

// The offsets of the COFF header and the optional header of the file.
inline size_t CoffAt(const Bytes& file) {
    return pe_builder::Get32(file, 0x3c) + 4;
}

inline size_t OptionalAt(const Bytes& file) {
    return CoffAt(file) + 20;
}

inline void SetDirectory(Bytes& file, int index, uint32_t rva, uint32_t size) {
    size_t at = OptionalAt(file) + pe_builder::DIRECTORIES + 8 * size_t(index);
    pe_builder::Put32(file, at, rva);
    pe_builder::Put32(file, at + 4, size);
}

inline void SetSubsystemVersion(Bytes& file, uint16_t major, uint16_t minor) {
    pe_builder::Put16(file, OptionalAt(file) + pe_builder::SUBSYSTEM_VERSION, major);
    pe_builder::Put16(file, OptionalAt(file) + pe_builder::SUBSYSTEM_VERSION + 2, minor);
}

// Sets IMAGE_FILE_RELOCS_STRIPPED: the image can run only at its base.
inline void MarkFixed(Bytes& file) {
    size_t at = CoffAt(file) + 18;
    pe_builder::Put16(file, at, uint16_t(pe_builder::Get16(file, at) | 0x0001));
}

struct Edit {
    const char* what;  // a file name too: letters, digits and '-'
    std::function<void(Bytes&)> apply;
    const char* reason;  // a part of the load error
};

inline std::vector<Edit> Refused() {
    using pe_builder::Put16;
    return {
        {"i386", [](Bytes& f) { Put16(f, CoffAt(f), 0x014c); }, "machine 0x014c, not for ARM"},
        {"thumb", [](Bytes& f) { Put16(f, CoffAt(f), 0x01c2); }, "machine 0x01c2, not for ARM"},
        {"windows-gui",
         [](Bytes& f) { Put16(f, OptionalAt(f) + pe_builder::SUBSYSTEM, 2); },
         "subsystem 2, not Windows CE GUI (9)"},
        {"no-subsystem",
         [](Bytes& f) { Put16(f, OptionalAt(f) + pe_builder::SUBSYSTEM, 0); },
         "subsystem 0, not Windows CE GUI (9)"},
        {"version-3-1", [](Bytes& f) { SetSubsystemVersion(f, 3, 1); }, "subsystem version 3.1, above"},
        {"version-4-0", [](Bytes& f) { SetSubsystemVersion(f, 4, 0); }, "subsystem version 4.0, above"},
        {"version-5-20", [](Bytes& f) { SetSubsystemVersion(f, 5, 20); }, "subsystem version 5.20, above"},
        {"tls", [](Bytes& f) { SetDirectory(f, 9, 0x1000, 24); }, "(TLS) directory"},
        {"tls-size-only", [](Bytes& f) { SetDirectory(f, 9, 0, 24); }, "(TLS) directory"},
        {"fixed", [](Bytes& f) { MarkFixed(f); }, "a fixed image (its relocations stripped)"},
        {"fixed-without-relocations",
         [](Bytes& f) {
             MarkFixed(f);
             SetDirectory(f, 5, 0, 0);
         },
         "a fixed image (its relocations stripped)"},
        {"without-relocations", [](Bytes& f) { SetDirectory(f, 5, 0, 0); }, "no relocation directory"},
        {"empty-relocations",
         [](Bytes& f) { SetDirectory(f, 5, pe_builder::Get32(f, OptionalAt(f) + pe_builder::DIRECTORIES + 8 * 5), 0); },
         "no relocation directory"},
    };
}

// Edits the device's loader takes (by its headers).
inline std::vector<Edit> Taken() {
    return {
        {"version-3-0", [](Bytes& f) { SetSubsystemVersion(f, 3, 0); }, ""},
        {"version-2-11", [](Bytes& f) { SetSubsystemVersion(f, 2, 11); }, ""},
        {"version-0-0", [](Bytes& f) { SetSubsystemVersion(f, 0, 0); }, ""},
    };
}

}  // namespace device_refusals

#endif
