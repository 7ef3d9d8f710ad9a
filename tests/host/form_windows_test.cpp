// The host's running form on every target that runs: real windows of the
// system (the Linux layer, or Windows itself under Wine), the focus moved by
// the system, and the form's messages reaching the module's filter. No
// picker opens here, so nothing waits for a user.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "module_fixture.h"

using namespace sfxhost;
using namespace moduletest;

namespace {

class FormWindows : public LoadedModule {
protected:
    void TearDown() override {
        host.CloseForm(form);
        LoadedModule::TearDown();
    }

    uint32_t OpenWithPicker(const std::map<std::string, std::string>& properties) {
        uint32_t picker = host.AddExtension(form, 3, properties);
        EXPECT_TRUE(host.OpenForm(form));
        host.RunMessages();
        host.ClearFilterCalls();
        return picker;
    }

    uint32_t LastFocus(uint32_t picker) {
        PickerRecordView view;
        const void* record = host.InstanceData(picker);
        if (!record) return 0xDEADDEADu;
        memcpy(&view, record, sizeof view);
        return view.LastFocus;
    }

    std::string WindowText(HWND window) {
        WCHAR wide[64] = {0};
        int length = GetWindowTextW(window, wide, 64);
        std::string text;
        for (int i = 0; i < length; ++i) text += (char)wide[i];
        return text;
    }
};


TEST_F(FormWindows, EditControlsAreEditWindowsOfTheForm) {
    uint32_t picker = OpenWithPicker({{"EDITCTRL", "%F001.C013"}});
    HWND field = host.ControlWindow(edit);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(GetParent(field), host.FormWindow(form));
    EXPECT_EQ(GetDlgCtrlID(field), 12);
    EXPECT_EQ(WindowText(field), "9:05 PM");
    Rect box = host.ControlRect(edit);
    EXPECT_EQ(box.Left, 10);
    EXPECT_EQ(box.Top, 20);
    EXPECT_EQ(box.Right, 110);
    EXPECT_EQ(box.Bottom, 40);

    host.SetText(edit, "10:15");
    EXPECT_EQ(WindowText(field), "10:15");
    EXPECT_EQ(host.ControlText(edit), "10:15");
    EXPECT_NE(host.InstanceData(picker), nullptr) << "opening the form created the instance";
}


TEST_F(FormWindows, TheBoundFieldsSetFocusReachesTheFilter) {
    uint32_t picker = OpenWithPicker({{"EDITCTRL", "%F001.C012"}, {"ENABLED", "0"}});
    host.Record(true);
    host.SetFocusControl(edit);
    host.RunMessages();

    bool setfocus = false;
    for (const FilterCall& call : host.FilterCalls()) {
        EXPECT_EQ(call.Control, picker);
        EXPECT_EQ(call.Handled, 0);
        if (call.Message == WM_COMMAND && HIWORD(call.WParam) == EN_SETFOCUS &&
            LOWORD(call.WParam) == 12)
            setfocus = true;
    }
    EXPECT_TRUE(setfocus);
    // A disabled picker only takes the focus away and remembers the field.
    EXPECT_EQ(LastFocus(picker), host.FocusValue(edit));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(host.FocusControl(), 0u);
    std::vector<std::string> calls = host.Briefs();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "GetFocusControl"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "GetControlText " + Hex(edit)), calls.end());
}


TEST_F(FormWindows, AnotherFieldsFocusIsRememberedAndKept) {
    uint32_t picker = OpenWithPicker({{"EDITCTRL", "%F001.C012"}});
    host.SetFocusControl(other);
    host.RunMessages();
    EXPECT_EQ(host.FocusControl(), other);
    EXPECT_EQ(LastFocus(picker), host.FocusValue(other));
}


TEST_F(FormWindows, PostedMessagesOfTheFormReachTheFilterBeforeDispatch) {
    OpenWithPicker({});
    PostMessageW(host.FormWindow(form), WM_APP + 1, 7, 9);
    PostMessageW(host.ControlWindow(other), WM_APP + 2, 0, 0);
    host.RunMessages();
    std::vector<UINT> seen;
    for (const FilterCall& call : host.FilterCalls()) {
        if (call.Message >= WM_APP) seen.push_back(call.Message);
        EXPECT_EQ(call.Handled, 0);
    }
    EXPECT_THAT(seen, ::testing::ElementsAre((UINT)WM_APP + 1, (UINT)WM_APP + 2));
}


TEST_F(FormWindows, ClosingTheFormDestroysItsInstancesAndWindows) {
    uint32_t picker = OpenWithPicker({});
    HWND window = host.FormWindow(form);
    host.SetText(edit, "7:00");
    host.CloseForm(form);
    EXPECT_EQ(host.InstanceData(picker), nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(host.ControlText(edit), "7:00") << "the text outlives the window";
    EXPECT_EQ(host.Memory().Live().size(), 1u) << "only the globals block is left";
}

}  // namespace


namespace {

// The filter with no instance current leaves the host's flag as it was and
// asks nothing but the instance; with one, it clears the flag.
TEST_F(LoadedModule, TheFilterTouchesTheFlagOnlyWithAnInstance) {
    uint32_t picker = MakePicker({});
    MSG message;
    memset(&message, 0, sizeof message);
    message.message = WM_KEYDOWN;
    message.wParam = VK_LEFT;
    host.Record(true);
    EXPECT_EQ(host.Filter(0, message), HANDLED_INITIAL);
    EXPECT_THAT(host.Briefs(), ::testing::ElementsAre("GetInstanceData"));
    host.ClearCalls();
    EXPECT_EQ(host.Filter(picker, message), 0);
    EXPECT_THAT(host.Briefs(), ::testing::ElementsAre("GetInstanceData"));
}

}  // namespace
