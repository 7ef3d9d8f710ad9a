// LoadLibraryW, GetProcAddress, FreeLibrary, GetModuleHandleW and the
// resource calls on device DLLs built in memory. Their code is a few ARM
// instructions written out here: DllMain reports its reason through the
// SetLastError import; FormatTime calls the six-argument GetTimeFormatW
// import with the stack 4 bytes off 8; CallThrough calls a function pointer
// with six arguments as the device's code calls a host service; a word of
// its data holds the address of its picture. The code runs on the ARM
// target; elsewhere such a DLL must be refused as ARM code. Every file is
// first held to what the device's loader takes, on every target.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "coredll_auto.h"
#include "device_refusals.h"
#include "module/pe_image.h"
#include "pe_builder.h"

namespace {

using namespace pe_builder;

// ---- A few ARM instructions ------------------------------------------------

constexpr uint32_t PUSH_R4_LR = 0xE92D4010;
constexpr uint32_t POP_R4_PC = 0xE8BD8010;
constexpr uint32_t PUSH_R4_R6_LR = 0xE92D4070;
constexpr uint32_t POP_R4_R6_PC = 0xE8BD8070;
constexpr uint32_t ORR_R0_R1_D1000000 = 0xE38104D1;
constexpr uint32_t MOV_LR_PC = 0xE1A0E00F;
constexpr uint32_t LDR_PC_IP = 0xE59CF000;
constexpr uint32_t LDR_R0_R0 = 0xE5900000;
constexpr uint32_t SUB_SP_12 = 0xE24DD00C;
constexpr uint32_t ADD_SP_12 = 0xE28DD00C;
constexpr uint32_t SUB_SP_8 = 0xE24DD008;
constexpr uint32_t SUB_SP_R1 = 0xE04DD001;
constexpr uint32_t STR_R0_SP = 0xE58D0000;
constexpr uint32_t STR_R0_SP_4 = 0xE58D0004;
constexpr uint32_t STR_R1_SP_4 = 0xE58D1004;
constexpr uint32_t MOV_R4_SP = 0xE1A0400D;
constexpr uint32_t MOV_SP_R4 = 0xE1A0D004;
constexpr uint32_t MOV_IP_R0 = 0xE1A0C000;
constexpr uint32_t MOV_PC_IP = 0xE1A0F00C;
constexpr uint32_t MOV_R0_400 = 0xE3A00B01;
constexpr uint32_t NOP = 0xE1A00000;

uint32_t MovImmediate(int reg, uint8_t value) {
    return 0xE3A00000 | (uint32_t(reg) << 12) | value;
}

// ldr reg, [pc, #...] at word index from, loading the word at index to.
uint32_t LoadLiteral(int reg, size_t from, size_t to) {
    return 0xE59F0000 | (uint32_t(reg) << 12) | uint32_t((to - from) * 4 - 8);
}

constexpr int R0 = 0, R1 = 1, R2 = 2, R3 = 3, IP = 12;

// Word indices of the functions in the code.
constexpr size_t DLL_MAIN = 0, FORMAT_TIME = 10, CALL_THROUGH = 28;

// The RVAs BuildDll gives its code, data and read-only data, and the offset
// in the data of the word that holds the picture's address.
constexpr uint32_t TEXT_RVA = 0x1000, DATA_RVA = 0x2000, RDATA_RVA = 0x3000;
constexpr uint32_t PICTURE_POINTER = 4;


struct DllOptions {
    uint16_t machine = 0x01c0;
    uint32_t imageBase = 0x10000000;
    uint32_t attachAnswer = TRUE;           // what DllMain returns
    std::vector<ImportName> extraImports;   // beside SetLastError and GetTimeFormatW
    std::string otherModule;                // a second imported module, when set
    uint16_t characteristics = 0x2102;
};


// The test DLL: exports FormatTime (ordinal 1) and CallThrough (ordinal 2),
// resources dialog 101 in German and en-US.
Bytes BuildDll(const DllOptions& options) {
    Image image;
    image.machine = options.machine;
    image.imageBase = options.imageBase;
    image.characteristics = options.characteristics;
    const uint32_t base = options.imageBase;

    uint32_t text = image.NextRva();
    const uint32_t textSize = 0x200;
    uint32_t data = text + 0x1000;
    uint32_t rdata = data + 0x1000;
    EXPECT_EQ(text, TEXT_RVA);
    EXPECT_EQ(data, DATA_RVA);
    EXPECT_EQ(rdata, RDATA_RVA);
    uint32_t idata = rdata + 0x1000;

    std::vector<ImportName> coredll = {{"SetLastError"}, {"GetTimeFormatW"}};
    coredll.insert(coredll.end(), options.extraImports.begin(), options.extraImports.end());
    std::vector<std::pair<std::string, std::vector<ImportName>>> modules = {{"COREDLL.dll", coredll}};
    if (!options.otherModule.empty()) modules.push_back({options.otherModule, {{"Thing"}}});
    ImportBlock imports = LayOutImports(idata, modules);
    uint32_t setLastErrorSlot = imports.slots[0][0];
    uint32_t getTimeFormatSlot = imports.slots[0][1];

    std::vector<uint32_t> code = {
        // DllMain(instance, reason, reserved)
        PUSH_R4_LR, ORR_R0_R1_D1000000, LoadLiteral(IP, 2, 8), MOV_LR_PC, LDR_PC_IP,
        LoadLiteral(R0, 5, 9), LDR_R0_R0, POP_R4_PC, base + setLastErrorSlot, base + data,
        // FormatTime(buffer): GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, picture, buffer, 16)
        PUSH_R4_LR, SUB_SP_12, STR_R0_SP, MovImmediate(R1, 16), STR_R1_SP_4, MOV_R0_400,
        MovImmediate(R1, 0), LoadLiteral(R2, 17, 25), LoadLiteral(R3, 18, 26), LoadLiteral(IP, 19, 27),
        MOV_LR_PC, LDR_PC_IP, ADD_SP_12, POP_R4_PC, NOP, base + data + 8, base + rdata,
        base + getTimeFormatSlot,
        // CallThrough(function, extra): function(1, 2, 3, 4, 5, 6) with extra bytes more stack
        PUSH_R4_R6_LR, MOV_R4_SP, SUB_SP_R1, SUB_SP_8, MOV_IP_R0, MovImmediate(R0, 5), STR_R0_SP,
        MovImmediate(R0, 6), STR_R0_SP_4, MovImmediate(R0, 1), MovImmediate(R1, 2), MovImmediate(R2, 3),
        MovImmediate(R3, 4), MOV_LR_PC, MOV_PC_IP, MOV_SP_R4, POP_R4_R6_PC,
    };
    EXPECT_EQ(code.size(), CALL_THROUGH + 17);
    Bytes textBytes(textSize, 0);
    for (size_t i = 0; i < code.size(); i++) Put32(textBytes, 4 * i, code[i]);
    EXPECT_EQ(image.AddSection(".text", TEXT, textBytes), text);
    image.entryPoint = text + 4 * DLL_MAIN;

    Bytes dataBytes(24, 0);
    Put32(dataBytes, 0, options.attachAnswer);
    Put32(dataBytes, PICTURE_POINTER, base + rdata);
    const uint16_t time[8] = {2024, 1, 1, 1, 9, 5, 0, 0};  // SYSTEMTIME 09:05
    for (int i = 0; i < 8; i++) Put16(dataBytes, 8 + 2 * i, time[i]);
    EXPECT_EQ(image.AddSection(".data", DATA, dataBytes), data);

    Bytes rdataBytes;
    const char16_t picture[] = u"HH:mm";
    for (size_t i = 0; i < 6; i++) Put16(rdataBytes, 2 * i, uint16_t(picture[i]));
    EXPECT_EQ(image.AddSection(".rdata", RDATA, rdataBytes), rdata);

    EXPECT_EQ(image.AddSection(".idata", DATA, imports.bytes), idata);
    image.SetDirectory(1, idata, imports.directorySize);

    uint32_t edata = image.NextRva();
    Bytes exports = LayOutExports(edata, "CALLS.dll", 1,
                                  {{"FormatTime", text + 4 * FORMAT_TIME}, {"CallThrough", text + 4 * CALL_THROUGH}});
    image.AddSection(".edata", RDATA, exports);
    image.SetDirectory(0, edata, uint32_t(exports.size()));

    uint32_t rsrc = image.NextRva();
    Bytes resources = LayOutResources(rsrc, {{5, 101, 0x0407, {'d', 'e'}, {}},
                                             {5, 101, 0x0409, {'e', 'n', '-', 'U', 'S'}, {}}});
    image.AddSection(".rsrc", RDATA, resources);
    image.SetDirectory(2, rsrc, uint32_t(resources.size()));

    uint32_t reloc = image.NextRva();
    Bytes relocations = LayOutRelocations(
        {text + 4 * 8, text + 4 * 9, text + 4 * 25, text + 4 * 26, text + 4 * 27, data + PICTURE_POINTER});
    image.AddSection(".reloc", RDATA, relocations);
    image.SetDirectory(5, reloc, uint32_t(relocations.size()));
    return image.Build();
}


std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}


// A folder of DLL files for one test program.
class ImageLoader : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/image_loader_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }

    static void TearDownTestSuite() {
        std::string command = "rm -rf '" + folder_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    // Writes the file and loads it by its path.
    HMODULE Load(const std::string& name, const Bytes& file) {
        std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
        return LoadLibraryW(Wide(path).c_str());
    }

    // Loads a file that must be refused; its last error and load error text.
    void ExpectRefused(const std::string& name, const Bytes& file, DWORD error, const char* because) {
        SetLastError(0);
        HMODULE module = Load(name, file);
        EXPECT_EQ(module, nullptr) << name;
        EXPECT_EQ(GetLastError(), error) << name;
        std::string text = AutoLastLoadError();
        EXPECT_NE(text.find(name), std::string::npos) << text;
        EXPECT_NE(text.find(because), std::string::npos)
            << name << ": expected \"" << because << "\" in \"" << text << "\"";
        EXPECT_EQ(GetModuleHandleW(Wide(name).c_str()), nullptr) << name << " is still listed";
        if (module) FreeLibrary(module);
    }

    static std::string folder_;
};

std::string ImageLoader::folder_;


// ---- Refused everywhere -----------------------------------------------------

TEST_F(ImageLoader, RefusesAnotherProcessorsDll) {
    DllOptions options;
    options.machine = 0x014c;
    ExpectRefused("i386.dll", BuildDll(options), ERROR_BAD_EXE_FORMAT, "machine 0x014c");
}


TEST_F(ImageLoader, RefusesTheWin32ModuleWhenBuilt) {
    std::ifstream in(SFX_WIN32_MODULE, std::ios::binary);
    if (!in) GTEST_SKIP() << SFX_WIN32_MODULE << " is not built";
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ExpectRefused("win32.sfx", file, ERROR_BAD_EXE_FORMAT, "machine 0x014c");
}


// The device build's module file, empty when it has not been built.
Bytes DeviceModule() {
    std::ifstream in(SFX_WINCE_MODULE, std::ios::binary);
    return in ? Bytes(std::istreambuf_iterator<char>(in), {}) : Bytes();
}


TEST_F(ImageLoader, RefusesWhatTheDevicesLoaderRefuses) {
    std::vector<std::pair<std::string, Bytes>> originals = {{"built", BuildDll(DllOptions())}};
    Bytes device = DeviceModule();
    if (!device.empty()) originals.emplace_back("device", device);
    for (const auto& original : originals) {
        for (const device_refusals::Edit& edit : device_refusals::Refused()) {
            Bytes file = original.second;
            edit.apply(file);
            ExpectRefused(original.first + "-" + edit.what + ".dll", file, ERROR_BAD_EXE_FORMAT, edit.reason);
        }
    }
}


TEST_F(ImageLoader, RefusesMalformedAndTruncatedFiles) {
    Bytes good = BuildDll(DllOptions());
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    ExpectRefused("truncated.dll", truncated, ERROR_BAD_EXE_FORMAT, "outside the file");
    Bytes huge = good;
    Put32(huge, OPTIONAL_AT + SIZE_OF_IMAGE, 0xFFFF0000u);
    ExpectRefused("huge.dll", huge, ERROR_BAD_EXE_FORMAT, "image size");
    ExpectRefused("tiny.dll", Bytes{'M', 'Z', 0, 0}, ERROR_BAD_EXE_FORMAT, "not a valid PE image");
    DllOptions program;
    program.characteristics = 0x0102;
    ExpectRefused("program.dll", BuildDll(program), ERROR_BAD_EXE_FORMAT, "not a DLL");
}


TEST_F(ImageLoader, AMissingFileIsNotFound) {
    SetLastError(0);
    std::string path = folder_ + "/absent.dll";
    EXPECT_EQ(LoadLibraryW(Wide(path).c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_NE(AutoLastLoadError().find("absent.dll"), std::string::npos) << AutoLastLoadError();
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}


TEST_F(ImageLoader, LoadsElfObjectsThroughTheDynamicLoader) {
    HMODULE layer = LoadLibraryW(u"libcoredll.so");
    ASSERT_NE(layer, nullptr) << AutoLastLoadError();
    EXPECT_EQ(AutoLastLoadError(), "");
    EXPECT_EQ(layer, GetModuleHandleW(u"libcoredll.so"));
    EXPECT_EQ(GetProcAddress(layer, "GetLastError"), reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&GetLastError)));
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(layer, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(layer));
    EXPECT_FALSE(FreeLibrary(layer));  // that was the one reference LoadLibraryW gave
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}


#if !defined(__arm__)

TEST_F(ImageLoader, RefusesArmCodeWhereItCannotRun) {
    ExpectRefused("arm.dll", BuildDll(DllOptions()), ERROR_BAD_EXE_FORMAT, "does not run");
}

#else

// ---- Mapped and run on ARM --------------------------------------------------

using FormatTimeFn = int (*)(WCHAR* buffer);
using CallThroughFn = int (*)(void* function, int extra);

// An export as the function type it has.
template <typename F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

uintptr_t g_fifthArgumentAt = 0;  // where RecordStack found its fifth argument


// A function of this process as a device DLL's code calls a host service:
// six arguments, two of them on the stack.
__attribute__((noinline)) int RecordStack(int a, int b, int c, int d, int e, int f) {
    g_fifthArgumentAt = reinterpret_cast<uintptr_t>(&e);
    return a * 100000 + b * 10000 + c * 1000 + d * 100 + e * 10 + f;
}


TEST_F(ImageLoader, MapsAwayFromItsBaseRelocatedRunsDllMainAndBindsImports) {
    SetLastError(0);
    HMODULE module = Load("calls.dll", BuildDll(DllOptions()));
    ASSERT_NE(module, nullptr) << AutoLastLoadError();
    EXPECT_EQ(GetLastError(), 0xD1000000u | DLL_PROCESS_ATTACH) << "DllMain's SetLastError did not arrive";
    uintptr_t base = reinterpret_cast<uintptr_t>(module);
    EXPECT_NE(base, 0x10000000u) << "at its preferred base, which the device never gives";
    uint32_t picture;
    std::memcpy(&picture, reinterpret_cast<const void*>(base + DATA_RVA + PICTURE_POINTER), 4);
    EXPECT_EQ(picture, base + RDATA_RVA) << "the data's pointer was not relocated";

    auto formatTime = Export<FormatTimeFn>(module, "FormatTime");
    ASSERT_NE(formatTime, nullptr);
    WCHAR buffer[16] = {};
    EXPECT_EQ(formatTime(buffer), 6);  // the stack arguments (buffer, 16) crossed
    EXPECT_EQ(std::u16string(buffer), u"09:05");

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), 0xD1000000u | DLL_PROCESS_DETACH);
}


// Whether its base is taken or is just where the system would map it next
// (a hole of its size, left free), the image goes elsewhere, relocated.
TEST_F(ImageLoader, NeverGetsItsPreferredBase) {
    Bytes file = BuildDll(DllOptions());
    size_t length = Get32(file, OPTIONAL_AT + SIZE_OF_IMAGE);
    void* taken = mmap(nullptr, 0x10000, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    void* hole = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(taken, MAP_FAILED);
    ASSERT_NE(hole, MAP_FAILED);
    ASSERT_EQ(munmap(hole, length), 0);
    struct Case {
        const char* name;
        void* base;
    } cases[] = {{"taken.dll", taken}, {"hole.dll", hole}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DllOptions options;
        options.imageBase = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(c.base));
        HMODULE module = Load(c.name, BuildDll(options));
        ASSERT_NE(module, nullptr) << AutoLastLoadError();
        EXPECT_NE(static_cast<void*>(module), c.base);
        auto formatTime = Export<FormatTimeFn>(module, "FormatTime");
        ASSERT_NE(formatTime, nullptr);
        WCHAR buffer[16] = {};
        EXPECT_EQ(formatTime(buffer), 6);  // its absolute addresses of data and imports were moved
        EXPECT_EQ(std::u16string(buffer), u"09:05");
        EXPECT_TRUE(FreeLibrary(module));
    }
    munmap(taken, 0x10000);
}


// The device build's module file, mapped away from its base: each word its
// relocations name holds the file's value moved by the difference.
TEST_F(ImageLoader, LoadsTheDeviceModuleRelocated) {
    namespace pe = coredll::module::pe;
    Bytes file = DeviceModule();
    if (file.empty()) GTEST_SKIP() << SFX_WINCE_MODULE << " is not built";
    pe::Headers headers;
    std::string error;
    ASSERT_TRUE(pe::ReadHeaders(pe::Span{file.data(), file.size()}, &headers, &error)) << error;
    Bytes laidOut(headers.sizeOfImage, 0);
    pe::LayOut(pe::Span{file.data(), file.size()}, headers, laidOut.data());
    pe::Span view{laidOut.data(), laidOut.size()};
    std::vector<uint32_t> words;
    std::vector<pe::ImportedModule> imports;
    ASSERT_TRUE(pe::ReadRelocations(view, headers, &words, &error)) << error;
    ASSERT_TRUE(pe::ReadImports(view, headers, &imports, &error)) << error;
    ASSERT_FALSE(words.empty());

    HMODULE module = Load("device.sfx", file);
    ASSERT_NE(module, nullptr) << AutoLastLoadError();
    uintptr_t base = reinterpret_cast<uintptr_t>(module);
    EXPECT_NE(base, headers.imageBase);
    uint32_t delta = static_cast<uint32_t>(base) - headers.imageBase;
    std::vector<uint32_t> slots;  // rewritten by the binding, not by relocation
    for (const pe::ImportedModule& m : imports)
        for (const pe::Import& i : m.imports) slots.push_back(i.slotRva);
    for (uint32_t rva : words) {
        if (std::find(slots.begin(), slots.end(), rva) != slots.end()) continue;
        uint32_t mapped;
        std::memcpy(&mapped, reinterpret_cast<const void*>(base + rva), 4);
        EXPECT_EQ(mapped, Get32(laidOut, rva) + delta) << "the word at 0x" << std::hex << rva;
    }
    EXPECT_TRUE(FreeLibrary(module));
}


TEST_F(ImageLoader, ThunksGiveNativeCodeAnAlignedStack) {
    HMODULE module = Load("through.dll", BuildDll(DllOptions()));
    ASSERT_NE(module, nullptr) << AutoLastLoadError();
    auto callThrough = Export<CallThroughFn>(module, "CallThrough");
    ASSERT_NE(callThrough, nullptr);
    void* thunk = AutoImageCallable(reinterpret_cast<void*>(&RecordStack), 6);
    ASSERT_NE(thunk, nullptr);
    EXPECT_EQ(AutoImageCallable(reinterpret_cast<void*>(&RecordStack), 6), thunk) << "made twice";
    struct Case {
        void* function;
        int extra;  // bytes the caller's stack is off its entry alignment
        bool aligned;
    } cases[] = {
        {thunk, 0, true},
        {thunk, 4, true},
        {reinterpret_cast<void*>(&RecordStack), 0, true},   // the device's code by luck aligned
        {reinterpret_cast<void*>(&RecordStack), 4, false},  // and not: what the thunk is for
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.function == thunk ? "thunk" : "direct") << ", " << c.extra);
        g_fifthArgumentAt = 1;
        EXPECT_EQ(callThrough(c.function, c.extra), 123456);
        EXPECT_EQ(g_fifthArgumentAt % 8 == 0, c.aligned) << "fifth argument at 0x" << std::hex << g_fifthArgumentAt;
    }
    EXPECT_TRUE(FreeLibrary(module));
}


TEST_F(ImageLoader, FindsExportsByNameAndOrdinal) {
    HMODULE module = Load("exports.dll", BuildDll(DllOptions()));
    ASSERT_NE(module, nullptr) << AutoLastLoadError();
    FARPROC byName = GetProcAddress(module, "FormatTime");
    EXPECT_NE(byName, nullptr);
    EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(1)), byName);
    EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(2)), GetProcAddress(module, "CallThrough"));
    struct Missing {
        LPCSTR name;
        const char* what;
    } missing[] = {{"formattime", "another case"}, {"Nothing", "no such name"},
                   {reinterpret_cast<LPCSTR>(3), "ordinal past the last"},
                   {reinterpret_cast<LPCSTR>(0), "ordinal below the base"}};
    for (const Missing& m : missing) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(module, m.name), nullptr) << m.what;
        EXPECT_EQ(GetLastError(), DWORD(m.name ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_PARAMETER)) << m.what;
    }
    EXPECT_TRUE(FreeLibrary(module));
}


TEST_F(ImageLoader, IsFoundByFileNameAndReadsItsOwnResources) {
    HMODULE module = Load("Resources.dll", BuildDll(DllOptions()));
    ASSERT_NE(module, nullptr) << AutoLastLoadError();
    EXPECT_EQ(GetModuleHandleW(u"resources.DLL"), module);
    EXPECT_EQ(GetModuleHandleW(u"RESOURCES"), module);  // ".dll" understood
    EXPECT_EQ(GetModuleHandleW(Wide(folder_ + "/Resources.dll").c_str()), module);

    HRSRC dialog = FindResourceW(module, MAKEINTRESOURCEW(101), RT_DIALOG);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SizeofResource(module, dialog), 5u);  // en-US before German
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, dialog)));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, 5), "en-US");
    EXPECT_EQ(LoadResource(nullptr, dialog), LoadResource(module, dialog));
    EXPECT_EQ(SizeofResource(nullptr, dialog), 5u);
    EXPECT_EQ(FindResourceW(module, u"#101", RT_DIALOG), dialog);

    SetLastError(0);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(102), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(6)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
    HRSRC forged = reinterpret_cast<HRSRC>(reinterpret_cast<uintptr_t>(dialog) + 4);
    EXPECT_EQ(LoadResource(module, forged), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(SizeofResource(module, forged), 0u);

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleW(u"resources.dll"), nullptr);
}


TEST_F(ImageLoader, CountsLoadsAndDetachesOnTheLast) {
    Bytes file = BuildDll(DllOptions());
    HMODULE first = Load("counted.dll", file);
    ASSERT_NE(first, nullptr) << AutoLastLoadError();
    EXPECT_EQ(LoadLibraryW(u"counted.dll"), first);  // by file name, as the device does
    SetLastError(0);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), 0u) << "detached while still loaded";
    EXPECT_EQ(GetModuleHandleW(u"counted.dll"), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), 0xD1000000u | DLL_PROCESS_DETACH);
    EXPECT_EQ(GetModuleHandleW(u"counted.dll"), nullptr);
    SetLastError(0);
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}


TEST_F(ImageLoader, RefusesWhatItCannotBind) {
    struct Case {
        const char* file;
        std::vector<ImportName> imports;
        const char* because;
    } cases[] = {
        {"unknown.dll", {{"NoSuchFunction"}, {"memcpy"}, {"AlsoMissing"}},
         "imports NoSuchFunction, AlsoMissing, which COREDLL.dll does not export"},
        // The layer has it for its own callers; the device's COREDLL has no such export.
        {"lock.dll", {{"LockResource"}}, "imports LockResource, which COREDLL.dll does not export"},
        {"case.dll", {{"getlocaltime"}}, "imports getlocaltime, which"},  // names keep their case
        // The device exports it; this system does not have it.
        {"lacking.dll", {{"WindowFromPoint"}, {"memcpy"}}, "does not have: WindowFromPoint"},
    };
    for (const Case& c : cases) {
        DllOptions options;
        options.extraImports = c.imports;
        ExpectRefused(c.file, BuildDll(options), ERROR_PROC_NOT_FOUND, c.because);
    }
    DllOptions ordinal;
    ordinal.extraImports = {{"", 7}};
    ExpectRefused("ordinal.dll", BuildDll(ordinal), ERROR_PROC_NOT_FOUND, "ordinal 7");
    DllOptions other;
    other.otherModule = "OTHER.dll";
    ExpectRefused("other.dll", BuildDll(other), ERROR_MOD_NOT_FOUND, "OTHER.dll");
}


TEST_F(ImageLoader, ADllMainThatRefusesLeavesNothingLoaded) {
    DllOptions options;
    options.attachAnswer = FALSE;
    ExpectRefused("refuses.dll", BuildDll(options), ERROR_DLL_INIT_FAILED, "DllMain");
    SetLastError(0);
    HMODULE module = Load("after.dll", BuildDll(DllOptions()));
    ASSERT_NE(module, nullptr) << AutoLastLoadError();
    EXPECT_EQ(GetLastError(), 0xD1000000u | DLL_PROCESS_ATTACH);
    EXPECT_TRUE(FreeLibrary(module));
}

#endif

}  // namespace
