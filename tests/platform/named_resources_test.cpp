// named_resources_test.cpp: the system library's resource lookup beyond the
// picker's one dialog: string types and names, "#n" names, the choice among
// languages, and the errors for missing modules, types, names and handles.
// The fixture is a small shared object, named_res.so, that carries
// named_resources.rc the way the module carries its dialog.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <string>

#include "coredll.h"

namespace {

class NamedResources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loaded_ = dlopen("./named_res.so", RTLD_NOW | RTLD_LOCAL);
        if (!loaded_) fprintf(stderr, "dlopen: %s\n", dlerror());
    }

    void SetUp() override {
        ASSERT_NE(loaded_, nullptr);
        module_ = GetModuleHandleW(u"named_res.so");
        ASSERT_NE(module_, nullptr) << "error " << GetLastError();
    }

    // The data of a resource as text, or "(none: error)" when not found.
    std::string Data(LPCWSTR name, LPCWSTR type) {
        SetLastError(0);
        HRSRC resource = FindResourceW(module_, name, type);
        if (!resource) return "(none: " + std::to_string(GetLastError()) + ")";
        const char* data = static_cast<const char*>(LockResource(LoadResource(module_, resource)));
        if (!data) return "(no data)";
        return std::string(data, SizeofResource(module_, resource));
    }

    static void* loaded_;
    HMODULE module_ = nullptr;
};

void* NamedResources::loaded_ = nullptr;

const LPCWSTR RCDATA = MAKEINTRESOURCEW(10);


TEST_F(NamedResources, FindsByNameAndTypeInEveryForm) {
    struct Case {
        const char* what;
        LPCWSTR name;
        LPCWSTR type;
        std::string expected;
    };
    const Case cases[] = {
        {"string name, ordinal type", u"GREETING", RCDATA, "Hello"},
        {"name compared without case", u"greeting", RCDATA, "Hello"},
        {"ordinal type as #10", u"Greeting", u"#10", "Hello"},
        {"string type and name", u"note", u"text", "neutral text"},
        {"ordinal name, string type", MAKEINTRESOURCEW(7), u"MYTYPE", "seven"},
        {"ordinal name as #7", u"#7", u"mytype", "seven"},
        {"only language of its name", u"FAREWELL", RCDATA, "Adieu"},
        {"string name given as ordinal", MAKEINTRESOURCEW(7), RCDATA, "(none: 1814)"},
        {"ordinal name given as string", u"7", u"MYTYPE", "(none: 1814)"},
        {"#n that is not a number", u"#7x", u"MYTYPE", "(none: 1814)"},
        {"name of another type", u"NOTE", RCDATA, "(none: 1814)"},
        {"longer name", u"GREETINGS", RCDATA, "(none: 1814)"},
        {"shorter name", u"GREET", RCDATA, "(none: 1814)"},
        {"missing ordinal type", u"GREETING", MAKEINTRESOURCEW(5), "(none: 1813)"},
        {"missing string type", u"NOTE", u"TEXTS", "(none: 1813)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Data(c.name, c.type), c.expected) << c.what;
    }
}


TEST_F(NamedResources, EnglishIsPreferredOverOtherLanguages) {
    // GREETING exists in German (listed first) and in English (US).
    EXPECT_EQ(Data(u"GREETING", RCDATA), "Hello");
}


TEST_F(NamedResources, ModuleNamesFollowTheSystemsRules) {
    EXPECT_EQ(GetModuleHandleW(u"NAMED_RES.SO"), module_);
    EXPECT_EQ(GetModuleHandleW(u"named_res.so."), module_) << "a trailing dot adds no extension";
    EXPECT_EQ(GetModuleHandleW(u"/no/such/folder/named_res.so"), module_) << "a path is ignored";
    EXPECT_EQ(GetModuleHandleW(u"\\Windows\\Named_Res.so"), module_) << "a path is ignored";
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(u"named_res"), nullptr) << "without an extension .dll is understood";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    EXPECT_NE(GetModuleHandleW(nullptr), nullptr) << "the main program";
    EXPECT_NE(GetModuleHandleW(nullptr), module_);
}


// The handles follow the objects the dynamic loader loads and unloads after
// the first look-up: a copy of the fixture under another name is found once
// loaded, with its own resources, and no longer once unloaded.
TEST_F(NamedResources, ObjectsLoadedAndUnloadedLaterAreSeen) {
    const char* copy = "./named_res_copy.so";
    {
        std::ifstream from("./named_res.so", std::ios::binary);
        std::ofstream to(copy, std::ios::binary);
        to << from.rdbuf();
    }
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(u"named_res_copy.so"), nullptr) << "not loaded yet";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    void* loaded = dlopen(copy, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(loaded, nullptr) << dlerror();
    HMODULE other = GetModuleHandleW(u"named_res_copy.so");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, module_);
    HRSRC resource = FindResourceW(other, u"GREETING", RCDATA);
    ASSERT_NE(resource, nullptr);
    EXPECT_NE(LoadResource(other, resource), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"named_res.so"), module_) << "the first object stays as it was";

    ASSERT_EQ(dlclose(loaded), 0);
    remove(copy);
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleW(u"named_res_copy.so"), nullptr) << "unloaded";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    SetLastError(0);
    EXPECT_EQ(FindResourceW(other, u"GREETING", RCDATA), nullptr) << "its handle names nothing now";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleW(u"named_res.so"), module_);
}


TEST_F(NamedResources, ObjectsWithoutResourcesAndBadHandlesFail) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(nullptr, u"GREETING", RCDATA), nullptr)
        << "a null module is refused, not read as the main program";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_EQ(FindResourceW(GetModuleHandleW(nullptr), u"GREETING", RCDATA), nullptr)
        << "the test program has none";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));

    SetLastError(0);
    EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(0x1230), u"GREETING", RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));

    HRSRC real = FindResourceW(module_, u"GREETING", RCDATA);
    ASSERT_NE(real, nullptr);
    HRSRC bogus = reinterpret_cast<HRSRC>(reinterpret_cast<char*>(real) + 4);
    SetLastError(0);
    EXPECT_EQ(LoadResource(module_, bogus), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    EXPECT_EQ(SizeofResource(module_, bogus), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    SetLastError(0);
    EXPECT_EQ(LoadResource(module_, nullptr), nullptr);
    EXPECT_EQ(SizeofResource(module_, nullptr), 0u);
    EXPECT_EQ(GetLastError(), 0u) << "a null handle leaves the last error alone";

    EXPECT_NE(LoadResource(nullptr, real), nullptr) << "without a module any loaded object's handle";
}

}  // namespace
