// wine_fixture.h: the built module file loaded by the host stand-in on the
// real Windows API (under Wine), its running form made of real windows, and a
// user at the keyboard and mouse: input goes in through SendInput, the way a
// person's would, while the picker's modal loop runs. The user acts from a
// thread timer set before the picker is called (the modal loop dispatches its
// WM_TIMER), finds the dialog by its caption, looks at it once, then takes one
// step per tick so that each step's input has been handled before the next.
#ifndef TESTS_WINE_FIXTURE_H
#define TESTS_WINE_FIXTURE_H

#include <stdint.h>
#include <string.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "running_on_wine.h"
#include "sfxhost/abi.h"  // the dialog's control ids
#include "bound_field_cases.h"
#include "form_scene.h"
#include "narrow.h"
#include "sfxhost/host.h"
#include "sfxhost/system.h"

namespace winetest {

using testscene::Properties;


const UINT TICK_MS = 30;          // between two steps of the user
const int PATIENCE_TICKS = 200;   // about 6 s for the dialog to show or close


// ---- Real input -------------------------------------------------------------

inline std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}


using testsupport::Narrow;


inline std::string TextOf(HWND window) {
    WCHAR text[256] = {0};
    GetWindowTextW(window, text, 256);
    return Narrow(text);
}


// One key pressed and let go.
inline void Key(WORD virtualKey) {
    INPUT input[2];
    memset(input, 0, sizeof input);
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = virtualKey;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    UINT sent = SendInput(2, input, sizeof(INPUT));
    EXPECT_EQ(sent, 2u) << "SendInput of key 0x" << std::hex << virtualKey;
}


// The pointer moved to a screen point, then the left button pressed and let
// go there. Absolute coordinates are normalised to 0..65535 over the screen.
// Each event carries the point (MOUSEEVENTF_MOVE): a button event without it
// happens wherever the pointer is by then, and the display's own pointer
// motion may have moved it meanwhile.
inline void Click(POINT at) {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3];
    memset(input, 0, sizeof input);
    for (INPUT& one : input) {
        one.type = INPUT_MOUSE;
        one.mi.dx = (LONG)(((int64_t)at.x * 65536 + width / 2) / width);
        one.mi.dy = (LONG)(((int64_t)at.y * 65536 + height / 2) / height);
        one.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    input[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    UINT sent = SendInput(3, input, sizeof(INPUT));
    EXPECT_EQ(sent, 3u) << "SendInput of a click at " << at.x << "," << at.y;
}


// The pointer moved to a screen point with the left button going down
// there, or coming up: half of a click, as a stylus gives it.
inline void PressButton(POINT at, bool down) {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input;
    memset(&input, 0, sizeof input);
    input.type = INPUT_MOUSE;
    input.mi.dx = (LONG)(((int64_t)at.x * 65536 + width / 2) / width);
    input.mi.dy = (LONG)(((int64_t)at.y * 65536 + height / 2) / height);
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE |
                       (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    UINT sent = SendInput(1, &input, sizeof(INPUT));
    EXPECT_EQ(sent, 1u) << "SendInput of the button " << (down ? "down" : "up") << " at " << at.x
                        << "," << at.y;
}


// A tap as a stylus gives it: the button goes down at once; it comes up
// only at the first message the thread takes after it took the button-down
// (a WH_GETMESSAGE hook sees every message taken), so while the button-down
// is handled no button-up is queued. Lift lets it up at the latest.
class StylusTap {
public:
    explicit StylusTap(POINT at) : at_(at) {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, &StylusTap::Hook, nullptr, GetCurrentThreadId());
        EXPECT_NE(hook_, nullptr) << "SetWindowsHookExW";
        PressButton(at_, true);
    }
    ~StylusTap() {
        Lift();
        if (hook_) UnhookWindowsHookEx(hook_);
        if (current_ == this) current_ = nullptr;
    }
    StylusTap(const StylusTap&) = delete;
    StylusTap& operator=(const StylusTap&) = delete;

    void Lift() {
        if (lifted_) return;
        lifted_ = true;
        PressButton(at_, false);
    }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION && wParam == PM_REMOVE && current_) current_->Taken(*(const MSG*)lParam);
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    void Taken(const MSG& message) {
        if (downTaken_) {
            Lift();
        } else if (message.message == WM_LBUTTONDOWN) {
            downTaken_ = true;
        }
    }

    static StylusTap* current_;
    POINT at_;
    HHOOK hook_ = nullptr;
    bool downTaken_ = false, lifted_ = false;
};

inline StylusTap* StylusTap::current_ = nullptr;


// The middle of a window, in screen coordinates.
inline POINT CenterOf(HWND window) {
    RECT r = {0, 0, 0, 0};
    GetWindowRect(window, &r);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return p;
}


// The middle of a list row, in screen coordinates; false when the row is out
// of the list's view.
inline bool RowCenter(HWND list, int row, POINT* at) {
    RECT item, client;
    if (SendMessageW(list, LB_GETITEMRECT, (WPARAM)row, (LPARAM)&item) == LB_ERR) return false;
    GetClientRect(list, &client);
    if (item.top < client.top || item.bottom > client.bottom) return false;
    at->x = (item.left + item.right) / 2;
    at->y = (item.top + item.bottom) / 2;
    ClientToScreen(list, at);
    return true;
}


// Whole rows a list shows at once.
inline int RowsInView(HWND list) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(list, &client);
    int height = (int)SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    return height > 0 ? (client.bottom - client.top) / height : 0;
}


inline int Selection(HWND dialog, int id) {
    return (int)SendMessageW(GetDlgItem(dialog, id), LB_GETCURSEL, 0, 0);
}


// ---- The user ---------------------------------------------------------------

// One thing the user does in the open dialog, on one tick.
using Step = std::function<void(HWND dialog)>;

inline Step Press(WORD virtualKey) {
    return [=](HWND) { Key(virtualKey); };
}

inline Step ClickControl(int id) {
    return [=](HWND dialog) {
        HWND control = GetDlgItem(dialog, id);
        ASSERT_NE(control, nullptr) << "control " << id;
        Click(CenterOf(control));
    };
}

// A click on a point of the dialog's client area.
inline Step ClickAt(int x, int y) {
    return [=](HWND dialog) {
        POINT at = {x, y};
        ClientToScreen(dialog, &at);
        Click(at);
    };
}

inline Step ClickRow(int id, int row) {
    return [=](HWND dialog) {
        POINT at;
        ASSERT_TRUE(RowCenter(GetDlgItem(dialog, id), row, &at))
            << "row " << row << " of list " << id << " is in view";
        HWND list = GetDlgItem(dialog, id);
        EXPECT_EQ(WindowFromPoint(at), list) << "row " << row << " of list " << id << " at "
                                             << at.x << "," << at.y << " is on top";
        Click(at);
    };
}


// A click on the caption's close button: the first point from the caption's
// right end, along its middle, that the window says is HTCLOSE.
// Two windows of the application's own beside the form, above every other
// window and never activated, along the bottom of the screen: a click on the
// first posts a quit with QuitCode, one on the second posts WM_CLOSE to Form.
// They take their clicks in their place among the user's input.
struct AppWindows {
    static inline HWND Quit = nullptr, Closer = nullptr, Form = nullptr;
    static inline int QuitCode = 0;

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
        if (message == WM_LBUTTONDOWN && window == Quit) PostQuitMessage(QuitCode);
        if (message == WM_LBUTTONDOWN && window == Closer) PostMessageW(Form, WM_CLOSE, 0, 0);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    static void Make() {
        if (Quit) return;
        WNDCLASSW wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"WineAppWindow";
        RegisterClassW(&wc);
        int bottom = GetSystemMetrics(SM_CYSCREEN);
        DWORD ex = WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
        Quit = CreateWindowExW(ex, L"WineAppWindow", L"Quit", WS_POPUP, 0, bottom - 30, 100, 30, nullptr,
                               nullptr, wc.hInstance, nullptr);
        Closer = CreateWindowExW(ex, L"WineAppWindow", L"Close", WS_POPUP, 120, bottom - 30, 100, 30,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(Quit, SW_SHOWNOACTIVATE);
        ShowWindow(Closer, SW_SHOWNOACTIVATE);
    }
    static void Destroy() {
        if (Quit) DestroyWindow(Quit);
        if (Closer) DestroyWindow(Closer);
        Quit = Closer = nullptr;
    }
};

inline Step ClickAppQuit(int code) {
    return [=](HWND) {
        AppWindows::QuitCode = code;
        Click(CenterOf(AppWindows::Quit));
    };
}

inline Step ClickAppClose() {
    return [](HWND) { Click(CenterOf(AppWindows::Closer)); };
}


inline Step ClickCloseBox() {
    return [](HWND dialog) {
        RECT r = {0, 0, 0, 0};
        GetWindowRect(dialog, &r);
        int y = r.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
        for (int x = r.right - 1; x > r.left; --x) {
            if (SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE) continue;
            POINT at = {x - GetSystemMetrics(SM_CXSIZE) / 4, y};
            if (SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)) != HTCLOSE) at.x = x;
            Click(at);
            return;
        }
        ADD_FAILURE() << "no close button found in the caption";
    };
}


// The picker dialog as the user found it when it had opened.
struct DialogSeen : testscene::PickerSeen {
    HWND Owner = nullptr;       // the dialog's owner window
    bool Foreground = false;    // the dialog was the foreground window
    HWND Capture = nullptr;     // the window that had the mouse captured
    int Focus = 0;              // id of the control with the focus
    RECT Window = {0, 0, 0, 0};
    RECT Client = {0, 0, 0, 0};  // the dialog's client rectangle
    RECT TemplateClient = {0, 0, 126, 103};  // the template's size, in pixels once seen
    int HourItems = 0, HourRows = 0;
    int MinItems = 0, MinRows = 0;
    int MinItemHeight = 0, MinOuterHeight = 0;  // the minute list's item and window heights
    LONG MinExStyle = 0;
    std::string MinLabel;
    std::vector<std::wstring> HourLabels;  // the hour list's rows, in order
};


// The user at the screen for one picker: set before the call that opens it.
// When the dialog with this caption is up, it is looked at, then each step
// runs on its own tick. When the steps are done and the dialog is still up
// after a while, it is cancelled with a failure, so no test waits for ever.
class User {
public:
    User(const std::string& caption, std::vector<Step> steps)
        : caption_(Wide(caption)), steps_(std::move(steps)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, TICK_MS, &User::Tick);
        EXPECT_NE(timer_, 0u) << "SetTimer";
    }

    ~User() {
        if (timer_) KillTimer(nullptr, timer_);
        if (current_ == this) current_ = nullptr;
    }

    User(const User&) = delete;
    User& operator=(const User&) = delete;

    DialogSeen seen;
    std::vector<int> focusAfterStep;  // id of the focused control after each step
    std::vector<int> hourSelAfterStep;
    bool forcedClosed = false;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (current_) current_->OnTick();
    }

    void OnTick() {
        HWND dialog = FindWindowW(L"#32770", caption_.c_str());
        if (!dialog || !IsWindowVisible(dialog)) {
            if (++idle_ > PATIENCE_TICKS && timer_) {
                KillTimer(nullptr, timer_);
                timer_ = 0;
            }
            return;
        }
        idle_ = 0;
        if (!seen.Opened) {
            Look(dialog);
            return;
        }
        if (next_ > 0) {
            HWND focus = GetFocus();
            focusAfterStep.push_back(focus ? GetDlgCtrlID(focus) : 0);
            hourSelAfterStep.push_back(Selection(dialog, sfxhost::DIALOG_HOUR_LIST));
        }
        // Input goes to the window in front: the user waits until the picker
        // is there (the system may still be activating it) before each step.
        // A picker that never comes to the front would get none of the input,
        // which would land in whatever window is there: the test fails and the
        // picker is cancelled.
        if (next_ < steps_.size() && GetForegroundWindow() != dialog) {
            if (++waits_ < PATIENCE_TICKS) {
                SetForegroundWindow(dialog);
                return;
            }
            ADD_FAILURE() << "the picker \"" << Narrow(caption_.c_str())
                          << "\" never became the foreground window (the foreground is \""
                          << TextOf(GetForegroundWindow()) << "\")";
            Cancel(dialog);
            return;
        }
        if (next_ < steps_.size()) {
            steps_[next_++](dialog);
            return;
        }
        if (++late_ > PATIENCE_TICKS / 4) {
            ADD_FAILURE() << "the picker \"" << Narrow(caption_.c_str())
                          << "\" is still up after the user's last step";
            Cancel(dialog);
        }
    }

    void Cancel(HWND dialog) {
        forcedClosed = true;
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        late_ = waits_ = 0;
        next_ = steps_.size();
    }

    void Look(HWND dialog) {
        seen.Opened = true;
        seen.Caption = TextOf(dialog);
        seen.Owner = GetWindow(dialog, GW_OWNER);
        seen.OwnerEnabled = seen.Owner && IsWindowEnabled(seen.Owner);
        seen.Foreground = GetForegroundWindow() == dialog;
        seen.Capture = GetCapture();
        HWND focus = GetFocus();
        seen.Focus = focus ? GetDlgCtrlID(focus) : 0;
        GetWindowRect(dialog, &seen.Window);
        GetClientRect(dialog, &seen.Client);
        MapDialogRect(dialog, &seen.TemplateClient);
        HWND hours = GetDlgItem(dialog, sfxhost::DIALOG_HOUR_LIST);
        seen.HourItems = (int)SendMessageW(hours, LB_GETCOUNT, 0, 0);
        seen.HourTop = (int)SendMessageW(hours, LB_GETTOPINDEX, 0, 0);
        seen.HourSel = (int)SendMessageW(hours, LB_GETCURSEL, 0, 0);
        for (int row = 0; row < seen.HourItems; ++row) {
            WCHAR label[256] = {0};
            if (SendMessageW(hours, LB_GETTEXTLEN, (WPARAM)row, 0) < 256)
                SendMessageW(hours, LB_GETTEXT, (WPARAM)row, (LPARAM)label);
            seen.HourLabels.push_back(label);
        }
        HWND minutes = GetDlgItem(dialog, sfxhost::DIALOG_MINUTE_LIST);
        seen.MinItems = (int)SendMessageW(minutes, LB_GETCOUNT, 0, 0);
        seen.MinSel = (int)SendMessageW(minutes, LB_GETCURSEL, 0, 0);
        seen.HourRows = RowsInView(hours);
        seen.MinRows = RowsInView(minutes);
        seen.MinItemHeight = (int)SendMessageW(minutes, LB_GETITEMHEIGHT, 0, 0);
        RECT outer = {0, 0, 0, 0};
        GetWindowRect(minutes, &outer);
        seen.MinOuterHeight = outer.bottom - outer.top;
        seen.MinExStyle = GetWindowLongW(minutes, GWL_EXSTYLE);
        HWND units = GetDlgItem(dialog, sfxhost::DIALOG_UNIT_LIST);
        seen.UnitsVisible = IsWindowVisible(units) != 0;
        seen.UnitSel = (int)SendMessageW(units, LB_GETCURSEL, 0, 0);
        seen.MinLabel = TextOf(GetDlgItem(dialog, sfxhost::DIALOG_MINUTE_LABEL));
    }

    static User* current_;
    std::wstring caption_;
    std::vector<Step> steps_;
    size_t next_ = 0;
    UINT_PTR timer_ = 0;
    int idle_ = 0, late_ = 0, waits_ = 0;
};

inline User* User::current_ = nullptr;


// ---- The scene ----------------------------------------------------------------

// The shared form scene, running, driven through SendInput: form 1 with edit
// fields 12 (holding fieldText) and 13 and picker control 3 with the given
// properties. At the end the form closes, the module unloads and the host's
// verdict must be "clean".
class WineScene : public ::testing::Test,
                  protected testscene::SceneIds,
                  public testscene::BoundFieldDriver {
public:
    // The user of the shared bound-field cases, through SendInput: keys,
    // clicks on the buttons and on list rows. Every picker the tap opens is
    // owned by the form, and finds the mouse free: the field had the tap's
    // button-up and let the capture go.
    void BeginScene(const Properties& properties, const std::string& text) override {
        Begin(properties, text);
        caption_ = properties.count("FORMTITLE") ? properties.at("FORMTITLE") : std::string();
    }
    sfxhost::Host& SceneHost() override { return host(); }
    const testscene::SceneIds& Ids() const override { return *this; }
    testscene::PickerSeen TapBoundField(const testscene::PickerSteps& steps) override {
        std::vector<Step> user;
        for (const testscene::PickerStep& step : steps) {
            if (step.kind == testscene::PickerStep::KEY) user.push_back(Press((WORD)step.id));
            if (step.kind == testscene::PickerStep::BUTTON) user.push_back(ClickControl(step.id));
            if (step.kind == testscene::PickerStep::ROW) user.push_back(ClickRow(step.id, step.row));
            if (step.kind == testscene::PickerStep::CLOSE_BOX) user.push_back(ClickCloseBox());
            if (step.kind == testscene::PickerStep::APP_QUIT) user.push_back(ClickAppQuit(step.id));
            if (step.kind == testscene::PickerStep::APP_CLOSES_FORM) user.push_back(ClickAppClose());
        }
        // All at once: every step's input queued before the loop reads any.
        if (stepsTogether && !user.empty()) {
            std::vector<Step> all = std::move(user);
            user = {[all](HWND dialog) {
                for (const Step& step : all) step(dialog);
            }};
        }
        DialogSeen seen = TapField(edit, caption_, std::move(user));
        if (seen.Opened) {
            if (FormWindow()) {  // unless the form closed meanwhile
                EXPECT_EQ(seen.Owner, FormWindow()) << "the picker's owner";
            }
            // A stylus still down keeps the field's capture until it lifts.
            if (!stylusTaps) {
                EXPECT_EQ(seen.Capture, nullptr) << "the field let the capture go";
            }
        }
        return seen;
    }

protected:
    void TearDown() override { End(); }

    void Begin(const Properties& properties, const std::string& fieldText = "9:05 PM") {
        ::testing::AssertionResult begun = testscene::FormScene::Begin(scene_, properties, fieldText);
        static_cast<testscene::SceneIds&>(*this) = *scene_;
        ASSERT_TRUE(begun);
    }

    void End() { testscene::FormScene::End(scene_); }

    sfxhost::Host& host() { return scene_->host(); }
    HWND FormWindow() { return host().FormWindow(form); }

    // Script method 1 or 2 of the picker control, with a user who waits for
    // the dialog with this caption and does these steps.
    sfxhost::MethodResult Pick(const std::vector<sfxhost::Arg>& args, const std::string& caption,
                               std::vector<Step> steps, DialogSeen* seen = nullptr,
                               User** keep = nullptr) {
        int method = args.size() == 3 ? 1 : 2;
        user_.reset(new User(caption, std::move(steps)));
        sfxhost::MethodResult result = host().CallMethod(picker, method, args);
        if (seen) *seen = user_->seen;
        if (keep) *keep = user_.get();
        return result;
    }

    // The bound field tapped with the mouse (with stylusTaps, as a stylus
    // taps), the host's loop run until its queue is dry, a user waiting for
    // the picker and doing these steps.
    DialogSeen TapField(uint32_t control, const std::string& caption, std::vector<Step> steps) {
        user_.reset(new User(caption, std::move(steps)));
        POINT at = CenterOf(host().ControlWindow(control));
        if (!stylusTaps) {
            Click(at);
            host().RunMessages();
            return user_->seen;
        }
        // The display's own pointer motion, left from the last case, settles
        // first: the stylus does not hover, but the shared pointer does.
        SetCursorPos(at.x, at.y);
        for (int i = 0; i < 10; i++) {
            Sleep(10);
            host().RunMessages();
        }
        StylusTap tap(at);
        host().RunMessages();
        tap.Lift();  // if nothing was taken after the button-down
        host().RunMessages();
        return user_->seen;
    }

    // Taps of the shared bound-field cases come as a stylus gives them.
    bool stylusTaps = false;
    // The steps of a case are done in one go, in one tick of the user.
    bool stepsTogether = false;

    std::vector<sfxhost::ServiceCall> CallsOf(int slot) const { return scene_->CallsOf(slot); }


private:
    std::unique_ptr<testscene::FormScene> scene_;
    std::unique_ptr<User> user_;
    std::string caption_;
};

}  // namespace winetest

#endif
