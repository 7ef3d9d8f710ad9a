// running_form.cpp: a form while it runs: its window and edit windows made
// with the system's window calls, the host's message loop, and the filters
// of the form's instances seeing its messages.
#include <string.h>

#include "host_internal.h"

namespace sfxhost {

namespace {

const WCHAR FORM_CLASS[] = SFXHOST_WIDE("SfxHostForm");
const WCHAR EDIT_CLASS[] = SFXHOST_WIDE("EDIT");
const WCHAR BUTTON_CLASS[] = SFXHOST_WIDE("BUTTON");
const WCHAR STATIC_CLASS[] = SFXHOST_WIDE("STATIC");


HINSTANCE ProgramInstance() {
    return GetModuleHandleW(nullptr);
}


// The form whose window this is, or null.
Form* FormOf(Host::Impl& h, HWND window) {
    if (!window) return nullptr;
    for (auto& entry : h.Forms)
        if (entry.second.Window == window) return &entry.second;
    return nullptr;
}


// True when child is a window inside the form's window.
bool InsideForm(HWND form, HWND child) {
    for (HWND w = child ? GetParent(child) : nullptr; w; w = GetParent(w))
        if (w == form) return true;
    return false;
}


// What a notification tells the form about its controls: the edit that took
// the focus, the button that was clicked.
void NoteNotification(Host::Impl& h, Form& form, WPARAM wParam, LPARAM lParam) {
    HWND from = (HWND)lParam;
    if (!from) return;  // a menu or accelerator command
    if (HIWORD(wParam) == EN_SETFOCUS) form.FocusWindow = from;
    if (HIWORD(wParam) == BN_CLICKED) {
        for (uint32_t handle : form.Controls) {
            Control* control = h.FindControl(handle);
            if (control && control->Type == Control::BUTTON && control->Window == from)
                control->Clicks++;
        }
    }
}


// On deactivation the form keeps the control that has the focus, if one
// has (a form disabled under a dialog has lost it already, and keeps the one
// it had before). On activation it gives the focus back to that control,
// while it is still a visible, enabled window of the form; true when it did.
void SaveFocus(Form& form) {
    HWND focus = GetFocus();
    if (InsideForm(form.Window, focus)) form.FocusWindow = focus;
}

bool RestoreFocus(Form& form) {
    HWND focus = form.FocusWindow;
    if (!focus || !IsWindow(focus) || !InsideForm(form.Window, focus)) return false;
    if (!IsWindowVisible(focus) || !IsWindowEnabled(focus)) return false;
    SetFocus(focus);
    return true;
}


// The form's window procedure. Notifications that the controls send to it
// (WM_COMMAND) go to the filters before the default handling; everything
// else reaches the filters from the message loop. Activation keeps and
// gives back the focus of the form's controls; WM_CLOSE closes the form.
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Host* host = Host::Current();
    Host::Impl* state = CurrentState();
    Form* form = state ? FormOf(*state, window) : nullptr;
    if (form && message == WM_COMMAND) NoteNotification(*state, *form, wParam, lParam);
    if (form && message == WM_CLOSE) {
        // The form's window closed (also from inside a dialog's loop): the
        // form closes, its instances first.
        host->CloseForm(form->Id);
        return 0;
    }
    if (form && message == WM_ACTIVATE) {
        if (LOWORD(wParam) == WA_INACTIVE) {
            SaveFocus(*form);
        } else if (RestoreFocus(*form)) {
            return 0;
        }
    }
    if (host && message == WM_COMMAND && state->InRunningForm(window)) {
        MSG msg;
        memset(&msg, 0, sizeof msg);
        msg.hwnd = window;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        if (state->FilterAll(msg)) return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}


// A child window of the form for an edit control or a button.
HWND MakeControlWindow(HWND form, const Control& control) {
    bool button = control.Type == Control::BUTTON;
    std::vector<WCHAR> text = AnsiToUtf16(control.Text);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                  (button ? (DWORD)BS_PUSHBUTTON : (DWORD)(WS_BORDER | ES_AUTOHSCROLL));
    Rect r = control.Box;
    return CreateWindowExW(0, button ? BUTTON_CLASS : EDIT_CLASS, text.data(), style, r.Left, r.Top,
                           r.Right - r.Left, r.Bottom - r.Top, form,
                           (HMENU)(uintptr_t)control.Number, ProgramInstance(), nullptr);
}

}  // namespace


bool Host::Impl::InRunningForm(HWND window) {
    auto found = Forms.find(Running);
    if (found == Forms.end() || !found->second.Window || !window) return false;
    for (HWND w = window; w; w = GetParent(w))
        if (w == found->second.Window) return true;
    return false;
}


bool Host::Impl::FilterAll(const MSG& message) {
    auto found = Forms.find(Running);
    if (found == Forms.end() || !Handlers[ENTRY_FILTER]) return false;
    bool claimed = false;
    // A copy: a filter may run a nested loop in which the form changes.
    std::vector<uint32_t> controls = found->second.Controls;
    for (uint32_t handle : controls) {
        Control* control = FindControl(handle);
        if (!control || control->Type != Control::EXTENSION || !control->Created) continue;
        uint8_t handled = Host::Current()->Filter(handle, message);
        FilterCall call;
        call.Window = message.hwnd;
        call.Message = message.message;
        call.WParam = message.wParam;
        call.LParam = message.lParam;
        call.Control = handle;
        call.Handled = handled;
        FilterLog.push_back(call);
        if (handled == HANDLED_CLAIMED) claimed = true;
    }
    return claimed;
}


bool Host::OpenForm(int id) {
    Impl& h = *impl_;
    auto found = h.Forms.find(id);
    if (found == h.Forms.end()) {
        Violation("OpenForm of form " + std::to_string(id) + ", which does not exist");
        return false;
    }
    Form& form = found->second;
    if (form.Window) return true;
    if (!h.ClassRegistered) {
        WNDCLASSW wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = &FormProc;
        wc.hInstance = ProgramInstance();
        wc.lpszClassName = FORM_CLASS;
        if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            Violation("the form window class cannot be registered (error " +
                      std::to_string(GetLastError()) + ")");
            return false;
        }
        h.ClassRegistered = true;
    }
    std::vector<WCHAR> title = AnsiToUtf16(form.Title);
    form.Window = CreateWindowExW(0, FORM_CLASS, title.data(), WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                                  0, 0, FORM_WIDTH, FORM_HEIGHT, nullptr, nullptr, ProgramInstance(),
                                  nullptr);
    if (!form.Window) {
        Violation("the window of form " + std::to_string(id) + " cannot be made (error " +
                  std::to_string(GetLastError()) + ")");
        return false;
    }
    h.Running = id;
    form.FocusWindow = nullptr;
    for (uint32_t handle : form.Controls) {
        Control& control = h.Controls[handle];
        if (control.Type == Control::EXTENSION) continue;
        control.Window = MakeControlWindow(form.Window, control);
        if (!control.Window)
            Violation(std::string(control.Type == Control::BUTTON ? "the button" : "the edit") +
                      " window of control " + std::to_string(control.Number) + " cannot be made");
    }
    SetActiveWindow(form.Window);
    std::vector<uint32_t> controls = form.Controls;
    for (uint32_t handle : controls)
        if (h.Controls[handle].Type == Control::EXTENSION) CreateInstance(handle);
    for (const Label& label : form.Labels) {
        std::vector<WCHAR> text = AnsiToUtf16(label.Text);
        const Rect& r = label.Box;
        if (!CreateWindowExW(0, STATIC_CLASS, text.data(), WS_CHILD | WS_VISIBLE | SS_LEFT, r.Left, r.Top,
                             r.Right - r.Left, r.Bottom - r.Top, form.Window, nullptr, ProgramInstance(), nullptr))
            Violation("the window of a label of form " + std::to_string(id) + " cannot be made");
    }
    return true;
}


void Host::CloseForm(int id) {
    Impl& h = *impl_;
    auto found = h.Forms.find(id);
    if (found == h.Forms.end() || !found->second.Window) return;
    std::vector<uint32_t> controls = found->second.Controls;
    for (uint32_t handle : controls) {
        Control& control = h.Controls[handle];
        if (control.Type == Control::EXTENSION && control.Created && h.Handlers[ENTRY_DESTROY])
            DestroyInstance(handle);
    }
    for (uint32_t handle : controls) {
        Control& control = h.Controls[handle];
        if (control.Window) {
            // The window's text is the control's from now on.
            control.Text = ControlText(handle);
            control.Window = nullptr;
        }
    }
    HWND window = found->second.Window;
    found->second.Window = nullptr;  // no longer the form's: its activation keeps no focus
    found->second.FocusWindow = nullptr;
    DestroyWindow(window);
}


HWND Host::FormWindow(int id) const {
    auto found = impl_->Forms.find(id);
    return found == impl_->Forms.end() ? nullptr : found->second.Window;
}


HWND Host::ControlWindow(uint32_t handle) const {
    Control* control = impl_->FindControl(handle);
    return control ? control->Window : nullptr;
}


// Tab in a control of the running form moves the focus to the next edit
// field or button in the form's order (Shift-Tab: the previous), round the
// end, as a form does; the field that takes it sees EN_SETFOCUS.
static void MoveFocus(Host::Impl& h, HWND from, bool back) {
    auto form = h.Forms.find(h.Running);
    if (form == h.Forms.end()) return;
    std::vector<HWND> stops;
    size_t at = 0;
    for (uint32_t handle : form->second.Controls) {
        auto control = h.Controls.find(handle);
        if (control == h.Controls.end() || !control->second.Window) continue;
        if (control->second.Window == from) at = stops.size();
        stops.push_back(control->second.Window);
    }
    if (stops.size() < 2 || stops[at] != from) return;
    size_t n = stops.size();
    for (size_t step = 1; step < n; ++step) {
        HWND next = stops[back ? (at + n - step) % n : (at + step) % n];
        if (IsWindowVisible(next) && IsWindowEnabled(next)) {
            SetFocus(next);
            return;
        }
    }
}


int Host::RunMessages(int limit) {
    Impl& h = *impl_;
    int taken = 0;
    MSG msg;
    while (taken < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ++taken;
        if (msg.message == WM_QUIT) {
            h.Quits.push_back((int)msg.wParam);
            break;
        }
        bool claimed = false;
        HWND form = h.Forms.count(h.Running) ? h.Forms[h.Running].Window : nullptr;
        // WM_COMMAND for the form itself reaches the filters in its procedure.
        bool in_procedure = msg.hwnd == form && msg.message == WM_COMMAND;
        if (!in_procedure && h.InRunningForm(msg.hwnd)) claimed = h.FilterAll(msg);
        if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_SHIFT)
            h.ShiftDown = msg.message == WM_KEYDOWN;
        if (!claimed) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && form && msg.hwnd != form &&
                h.InRunningForm(msg.hwnd) && GetFocus() == msg.hwnd)
                MoveFocus(h, msg.hwnd, h.ShiftDown);
        }
    }
    return taken;
}


const std::vector<int>& Host::Quits() const {
    return impl_->Quits;
}


const std::vector<FilterCall>& Host::FilterCalls() const {
    return impl_->FilterLog;
}


void Host::ClearFilterCalls() {
    impl_->FilterLog.clear();
}


// ---- Controls backed by windows --------------------------------------------

std::string WindowText(HWND window) {
    int length = GetWindowTextLengthW(window);
    std::vector<WCHAR> wide((size_t)length + 1, 0);
    int got = GetWindowTextW(window, wide.data(), length + 1);
    return Utf16ToAnsi(wide.data(), got > 0 ? (size_t)got : 0);
}


void SetWindowText8(HWND window, const std::string& text) {
    std::vector<WCHAR> wide = AnsiToUtf16(text);
    SetWindowTextW(window, wide.data());
}


Rect WindowBox(HWND window, HWND form) {
    RECT r;
    Rect box;
    if (!GetWindowRect(window, &r)) return box;
    POINT corner = {r.left, r.top};
    if (form) ScreenToClient(form, &corner);
    box.Left = corner.x;
    box.Top = corner.y;
    box.Right = corner.x + (r.right - r.left);
    box.Bottom = corner.y + (r.bottom - r.top);
    return box;
}

}  // namespace sfxhost
