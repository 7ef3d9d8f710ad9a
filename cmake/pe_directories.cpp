// pe_directories.cpp: the step of the device build after the link. It
// points data directories of a PE file at ranges that the linker script
// marks with symbols (cmake/wince_dll.ld), which it reads from the link map,
// and writes the header's checksum anew:
//
//   pe_directories FILE MAP INDEX=START,END ...
//
// sets directory INDEX (0 export, 2 resource, 3 exception, ...) to the
// range from symbol START to symbol END: its address relative to the image
// base, and its size; to nothing (0, 0) when the range is empty. A range
// must lie inside one section, in the file's data. Anything else (a symbol
// missing from the map, a range outside every section, a file that is not
// a PE32 image) is an error, and the file is left as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Get(const Bytes& b, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width; i-- > 0;) value = value << 8 | b[at + i];
    return value;
}

void Put32(Bytes& b, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(value >> (8 * i));
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "pe_directories: %s\n", why.c_str());
    std::exit(1);
}

// The symbols a GNU ld map defines by assignment: "  0x10003954  name = .".
std::map<std::string, uint64_t> ReadMap(const char* path) {
    std::ifstream in(path);
    if (!in) Fail(std::string("cannot read the link map ") + path);
    std::map<std::string, uint64_t> symbols;
    std::string line;
    while (std::getline(in, line)) {
        unsigned long long value = 0;
        char name[256] = "", equals[2] = "";
        if (std::sscanf(line.c_str(), " 0x%llx %255s %1s", &value, name, equals) == 3 && equals[0] == '=')
            symbols[name] = value;
    }
    return symbols;
}

struct Section {
    uint32_t Rva, Size, RawSize;
};

// The PE checksum: the file's 16-bit words added with their carries folded
// back, the checksum field counted as zero, plus the file's length.
uint32_t Checksum(const Bytes& b, size_t checksumAt) {
    uint64_t sum = 0;
    for (size_t at = 0; at < b.size(); at += 2) {
        if (at == checksumAt || at == checksumAt + 2) continue;
        sum += at + 1 < b.size() ? Get(b, at, 2) : b[at];
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return uint32_t(sum + b.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) Fail("usage: pe_directories FILE MAP INDEX=START,END ...");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) Fail(std::string("cannot read ") + argv[1]);
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z') Fail("not a PE file");
    size_t pe = Get(b, 0x3C, 4);
    if (pe + 24 + 96 > b.size() || Get(b, pe, 4) != 0x00004550) Fail("no PE header");
    size_t optional = pe + 24;
    if (Get(b, optional, 2) != 0x10B) Fail("not a PE32 image");
    uint32_t optionalSize = Get(b, pe + 20, 2);
    uint32_t imageBase = Get(b, optional + 28, 4);
    uint32_t directoryCount = Get(b, optional + 92, 4);
    size_t table = optional + optionalSize;
    uint32_t sectionCount = Get(b, pe + 6, 2);
    if (table + 40 * size_t(sectionCount) > b.size()) Fail("the section table lies outside the file");
    std::vector<Section> sections;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        size_t s = table + 40 * i;
        sections.push_back({Get(b, s + 12, 4), Get(b, s + 8, 4), Get(b, s + 16, 4)});
    }

    std::map<std::string, uint64_t> symbols = ReadMap(argv[2]);
    for (int i = 3; i < argc; ++i) {
        std::string request = argv[i];
        size_t equals = request.find('='), comma = request.find(',');
        if (equals == std::string::npos || comma == std::string::npos || comma < equals)
            Fail("not INDEX=START,END: " + request);
        uint32_t index = uint32_t(std::strtoul(request.substr(0, equals).c_str(), nullptr, 10));
        std::string startName = request.substr(equals + 1, comma - equals - 1), endName = request.substr(comma + 1);
        if (index >= directoryCount || index >= 16) Fail("no data directory " + std::to_string(index));
        auto start = symbols.find(startName), end = symbols.find(endName);
        if (start == symbols.end()) Fail("the link map does not define " + startName);
        if (end == symbols.end()) Fail("the link map does not define " + endName);
        if (end->second < start->second || start->second < imageBase)
            Fail(startName + " to " + endName + " is no range of the image");
        uint32_t rva = uint32_t(start->second - imageBase), size = uint32_t(end->second - start->second);
        if (size == 0) {
            rva = 0;
        } else {
            bool inside = false;
            for (const Section& s : sections)
                inside = inside || (rva >= s.Rva && uint64_t(rva) + size <= uint64_t(s.Rva) + s.Size &&
                                    uint64_t(rva) + size <= uint64_t(s.Rva) + s.RawSize);
            if (!inside) Fail(startName + " to " + endName + " lies in no section's data");
        }
        size_t at = optional + 96 + 8 * size_t(index);
        Put32(b, at, rva);
        Put32(b, at + 4, size);
    }
    Put32(b, optional + 64, Checksum(b, optional + 64));

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    if (!out) Fail(std::string("cannot write ") + argv[1]);
    return 0;
}
