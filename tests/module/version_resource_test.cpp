// version_resource_test.cpp: the module file's version resource (VS_VERSIONINFO,
// id 1), read back from the built file the way a system reads it: the file
// loaded, FindResourceW, LoadResource, SizeofResource; the real resource
// section on Windows, the device's PE file mapped by the layer, the ELF
// file's resource note on Linux. Its numbers and strings are the version in
// VERSION (module_version.h), and the about text shows the same number. On
// Windows the system's own reader, GetFileVersionInfoW, must agree.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "module_fixture.h"
#include "module_resource.h"
#include "module_version.h"
#include "platform.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace {

const uint16_t RT_VERSION_TYPE = 16;
const uint32_t FIXED_SIGNATURE = 0xFEEF04BD;
const uint32_t FIXED_STRUCT_VERSION = 0x00010000;
const uint32_t FIXED_INFO_SIZE = 52;  // VS_FIXEDFILEINFO: thirteen DWORDs
const uint32_t OS_WINDOWS32 = 0x4, FILE_TYPE_DLL = 0x2;  // VOS__WINDOWS32, VFT_DLL
const uint32_t VERSION_MS = (MODULE_VERSION_MAJOR << 16) | MODULE_VERSION_MINOR;


// One node of a VS_VERSIONINFO tree: wLength, wValueLength, wType, the key
// (UTF-16 with its terminator), padding to a DWORD, the value, padding,
// then the children up to wLength. Offsets are from the resource's start.
struct VersionNode {
    std::string Key;      // as ASCII: every key here is
    uint16_t Type = 0;    // 1 text, 0 binary
    size_t ValueAt = 0;   // offset of the value
    size_t ValueSize = 0; // wValueLength: bytes (binary) or UTF-16 units (text)
    std::vector<VersionNode> Children;
};


size_t Align4(size_t offset) { return (offset + 3) & ~size_t(3); }


struct VersionReader {
    const std::vector<uint8_t>& bytes;
    std::string fault;  // empty while the tree is sound

    uint16_t U16(size_t at) const { return at + 2 <= bytes.size() ? uint16_t(bytes[at] | bytes[at + 1] << 8) : 0; }
    uint32_t U32(size_t at) const { return U16(at) | uint32_t(U16(at + 2)) << 16; }

    // The node at offset, within [offset, end); false with a fault when it
    // does not fit or its key has no terminator.
    bool Read(size_t offset, size_t end, VersionNode* node) {
        if (offset + 6 > end) return Fail("a node header past its parent's end", offset);
        size_t length = U16(offset);
        if (length < 6 || offset + length > end) return Fail("a node length past its parent's end", offset);
        size_t nodeEnd = offset + length;
        node->ValueSize = U16(offset + 2);
        node->Type = U16(offset + 4);
        size_t at = offset + 6;
        for (;; at += 2) {
            if (at + 2 > nodeEnd) return Fail("a key without its terminator", offset);
            uint16_t unit = U16(at);
            if (unit == 0) break;
            if (unit > 0x7F) return Fail("a key that is not ASCII", offset);
            node->Key += char(unit);
        }
        node->ValueAt = Align4(at + 2);
        size_t valueBytes = node->Type == 1 ? 2 * node->ValueSize : node->ValueSize;
        if (node->ValueAt + valueBytes > nodeEnd) return Fail("a value past its node's end", offset);
        for (size_t child = Align4(node->ValueAt + valueBytes); child < nodeEnd;) {
            node->Children.emplace_back();
            if (!Read(child, nodeEnd, &node->Children.back())) return false;
            child = Align4(child + U16(child));
        }
        return true;
    }

    // A text value: its UTF-16 units up to the terminator, as ASCII.
    std::string Text(const VersionNode& node) const {
        std::string text;
        for (size_t i = 0; i < node.ValueSize; i++) {
            uint16_t unit = U16(node.ValueAt + 2 * i);
            if (unit == 0) break;
            text += unit < 0x80 ? char(unit) : '?';
        }
        return text;
    }

    bool Fail(const char* what, size_t at) {
        fault = std::string(what) + " at " + std::to_string(at);
        return false;
    }
};


const VersionNode* Child(const VersionNode& node, const std::string& key) {
    for (const VersionNode& child : node.Children)
        if (child.Key == key) return &child;
    return nullptr;
}


// What a version resource says, taken apart and checked for shape.
struct VersionInfo {
    std::string Fault;  // empty when every part below was found
    uint32_t Signature = 0, StructVersion = 0;
    uint32_t FileMs = 0, FileLs = 0, ProductMs = 0, ProductLs = 0;
    uint32_t FlagsMask = 0, Flags = 0, Os = 0, FileType = 0;
    std::string Table;  // the one string table's key: language and code page
    std::vector<std::pair<std::string, std::string>> Strings;  // in order
    uint32_t Translation = 0;  // language in the low word, code page above
};


VersionInfo ParseVersionInfo(const std::vector<uint8_t>& bytes) {
    VersionInfo info;
    VersionReader r{bytes, {}};
    VersionNode root;
    if (!r.Read(0, bytes.size(), &root)) return info.Fault = r.fault, info;
    if (root.Key != "VS_VERSION_INFO") return info.Fault = "root key " + root.Key, info;
    if (root.ValueSize != FIXED_INFO_SIZE) return info.Fault = "no fixed file info", info;
    size_t f = root.ValueAt;
    info.Signature = r.U32(f);
    info.StructVersion = r.U32(f + 4);
    info.FileMs = r.U32(f + 8), info.FileLs = r.U32(f + 12);
    info.ProductMs = r.U32(f + 16), info.ProductLs = r.U32(f + 20);
    info.FlagsMask = r.U32(f + 24), info.Flags = r.U32(f + 28);
    info.Os = r.U32(f + 32), info.FileType = r.U32(f + 36);

    const VersionNode* strings = Child(root, "StringFileInfo");
    if (!strings || strings->Children.size() != 1) return info.Fault = "not one string table", info;
    const VersionNode& table = strings->Children[0];
    info.Table = table.Key;
    for (const VersionNode& s : table.Children) {
        if (s.Type != 1) return info.Fault = "binary string " + s.Key, info;
        info.Strings.emplace_back(s.Key, r.Text(s));
    }
    const VersionNode* vars = Child(root, "VarFileInfo");
    const VersionNode* translation = vars ? Child(*vars, "Translation") : nullptr;
    if (!translation || translation->ValueSize != 4) return info.Fault = "no translation", info;
    info.Translation = r.U32(translation->ValueAt);
    return info;
}


std::string StringOf(const VersionInfo& info, const std::string& key) {
    for (const auto& s : info.Strings)
        if (s.first == key) return s.second;
    return "(absent)";
}


// The module file loaded beside the test program for the suite, as this
// target's system loads it.
class VersionResource : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#if defined(_WIN32)
        loaded_ = LoadLibraryW(L"ztk_hourdial.sfx");
#elif defined(SFX_DEVICE_MODULE)
        loaded_ = LoadLibraryW(u"./ztk_hourdial.sfx");  // the layer maps the PE file
#else
        loaded_ = dlopen("./ztk_hourdial.sfx", RTLD_NOW | RTLD_LOCAL);
#endif
    }

    static void TearDownTestSuite() {
#if defined(_WIN32) || defined(SFX_DEVICE_MODULE)
        if (loaded_) FreeLibrary(static_cast<HMODULE>(loaded_));
#else
        if (loaded_) dlclose(loaded_);
#endif
        loaded_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(loaded_, nullptr) << "the module file ztk_hourdial.sfx did not load";
        module_ = GetModuleHandleW(WIDE("ztk_hourdial.sfx"));
        ASSERT_NE(module_, nullptr) << "GetModuleHandleW(ztk_hourdial.sfx), error " << GetLastError();
    }

    // The version resource's bytes as LoadResource gives them.
    std::vector<uint8_t> ResourceBytes() {
        return testsupport::ModuleResourceBytes(module_, 1, MAKEINTRESOURCEW(RT_VERSION_TYPE));
    }

    static void* loaded_;
    HMODULE module_ = nullptr;
};

void* VersionResource::loaded_ = nullptr;


TEST_F(VersionResource, TheFixedInfoCarriesTheVersionOfADll) {
    VersionInfo info = ParseVersionInfo(ResourceBytes());
    ASSERT_EQ(info.Fault, "");
    EXPECT_EQ(info.Signature, FIXED_SIGNATURE) << std::hex << info.Signature;
    EXPECT_EQ(info.StructVersion, FIXED_STRUCT_VERSION) << std::hex << info.StructVersion;
    EXPECT_EQ(info.FileMs, VERSION_MS) << std::hex << info.FileMs;
    EXPECT_EQ(info.FileLs, 0u);
    EXPECT_EQ(info.ProductMs, VERSION_MS) << std::hex << info.ProductMs;
    EXPECT_EQ(info.ProductLs, 0u);
    EXPECT_EQ(info.Flags & info.FlagsMask, 0u) << "no debug, patched or pre-release flag";
    EXPECT_EQ(info.Os, OS_WINDOWS32);
    EXPECT_EQ(info.FileType, FILE_TYPE_DLL);
}


// One table in US English, Unicode, holding the five strings and no more;
// the translation names the same table.
TEST_F(VersionResource, TheStringTableNamesTheFileAndItsVersion) {
    VersionInfo info = ParseVersionInfo(ResourceBytes());
    ASSERT_EQ(info.Fault, "");
    EXPECT_EQ(info.Table, "040904B0");
    EXPECT_EQ(info.Translation, 0x04B00409u) << std::hex << info.Translation;
    std::vector<std::string> keys;
    for (const auto& s : info.Strings) keys.push_back(s.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"FileDescription", "FileVersion", "InternalName",
                                              "OriginalFilename", "ProductVersion"}));
    EXPECT_EQ(StringOf(info, "FileVersion"), MODULE_VERSION_TEXT);
    EXPECT_EQ(StringOf(info, "ProductVersion"), MODULE_VERSION_TEXT);
    EXPECT_EQ(StringOf(info, "InternalName"), "ZTK_HourDial");
    EXPECT_EQ(StringOf(info, "OriginalFilename"), "ztk_hourdial.sfx");
    EXPECT_EQ(StringOf(info, "FileDescription"), "Time picker for handheld forms");
}


// The parser itself: a resource cut short, or with a node that claims more
// than its parent holds, is a fault, not a reading.
TEST_F(VersionResource, TheParserSeesADamagedResource) {
    std::vector<uint8_t> bytes = ResourceBytes();
    ASSERT_GT(bytes.size(), 100u);
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
    EXPECT_NE(ParseVersionInfo(cut).Fault, "") << "half the resource";
    std::vector<uint8_t> wrong = bytes;
    wrong[0] = uint8_t(bytes.size() + 8), wrong[1] = uint8_t((bytes.size() + 8) >> 8);
    EXPECT_NE(ParseVersionInfo(wrong).Fault, "") << "a length past the end";
    std::vector<uint8_t> other = bytes;
    other[6] = 'W';  // the root key's first unit
    EXPECT_EQ(ParseVersionInfo(other).Fault, "root key WS_VERSION_INFO");
}


#if defined(_WIN32)
// Windows' own reader of version resources gives the same numbers and
// strings.
TEST_F(VersionResource, TheSystemsReaderAgrees) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(L"ztk_hourdial.sfx", &handle);
    ASSERT_GT(size, 0u) << "GetFileVersionInfoSizeW error " << GetLastError();
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(L"ztk_hourdial.sfx", 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwFileVersionMS, VERSION_MS);
    EXPECT_EQ(fixed->dwProductVersionMS, VERSION_MS);
    WCHAR* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\FileVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(std::wstring(text), std::wstring(L"" MODULE_VERSION_TEXT));
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(std::wstring(text), L"ztk_hourdial.sfx");
}
#endif


// The about text shows the number the file's version resource carries.
class AboutText : public moduletest::LoadedModule {};

TEST_F(AboutText, ShowsTheFilesVersion) {
    uint32_t picker = MakePicker({});
    host.CallMethod(picker, 0, {});
    ASSERT_EQ(host.Messages().size(), 1u);
    std::string expected = std::string("ZTK_HourDial V") + MODULE_VERSION_TEXT + "\n";
    EXPECT_EQ(host.Messages()[0].compare(0, expected.size(), expected), 0) << host.Messages()[0];
}

}  // namespace
