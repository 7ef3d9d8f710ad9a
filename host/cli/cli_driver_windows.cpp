// cli_driver_windows.cpp: the driver on Windows: the same actions posted to
// the real windows, the next step from a timer while the loop waits, and
// nothing drawn.
#include "cli_driver.h"

#include <wchar.h>

#include "cli_module_clock.h"
#include "sfxhost/host.h"

namespace cli {

std::string ProgramFolder(const char* argv0) {
    char buffer[1024];
    DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    bool known = length > 0 && length < sizeof buffer;
    return FolderOf(known ? std::string(buffer, length) : std::string(argv0 ? argv0 : ""));
}


int VisibleRows(HWND list) {
    RECT client;
    LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    if (GetClientRect(list, &client) && height > 0 && height != LB_ERR)
        return (int)((client.bottom - client.top) / height);
    return 0;
}


namespace {

const WCHAR DRIVER_CLASS[] = L"SfxHostDriver";
const UINT_PTR DRIVER_TIMER = 1;
const UINT DRIVER_PERIOD_MS = 5;
// Posted to the driver between keys: Shift down (wParam 1) or up (0) in the
// thread's key state, as the keys behind it are read.
const UINT DRIVER_SHIFT = WM_APP + 1;

HWND g_driver = nullptr;
std::function<bool()> g_step;


// A posted key changes no key state, while the dialog manager asks
// GetKeyState(VK_SHIFT) whether Tab goes back: so Shift is set in the
// thread's key state as the keys it holds are read, and cleared after them.
void SetShiftState(bool down) {
    BYTE keys[256];
    if (!GetKeyboardState(keys)) return;
    const BYTE state = down ? 0x80 : 0;
    keys[VK_SHIFT] = state;
    keys[VK_LSHIFT] = state;
    SetKeyboardState(keys);
}


LRESULT CALLBACK DriverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == DRIVER_SHIFT) {
        SetShiftState(wParam != 0);
        return 0;
    }
    if (message == WM_TIMER && wParam == DRIVER_TIMER) {
        // One step per tick, taken only while nothing else waits, so that each
        // step finds the windows as the messages before it left them.
        MSG pending;
        if (PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE) && pending.message != WM_TIMER)
            return 0;
        if (!g_step || !g_step()) {
            KillTimer(window, DRIVER_TIMER);
            g_step = nullptr;
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}


HWND Driver() {
    if (g_driver) return g_driver;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &DriverProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = DRIVER_CLASS;
    RegisterClassW(&wc);
    g_driver = CreateWindowExW(0, DRIVER_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    return g_driver;
}


void PostTap(HWND window, int x, int y) {
    LPARAM point = MAKELPARAM(x, y);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(window, WM_LBUTTONUP, 0, point);
}


BOOL CALLBACK FindDialogProc(HWND window, LPARAM found) {
    WCHAR name[16] = {};
    GetClassNameW(window, name, 16);
    if (IsWindowVisible(window) && wcscmp(name, L"#32770") == 0) {
        *(HWND*)found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace


bool CanRender() { return false; }
std::string RenderWindow(HWND) { return std::string(); }
std::string RenderScreen() { return std::string(); }
const char* NoRenderReason() {
    return "the dialog is a real window on this target; it cannot be drawn as text";
}


HWND FindDialog() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindDialogProc, (LPARAM)&found);
    return found;
}


void TapWindow(HWND window) {
    WCHAR name[16] = {};
    GetClassNameW(window, name, 16);
    if (_wcsicmp(name, L"Button") == 0) {
        PostMessageW(window, BM_CLICK, 0, 0);
        return;
    }
    RECT r;
    GetClientRect(window, &r);
    PostTap(window, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}


// What a click on the close box does: the system command that closes.
void TapCloseBox(HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }


void TapClientPoint(HWND window, int x, int y) {
    POINT point = {x, y};
    HWND child = ChildWindowFromPointEx(window, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!child) child = window;
    if (child != window) MapWindowPoints(window, child, &point, 1);
    PostTap(child, point.x, point.y);
}


bool TapListRow(HWND list, int row) {
    RECT item, client;
    if (SendMessageW(list, LB_GETITEMRECT, (WPARAM)row, (LPARAM)&item) == LB_ERR) return false;
    GetClientRect(list, &client);
    if (item.top < client.top || item.bottom > client.bottom) return false;
    PostTap(list, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    return true;
}


void PressKeyIn(HWND window, UINT virtual_key) {
    PostMessageW(window, WM_KEYDOWN, virtual_key, 1);
    PostMessageW(window, WM_KEYUP, virtual_key, 0xC0000001);
}


void PressKey(UINT virtual_key, bool shift) {
    HWND target = GetFocus();
    if (!target) target = GetActiveWindow();
    if (shift) {
        PostMessageW(Driver(), DRIVER_SHIFT, 1, 0);
        PostMessageW(target, WM_KEYDOWN, VK_SHIFT, 1);
    }
    PostMessageW(target, WM_KEYDOWN, virtual_key, 1);
    PostMessageW(target, WM_KEYUP, virtual_key, 0xC0000001);
    if (shift) {
        PostMessageW(target, WM_KEYUP, VK_SHIFT, 0xC0000001);
        PostMessageW(Driver(), DRIVER_SHIFT, 0, 0);
    }
}


void TypeText(const std::string& text) {
    HWND target = GetFocus();
    for (WCHAR c : sfxhost::Utf8ToUtf16(text)) PostMessageW(target, WM_CHAR, (WPARAM)c, 1);
}


// The module's own imports of the clock lead to the scenario's.
bool SetFixedClock(const SYSTEMTIME& now, std::string* why) { return SetModuleClock(&now, why); }
bool UseRealClock(std::string* why) { return SetModuleClock(nullptr, why); }


bool SetLocale(const std::string&, std::string* why) {
    *why = "the locale can be chosen only with the Linux layer; this run uses the system's";
    return false;
}


std::vector<std::string> LocaleNames() {
    std::vector<std::string> names;
    for (const LocaleNumber& l : LOCALE_IDS) names.push_back(l.Name);
    return names;
}
void ResetSystem() {
    std::string ignored;
    SetModuleClock(nullptr, &ignored);
}


UINT LocaleCodePage(const std::string&) { return GetACP(); }


void WhenWaiting(std::function<bool()> step) {
    g_step = std::move(step);
    SetTimer(Driver(), DRIVER_TIMER, DRIVER_PERIOD_MS, nullptr);
}


void StopWaiting() {
    if (g_driver) KillTimer(g_driver, DRIVER_TIMER);
    g_step = nullptr;
}


bool WaitingMeansModal() { return false; }

}  // namespace cli
