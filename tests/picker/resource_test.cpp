// resource_test.cpp: the picker's dialog template as the built module file
// carries it, read back the way the module reads it: GetModuleHandleW by the
// module's file name, FindResourceW, LoadResource, SizeofResource. The same
// source runs against the real resource section on Windows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module_resource.h"
#include "platform.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace {

const WCHAR* const MODULE_NAME = WIDE("ztk_hourdial.sfx");
const LPCWSTR DIALOG_TYPE = MAKEINTRESOURCEW(5);  // RT_DIALOG
const int DIALOG_ID = 101;
const size_t TEMPLATE_SIZE = 274;

// Loads the module file beside the test program once for the whole suite.
class PickerResource : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#if defined(_WIN32)
        loaded_ = LoadLibraryW(L"ztk_hourdial.sfx");
#elif defined(SFX_DEVICE_MODULE)
        // The device's PE file is mapped by the layer, not by dlopen.
        loaded_ = LoadLibraryW(u"./ztk_hourdial.sfx");
#else
        loaded_ = dlopen("./ztk_hourdial.sfx", RTLD_NOW | RTLD_LOCAL);
        if (!loaded_) fprintf(stderr, "dlopen: %s\n", dlerror());
#endif
    }

    void SetUp() override {
        ASSERT_NE(loaded_, nullptr) << "the module file ztk_hourdial.sfx did not load";
        module_ = GetModuleHandleW(MODULE_NAME);
        ASSERT_NE(module_, nullptr) << "GetModuleHandleW(ztk_hourdial.sfx), error " << GetLastError();
    }

    // The template bytes as LoadResource gives them.
    std::vector<unsigned char> TemplateBytes() {
        return testsupport::ModuleResourceBytes(module_, DIALOG_ID, DIALOG_TYPE);
    }

    static void* loaded_;
    HMODULE module_ = nullptr;
};

void* PickerResource::loaded_ = nullptr;


// Reads a dialog template field by field, keeping the offset.
struct TemplateReader {
    const std::vector<unsigned char>& bytes;
    size_t at = 0;
    bool overrun = false;

    uint16_t Word() {
        if (at + 2 > bytes.size()) {
            overrun = true;
            return 0;
        }
        uint16_t value = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
        at += 2;
        return value;
    }
    uint32_t Dword() {
        uint32_t low = Word();
        return low | (static_cast<uint32_t>(Word()) << 16);
    }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    // A string field: "" for an empty one; an ordinal as "#n".
    std::string Text() {
        uint16_t first = Word();
        if (first == 0xFFFF) return "#" + std::to_string(Word());
        std::string text;
        for (uint16_t unit = first; unit != 0 && !overrun; unit = Word()) {
            text += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        return text;
    }
    void AlignDword() { at = (at + 3) & ~static_cast<size_t>(3); }
};


struct ItemCase {
    const char* what;
    size_t offset;  // where the DWORD-aligned item begins
    uint32_t style;
    int16_t x, y, cx, cy;
    uint16_t id;
    const char* windowClass;  // ordinal as "#n"
    const char* text;
};

const ItemCase ITEMS[] = {
    {"OK button", 52, 0x50010001, 81, 77, 37, 14, 1, "#128", "OK"},
    {"Cancel button", 84, 0x50010000, 81, 56, 37, 14, 2, "#128", "Cancel"},
    {"Hour label", 124, 0x50020000, 5, 0, 17, 8, 0xFFFF, "#130", "Hour"},
    {"hour list", 160, 0x50A10001, 4, 9, 32, 87, 1000, "#131", ""},
    {"Min label", 188, 0x50020000, 47, 0, 13, 8, 1003, "#130", "Min"},
    {"minute list", 220, 0x50A10001, 46, 9, 11, 52, 1001, "#131", ""},
    {"units list", 248, 0x50810001, 59, 9, 11, 87, 1002, "#131", ""},
};


TEST_F(PickerResource, TemplateHasItsSizeAndAlignedAddress) {
    HRSRC resource = FindResourceW(module_, MAKEINTRESOURCEW(DIALOG_ID), DIALOG_TYPE);
    ASSERT_NE(resource, nullptr) << "error " << GetLastError();
    EXPECT_EQ(SizeofResource(module_, resource), TEMPLATE_SIZE);
    HGLOBAL data = LoadResource(module_, resource);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 4, 0u) << "a template starts DWORD-aligned";
}


TEST_F(PickerResource, HeaderFieldsAreExact) {
    std::vector<unsigned char> bytes = TemplateBytes();
    ASSERT_EQ(bytes.size(), TEMPLATE_SIZE);
    TemplateReader in{bytes};
    EXPECT_EQ(in.Dword(), 0x80C808C0u) << "style";
    EXPECT_EQ(in.Dword(), 0u) << "extended style";
    EXPECT_EQ(in.Word(), 7u) << "item count";
    EXPECT_EQ(in.Short(), 0) << "x";
    EXPECT_EQ(in.Short(), 0) << "y";
    EXPECT_EQ(in.Short(), 126) << "cx";
    EXPECT_EQ(in.Short(), 103) << "cy";
    EXPECT_EQ(in.Text(), "") << "menu";
    EXPECT_EQ(in.Text(), "") << "class";
    EXPECT_EQ(in.Text(), "Dialog") << "caption";
    EXPECT_EQ(in.Word(), 8u) << "font size";
    EXPECT_EQ(in.Text(), "System") << "typeface";
    EXPECT_EQ(in.at, 52u) << "header length";
    EXPECT_FALSE(in.overrun);
}


TEST_F(PickerResource, ItemsAreExactAndDwordAligned) {
    std::vector<unsigned char> bytes = TemplateBytes();
    ASSERT_EQ(bytes.size(), TEMPLATE_SIZE);
    TemplateReader in{bytes};
    in.at = 18;  // behind the fixed header
    in.Text();
    in.Text();
    in.Text();
    in.Word();
    in.Text();
    for (const ItemCase& item : ITEMS) {
        SCOPED_TRACE(item.what);
        in.AlignDword();
        EXPECT_EQ(in.at, item.offset) << "item start";
        EXPECT_EQ(in.Dword(), item.style) << "style";
        EXPECT_EQ(in.Dword(), 0u) << "extended style";
        EXPECT_EQ(in.Short(), item.x) << "x";
        EXPECT_EQ(in.Short(), item.y) << "y";
        EXPECT_EQ(in.Short(), item.cx) << "cx";
        EXPECT_EQ(in.Short(), item.cy) << "cy";
        EXPECT_EQ(in.Word(), item.id) << "id";
        EXPECT_EQ(in.Text(), item.windowClass) << "class";
        EXPECT_EQ(in.Text(), item.text) << "text";
        EXPECT_EQ(in.Word(), 0u) << "creation data";
    }
    EXPECT_EQ(in.at, TEMPLATE_SIZE) << "the last item ends the template";
    EXPECT_FALSE(in.overrun);
}


TEST_F(PickerResource, ModuleNameIsComparedWithoutCase) {
    EXPECT_EQ(GetModuleHandleW(WIDE("ZTK_HourDial.SFX")), module_);
}


TEST_F(PickerResource, MissingModuleTypeAndNameSetTheirErrors) {
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(WIDE("ztk_hourdial2.sfx")), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    SetLastError(0);
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(102), DIALOG_TYPE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

    SetLastError(0);
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(DIALOG_ID), MAKEINTRESOURCEW(6)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}


TEST_F(PickerResource, NumberTextNamesTheSameResource) {
    HRSRC byNumber = FindResourceW(module_, MAKEINTRESOURCEW(DIALOG_ID), DIALOG_TYPE);
    HRSRC byText = FindResourceW(module_, WIDE("#101"), WIDE("#5"));
    ASSERT_NE(byNumber, nullptr);
    EXPECT_EQ(byText, byNumber);
}

}  // namespace
