// e2e_fixture.h: the shared form scene (the module loaded by the host
// stand-in, form 1 with edit fields 12 and 13 and picker control 3) driven
// by the layer's automation: taps and keys through the window layer's input
// path, and a look at the picker dialog from inside its modal loop. Each
// scene is a fresh host whose verdict at its end must be "clean".
#ifndef TESTS_E2E_FIXTURE_H
#define TESTS_E2E_FIXTURE_H

#include <stdint.h>
#include <string.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coredll_auto.h"
#include "sfxhost/abi.h"  // the dialog's control ids
#include "bound_field_cases.h"
#include "form_scene.h"
#include "screens.h"
#include "sfxhost/host.h"

namespace e2e {

using testscene::BOUND_FIELD;
using testscene::ChooseRow;
using testscene::PickerStep;
using testscene::PressButton;
using testscene::Properties;


// The picker dialog as the user saw it when it had opened.
struct DialogSeen : testscene::PickerSeen {
    int HourItems = 0;
    std::vector<std::string> HourLabels;
    int MinItems = 0;
    std::string MinLabel;
    RECT Window{0, 0, 0, 0};  // the dialog's outer rectangle on the screen
};


// What the user does in the open dialog.
using UserAction = std::function<void(HWND dialog)>;

// Taps the middle of the caption's close button (X).
inline void TapCloseBox(HWND dialog) {
    AutoWindowInfo info;
    ASSERT_TRUE(AutoInspect(dialog, &info));
    ASSERT_LT(info.closeBox.left, info.closeBox.right) << "the dialog has a close button";
    AutoTap(int((info.closeBox.left + info.closeBox.right) / 2),
            int((info.closeBox.top + info.closeBox.bottom) / 2));
}

// Two windows of the application's own beside the form, along the bottom
// of the screen: a tap on the first posts a quit with QuitCode, one on the
// second posts WM_CLOSE to Form, the scene's form. They take their taps in their place among
// the user's input.
struct AppWindows {
    static inline HWND Quit = nullptr, Closer = nullptr, Form = nullptr;
    static inline int QuitCode = 0;

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_LBUTTONDOWN && window == Quit) PostQuitMessage(QuitCode);
        if (message == WM_LBUTTONDOWN && window == Closer) PostMessageW(Form, WM_CLOSE, 0, 0);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Made above every window there is (the form, while its picker is up),
    // none of them activated.
    static void Make() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = u"E2eAppWindow";
        RegisterClassW(&wc);
        int height = GetSystemMetrics(SM_CYSCREEN);
        Quit = CreateWindowExW(0, u"E2eAppWindow", u"Quit", WS_POPUP | WS_VISIBLE, 0, height - 20, 100,
                               20, nullptr, nullptr, nullptr, nullptr);
        Closer = CreateWindowExW(0, u"E2eAppWindow", u"Close", WS_POPUP | WS_VISIBLE, 120, height - 20,
                                 100, 20, nullptr, nullptr, nullptr, nullptr);
    }
};

// One step of the user in the open dialog, through the layer's input.
inline void Act(HWND dialog, const PickerStep& step) {
    switch (step.kind) {
    case PickerStep::KEY: AutoKey((UINT)step.id); break;
    case PickerStep::BUTTON:
        EXPECT_TRUE(AutoTapWindow(GetDlgItem(dialog, step.id))) << "control " << step.id;
        break;
    case PickerStep::ROW:
        EXPECT_TRUE(AutoTapListRow(GetDlgItem(dialog, step.id), step.row))
            << "row " << step.row << " of list " << step.id << " is in view";
        break;
    case PickerStep::CLOSE_BOX: TapCloseBox(dialog); break;
    case PickerStep::APP_QUIT:
        if (!AppWindows::Quit) AppWindows::Make();
        AppWindows::QuitCode = step.id;
        EXPECT_TRUE(AutoTapWindow(AppWindows::Quit));
        break;
    case PickerStep::APP_CLOSES_FORM:
        if (!AppWindows::Closer) AppWindows::Make();
        EXPECT_TRUE(AutoTapWindow(AppWindows::Closer));
        break;
    }
}

inline UserAction PressOk() {
    return [](HWND d) { Act(d, PressButton(IDOK)); };
}

inline UserAction PressCancel() {
    return [](HWND d) { Act(d, PressButton(IDCANCEL)); };
}

// Tens and units of minute mode 0, then OK.
inline UserAction Pick(int hour, int tens, int units) {
    return [=](HWND d) {
        Act(d, ChooseRow(sfxhost::DIALOG_HOUR_LIST, hour));
        Act(d, ChooseRow(sfxhost::DIALOG_MINUTE_LIST, tens));
        Act(d, ChooseRow(sfxhost::DIALOG_UNIT_LIST, units));
        Act(d, PressButton(IDOK));
    };
}


class Scene : public ::testing::Test,
              protected testscene::SceneIds,
              public testscene::BoundFieldDriver {
public:
    // The user of the shared bound-field cases, through the layer's input.
    void BeginScene(const Properties& properties, const std::string& text) override {
        Begin(properties, text);
    }
    sfxhost::Host& SceneHost() override { return host(); }
    const testscene::SceneIds& Ids() const override { return *this; }
    testscene::PickerSeen TapBoundField(const testscene::PickerSteps& steps) override {
        UserAction act;
        if (!steps.empty()) {
            act = [steps](HWND d) {
                for (const PickerStep& step : steps) Act(d, step);
            };
        }
        WhenPickerOpens(act);
        TapField(edit);
        return seen;
    }

protected:
    void TearDown() override {
        End();
        AutoResetTimeAndLocale();
    }

    // A fresh host with the module loaded and form 1 holding two edit fields
    // (numbers 12 and 13, the first holding fieldText) and a picker control
    // (number 3) with these properties; with run, the form is running, its
    // start-up messages handled, and the recorder on.
    void Begin(const Properties& properties, const std::string& fieldText = "9:05 PM",
               bool run = true) {
        End();
        AutoResetWindows();
        if (screen_) {
            AutoSetScreenSize(screen_->width, screen_->height);
            AutoSystemMetrics metrics;
            metrics.highResolution = screen_->highResolution;
            AutoSetSystemMetrics(metrics);
        }
        AutoSetTapDelivery(tapDelivery);
        AutoSetQuitModel(quitModel);
        AppWindows::Quit = AppWindows::Closer = AppWindows::Form = nullptr;
        ::testing::AssertionResult begun =
            testscene::FormScene::Begin(scene_, properties, fieldText, run);
        static_cast<testscene::SceneIds&>(*this) = *scene_;
        ASSERT_TRUE(begun);
        AppWindows::Form = host().FormWindow(form);
        if (run) FormFillsAHighResolutionScreen();
    }

    // sfxhost lays its form out for 240 x 320; a host aware of the high
    // resolution lays it over the whole screen, and the picker, as wide as
    // the form's client area, then has room for its template's 378 pixels.
    // Begin does it for a form it opens; a test that opens the form itself
    // calls it after.
    void FormFillsAHighResolutionScreen() {
        if (screen_ && screen_->highResolution)
            MoveWindow(host().FormWindow(form), 0, 0, screen_->width, screen_->height, FALSE);
    }

    // A scene begun without running: the form opened now, recording.
    void RunForm() { ASSERT_TRUE(scene_->Run(true)); }

    // Closes the form, unloads the module and asks the host for its verdict.
    void End() {
        if (!scene_) return;
        testscene::FormScene::End(scene_);
        AutoResetWindows();
    }

    sfxhost::Host& host() { return scene_->host(); }

    // When the picker's modal loop runs dry: look at the dialog, then act as
    // the user. With no action given the dialog is cancelled, so that a
    // picker that should not have opened still ends (and is seen).
    void WhenPickerOpens(UserAction act = UserAction()) {
        seen = DialogSeen();
        AutoSetIdleHook([this, act] {
            HWND dialog = GetActiveWindow();
            if (!dialog || dialog == host().FormWindow(form)) {
                ADD_FAILURE() << "a modal loop waits, but the active window is not a dialog";
                PostQuitMessage(0);
                return false;
            }
            Look(dialog);
            if (act)
                act(dialog);
            else
                Act(dialog, PressButton(IDCANCEL));
            return false;  // one dialog, one look
        });
    }

    // The bound field tapped by the user, and the host's loop run dry.
    void TapField(uint32_t control) {
        ASSERT_TRUE(AutoTapWindow(host().ControlWindow(control)));
        host().RunMessages();
    }

    // The picker's record as the host holds it (through its instance data);
    // null when the control has none.
    sfxhost::PickerRecordView* Record(uint32_t control = 0) {
        return (sfxhost::PickerRecordView*)host().InstanceData(control ? control : picker);
    }

    // The recorded calls without the record look-ups, in order.
    std::vector<std::string> Calls() const {
        std::vector<std::string> briefs;
        for (const sfxhost::ServiceCall& call : scene_->host().Calls())
            if (call.Slot != sfxhost::SLOT_GET_INSTANCE_DATA) briefs.push_back(call.Brief());
        return briefs;
    }

    // Recorded calls of one slot.
    std::vector<sfxhost::ServiceCall> CallsOf(int slot) const { return scene_->CallsOf(slot); }

    std::string SetTextBrief(uint32_t control, const std::string& text) const {
        return "SetControlText " + sfxhost::Hex(scene_->host().FocusValue(control)) + " \"" + text +
               "\" " + std::to_string(text.size());
    }

    std::string AfterChangeBrief() const {
        return "AfterTextChange " + sfxhost::Hex(scene_->host().LastContext());
    }

    DialogSeen seen;
    // The screen the scene runs on; null for the layer's default, 240 x 320.
    const screens::Screen* screen_ = nullptr;
    // How the user's taps reach the queue in the scenes begun from now on.
    AutoTapDelivery tapDelivery = AutoTapDelivery::STYLUS;
    // What PostQuitMessage leaves in the scenes begun from now on.
    AutoQuitModel quitModel = AutoQuitModel::ONE_FLAG;

private:
    void Look(HWND dialog) {
        seen.Opened = true;
        AutoWindowInfo info;
        if (AutoInspect(dialog, &info)) seen.Caption = info.text;
        seen.OwnerEnabled = IsWindowEnabled(host().FormWindow(form)) != 0;
        GetWindowRect(dialog, &seen.Window);
        if (AutoInspect(GetDlgItem(dialog, sfxhost::DIALOG_HOUR_LIST), &info)) {
            seen.HourItems = (int)info.items.size();
            seen.HourTop = info.topIndex;
            seen.HourSel = info.selection;
            seen.HourLabels = info.items;
        }
        if (AutoInspect(GetDlgItem(dialog, sfxhost::DIALOG_MINUTE_LIST), &info)) {
            seen.MinItems = (int)info.items.size();
            seen.MinSel = info.selection;
        }
        if (AutoInspect(GetDlgItem(dialog, sfxhost::DIALOG_UNIT_LIST), &info)) {
            seen.UnitsVisible = info.visible;
            seen.UnitSel = info.selection;
        }
        if (AutoInspect(GetDlgItem(dialog, sfxhost::DIALOG_MINUTE_LABEL), &info)) seen.MinLabel = info.text;
    }

    std::unique_ptr<testscene::FormScene> scene_;
};

}  // namespace e2e

#endif
