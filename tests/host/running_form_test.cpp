// A running form, end to end: the host's form window with its edit windows,
// taps and keys through the layer's input path, the host's message loop
// handing the form's messages to the module's filter, and the focus and
// LastFocus the filter keeps. What a tap on the bound field writes is in the
// bound-field cases of the end-to-end suite.
#include <stdint.h>
#include <string.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "coredll_auto.h"
#include "module_fixture.h"

using namespace sfxhost;
using namespace moduletest;
using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

class RunningForm : public ::testing::Test, protected testscene::SceneIds {
protected:
    void SetUp() override {
        AutoResetWindows();
        AutoResetTimeAndLocale();
        ASSERT_TRUE(scene.Load());
        scene.AddForm();
        static_cast<testscene::SceneIds&>(*this) = scene;
    }

    void TearDown() override {
        scene.End();
        AutoResetWindows();
    }

    // A picker control bound by these properties, and the form running.
    void Run(const std::map<std::string, std::string>& properties) {
        picker = scene.AddPicker(properties);
        ASSERT_TRUE(scene.Run(false));
    }

    // When the picker's modal loop runs dry: note the dialog's caption and
    // end it with this button (IDOK or IDCANCEL).
    void WhenPickerOpens(int button) {
        AutoWhenIdle([this, button] {
            HWND dialog = GetActiveWindow();
            AutoWindowInfo info;
            if (dialog && dialog != host.FormWindow(form) && AutoInspect(dialog, &info)) {
                captions.push_back(info.text);
                AutoTapWindow(GetDlgItem(dialog, button));
            }
        });
    }

    PickerRecordView Record() {
        PickerRecordView view;
        memset(&view, 0, sizeof view);
        const void* record = host.InstanceData(picker);
        if (record) memcpy(&view, record, sizeof view);
        return view;
    }

    std::vector<std::string> Briefs(int slot) {
        std::vector<std::string> briefs;
        for (const ServiceCall& call : host.Calls())
            if (call.Slot == slot) briefs.push_back(call.Brief());
        return briefs;
    }

    testscene::FormScene scene;
    Host& host = scene.host();
    std::vector<std::string> captions;
};


TEST_F(RunningForm, TheFormIsMadeOfRealWindows) {
    Run({{"EDITCTRL", "%F001.C012"}});
    HWND window = host.FormWindow(form);
    ASSERT_NE(window, nullptr);
    HWND field = host.ControlWindow(edit);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(GetParent(field), window);
    EXPECT_EQ(GetDlgCtrlID(field), 12);
    AutoWindowInfo info;
    ASSERT_TRUE(AutoInspect(field, &info));
    EXPECT_EQ(info.className, "EDIT");
    EXPECT_EQ(info.text, "9:05 PM");
    Rect box = host.ControlRect(edit);
    EXPECT_EQ(box.Left, 10);
    EXPECT_EQ(box.Top, 20);
    EXPECT_EQ(box.Right, 110);
    EXPECT_EQ(box.Bottom, 40);
    EXPECT_NE(host.InstanceData(picker), nullptr) << "the form's instance is created";
    EXPECT_EQ(Record().EditCtrl, edit);
}


TEST_F(RunningForm, AllowedEditsLetTheUserTypeUntilAnArrowKey) {
    Run({{"EDITCTRL", "%F001.C012"}, {"ALLOWEDITS", "1"}, {"TIMEFORMAT", "2"}});
    WhenPickerOpens(IDOK);
    ASSERT_TRUE(AutoTapWindow(host.ControlWindow(edit)));
    host.RunMessages();
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(Record().LastFocus, host.FocusValue(edit));

    // Back into the field: a tap inside it keeps LastFocus, so the picker
    // stays shut, the text is not read and the field keeps the focus.
    host.Record(true);
    SetFocus(nullptr);
    ASSERT_TRUE(AutoTapWindow(host.ControlWindow(edit)));
    host.RunMessages();
    EXPECT_EQ(captions.size(), 1u);
    // The tap's point in the field's own client area (inside its border).
    RECT r;
    GetWindowRect(host.ControlWindow(edit), &r);
    POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(host.ControlWindow(edit), &centre);
    EXPECT_THAT(Briefs(SLOT_HIT_TEST_CONTROL),
                ElementsAre("HitTestControl " + Hex(edit) + " " + std::to_string(centre.x) + " " +
                            std::to_string(centre.y)));
    for (const ServiceCall& call : host.Calls()) {
        if (call.Slot == SLOT_HIT_TEST_CONTROL) {
            EXPECT_EQ(call.Result & 0xFF, 1u) << "inside the field";
        }
    }
    EXPECT_TRUE(Briefs(SLOT_GET_CONTROL_TEXT).empty());
    EXPECT_EQ(host.FocusControl(), edit);
    AutoType("x");
    host.RunMessages();
    EXPECT_EQ(host.ControlText(edit), "21:05x");

    AutoKey(VK_LEFT);
    host.RunMessages();
    EXPECT_EQ(Record().LastFocus, host.FocusValue(edit));
    AutoKey(VK_UP);
    host.RunMessages();
    EXPECT_EQ(Record().LastFocus, 0u);
}


TEST_F(RunningForm, ATapOnTheFormOutsideTheFieldForgetsTheLastFocus) {
    Run({{"EDITCTRL", "%F001.C012"}, {"ENABLED", "0"}, {"ALLOWEDITS", "1"}});
    ASSERT_TRUE(AutoTapWindow(host.ControlWindow(edit)));
    host.RunMessages();
    ASSERT_EQ(Record().LastFocus, host.FocusValue(edit));
    host.Record(true);
    POINT inside_form = {200, 200};
    ClientToScreen(host.FormWindow(form), &inside_form);
    AutoTap(inside_form.x, inside_form.y);
    host.RunMessages();
    EXPECT_THAT(Briefs(SLOT_HIT_TEST_CONTROL), ElementsAre("HitTestControl " + Hex(edit) + " 200 200"));
    EXPECT_EQ(Record().LastFocus, 0u);
}


TEST_F(RunningForm, FocusOnAnotherFieldIsRecordedWithoutAPicker) {
    Run({{"EDITCTRL", "%F001.C012"}});
    WhenPickerOpens(IDCANCEL);
    ASSERT_TRUE(AutoTapWindow(host.ControlWindow(other)));
    host.RunMessages();
    EXPECT_TRUE(captions.empty());
    EXPECT_EQ(host.FocusControl(), other);
    EXPECT_EQ(Record().LastFocus, host.FocusValue(other));
}


TEST_F(RunningForm, OnlyTheRunningFormsMessagesReachTheFilter) {
    Run({{"EDITCTRL", "%F001.C012"}});
    HWND stranger = CreateWindowExW(0, SFXHOST_WIDE("EDIT"), SFXHOST_WIDE(""), WS_VISIBLE, 150, 0, 50,
                                    20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(stranger, nullptr);
    PostMessageW(host.FormWindow(form), WM_APP + 1, 7, 9);
    PostMessageW(stranger, WM_APP + 2, 0, 0);
    PostMessageW(host.ControlWindow(other), WM_APP + 3, 0, 0);
    host.RunMessages();
    std::vector<UINT> seen;
    for (const FilterCall& call : host.FilterCalls()) {
        if (call.Message >= WM_APP) seen.push_back(call.Message);
        EXPECT_EQ(call.Handled, 0);
    }
    EXPECT_THAT(seen, ElementsAre((UINT)WM_APP + 1, (UINT)WM_APP + 3));
    DestroyWindow(stranger);
}

}  // namespace
