// file_name_test.cpp: the module finds its dialog template through its own
// file name, ztk_hourdial.sfx. Under another name it still loads and
// answers its methods, but the picker never opens: method 1 hands back -1,
// as for a cancel, and nothing is left behind.
#include <stdio.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "coredll_auto.h"
#include "form_scene.h"
#include "sfxhost/host.h"

namespace e2e {
namespace {

using sfxhost::Arg;

bool CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in.good() && out.good();
}

TEST(ModuleFileName, OnlyUnderItsOwnNameDoesThePickerOpen) {
    // A copy in capitals (a device's file names are not case-sensitive) and
    // one under another name.
    const std::string capitals = "ZTK_HOURDIAL.SFX", renamed = "file_name_test_hourdial.sfx";
    ASSERT_TRUE(CopyFile(testscene::MODULE_FILE, capitals));
    ASSERT_TRUE(CopyFile(testscene::MODULE_FILE, renamed));
    struct Case {
        const char* file;
        bool opens;
    };
    const Case cases[] = {
        {testscene::MODULE_FILE, true}, {capitals.c_str(), true}, {renamed.c_str(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        AutoResetWindows();
        sfxhost::Host host;
        ASSERT_TRUE(host.Load(c.file)) << host.LoadError();
        int form = host.AddForm("Form");
        uint32_t picker = host.AddExtension(form, 3, {});
        ASSERT_TRUE(host.OpenForm(form));
        host.RunMessages();

        bool opened = false;
        AutoSetIdleHook([&opened] {
            HWND dialog = AutoFindWindow("#32770", "Pick");
            if (!dialog) return false;
            opened = true;
            AutoTapWindow(GetDlgItem(dialog, IDOK));
            return false;
        });
        sfxhost::MethodResult result =
            host.CallMethod(picker, 1, {Arg::Int(9), Arg::Int(30), Arg::Str("Pick")});
        AutoSetIdleHook(nullptr);
        EXPECT_EQ(opened, c.opens);
        EXPECT_TRUE(result.Called);
        EXPECT_EQ(result.Number, c.opens ? 9 * 3600 + 30 * 60 : -1);
        EXPECT_TRUE(IsWindowEnabled(host.FormWindow(form))) << "the form takes input again";
        host.CloseForm(form);
        host.RunMessages();
        host.Unload();
        EXPECT_EQ(host.Verdict(), "clean");
    }
    AutoResetWindows();
    remove(capitals.c_str());
    remove(renamed.c_str());
}

}  // namespace
}  // namespace e2e
