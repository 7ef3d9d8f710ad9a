// running_form.cpp: a form while it runs: its window and edit windows made
// with the system's window calls, the host's message loop, and the filters
// of the form's instances seeing its messages.
#include <string.h>

#include "host_internal.h"

namespace sfxhost {

namespace {

const WCHAR FORM_CLASS[] = SFXHOST_WIDE("SfxHostForm");
const WCHAR EDIT_CLASS[] = SFXHOST_WIDE("EDIT");
const int FORM_WIDTH = 240;   // the device's screen
const int FORM_HEIGHT = 320;


std::string Narrow(const WCHAR* wide, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += wide[i] < 0x100 ? (char)wide[i] : '?';
    return text;
}


HINSTANCE ProgramInstance() {
    return GetModuleHandleW(nullptr);
}


// The form's window procedure. Notifications that the controls send to it
// (WM_COMMAND) go to the filters before the default handling; everything
// else reaches the filters from the message loop.
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Host* host = Host::Current();
    if (host && message == WM_COMMAND && host->State().InRunningForm(window)) {
        MSG msg;
        memset(&msg, 0, sizeof msg);
        msg.hwnd = window;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        if (host->State().FilterAll(msg)) return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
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
    std::vector<WCHAR> title = Widen(form.Title);
    form.Window = CreateWindowExW(0, FORM_CLASS, title.data(), WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                                  0, 0, FORM_WIDTH, FORM_HEIGHT, nullptr, nullptr, ProgramInstance(),
                                  nullptr);
    if (!form.Window) {
        Violation("the window of form " + std::to_string(id) + " cannot be made (error " +
                  std::to_string(GetLastError()) + ")");
        return false;
    }
    h.Running = id;
    for (uint32_t handle : form.Controls) {
        Control& control = h.Controls[handle];
        if (control.Type != Control::EDIT) continue;
        std::vector<WCHAR> text = Widen(control.Text);
        Rect r = control.Box;
        control.Window = CreateWindowExW(
            0, EDIT_CLASS, text.data(), WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
            r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, form.Window,
            (HMENU)(uintptr_t)control.Number, ProgramInstance(), nullptr);
        if (!control.Window)
            Violation("the edit window of control " + std::to_string(control.Number) +
                      " cannot be made");
    }
    SetActiveWindow(form.Window);
    std::vector<uint32_t> controls = form.Controls;
    for (uint32_t handle : controls)
        if (h.Controls[handle].Type == Control::EXTENSION) CreateInstance(handle);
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
    DestroyWindow(found->second.Window);
    found->second.Window = nullptr;
}


HWND Host::FormWindow(int id) const {
    auto found = impl_->Forms.find(id);
    return found == impl_->Forms.end() ? nullptr : found->second.Window;
}


HWND Host::ControlWindow(uint32_t handle) const {
    Control* control = impl_->FindControl(handle);
    return control ? control->Window : nullptr;
}


int Host::RunMessages(int limit) {
    Impl& h = *impl_;
    int taken = 0;
    MSG msg;
    while (taken < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ++taken;
        if (msg.message == WM_QUIT) break;
        bool claimed = false;
        HWND form = h.Forms.count(h.Running) ? h.Forms[h.Running].Window : nullptr;
        // WM_COMMAND for the form itself reaches the filters in its procedure.
        bool in_procedure = msg.hwnd == form && msg.message == WM_COMMAND;
        if (!in_procedure && h.InRunningForm(msg.hwnd)) claimed = h.FilterAll(msg);
        if (!claimed) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return taken;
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
    return Narrow(wide.data(), got);
}


void SetWindowText8(HWND window, const std::string& text) {
    std::vector<WCHAR> wide = Widen(text);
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
