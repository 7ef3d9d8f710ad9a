// cli_driver.cpp: input, waiting and drawing on each target.
#include "cli_driver.h"

#include "sfxhost/host.h"

#if defined(_WIN32)
#include <wchar.h>
#else
#include "coredll_auto.h"
#endif

namespace cli {

ListState ReadList(HWND list) {
    ListState state;
    if (!list) return state;
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (count == LB_ERR) return state;
    state.Exists = true;
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(list, LB_GETTEXTLEN, (WPARAM)i, 0);
        std::vector<WCHAR> wide((size_t)(length > 0 ? length : 0) + 1, 0);
        if (length > 0) SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)wide.data());
        state.Items.push_back(sfxhost::Utf16ToAnsi(wide.data(), (size_t)(length > 0 ? length : 0)));
    }
    state.Selection = (int)SendMessageW(list, LB_GETCURSEL, 0, 0);
    state.Top = (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0);
#if defined(_WIN32)
    RECT client;
    LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    if (GetClientRect(list, &client) && height > 0 && height != LB_ERR)
        state.Visible = (int)((client.bottom - client.top) / height);
#else
    AutoWindowInfo info;
    if (AutoInspect(list, &info)) state.Visible = info.visibleRows;
#endif
    return state;
}


#if !defined(_WIN32)

// ---- The Linux layer: its automation ---------------------------------------

bool CanRender() { return true; }
std::string RenderWindow(HWND window) { return AutoRender(window); }
const char* NoRenderReason() { return ""; }


std::string RenderScreen() { return AutoRenderScreen(); }


HWND FindDialog() {
    for (HWND window : AutoTopLevelWindows()) {
        AutoWindowInfo info;
        if (AutoInspect(window, &info) && info.visible && info.className == "#32770") return window;
    }
    return nullptr;
}


void TapWindow(HWND window) { AutoTapWindow(window); }


void TapCloseBox(HWND window) {
    AutoWindowInfo info;
    if (!AutoInspect(window, &info)) return;
    const RECT& box = info.closeBox;
    if (box.right > box.left) AutoTap((box.left + box.right) / 2, (box.top + box.bottom) / 2);
}


void TapClientPoint(HWND window, int x, int y) {
    POINT point = {x, y};
    ClientToScreen(window, &point);
    AutoTap(point.x, point.y);
}


bool TapListRow(HWND list, int row) { return AutoTapListRow(list, row); }
void PressKey(UINT virtual_key, bool shift) { AutoKey(virtual_key, shift); }
// The layer gives queued keys to the focus as it reads them: after the tap.
void PressKeyIn(HWND, UINT virtual_key) { AutoKey(virtual_key, false); }
void TypeText(const std::string& text) { AutoType(text.c_str()); }


bool SetFixedClock(const SYSTEMTIME& now, std::string*) {
    AutoSetFixedClock(now);
    return true;
}


bool UseRealClock(std::string*) {
    AutoUseRealClock();
    return true;
}


std::vector<std::string> LocaleNames() { return AutoLocaleNames(); }
void ResetSystem() { AutoResetTimeAndLocale(); }


namespace {

struct LocaleId {
    const char* Name;
    LCID Id;
};
const LocaleId LOCALE_IDS[] = {
    {"en-US", 0x0409}, {"en-GB", 0x0809}, {"de-DE", 0x0407}, {"ko-KR", 0x0412}, {"ja-JP", 0x0411},
};

}  // namespace


UINT LocaleCodePage(const std::string& locale) {
    for (const LocaleId& l : LOCALE_IDS) {
        DWORD page = 0;
        if (locale == l.Name &&
            GetLocaleInfoW(l.Id, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER, (LPWSTR)&page,
                           sizeof page / sizeof(WCHAR)) > 0)
            return (UINT)page;
    }
    return 1252;
}


bool SetLocale(const std::string& name, std::string* why) {
    if (AutoSetLocale(name.c_str())) return true;
    std::string names;
    for (const std::string& n : AutoLocaleNames()) names += (names.empty() ? "" : ", ") + n;
    *why = "no locale '" + name + "' (there are " + names + ")";
    return false;
}


void WhenWaiting(std::function<bool()> step) { AutoSetIdleHook(std::move(step)); }
void StopWaiting() { AutoSetIdleHook(nullptr); }
bool WaitingMeansModal() { return true; }

#else

// ---- Windows: the real windows ---------------------------------------------

namespace {

const WCHAR DRIVER_CLASS[] = L"SfxHostDriver";
const UINT_PTR DRIVER_TIMER = 1;
const UINT DRIVER_PERIOD_MS = 5;

HWND g_driver = nullptr;
std::function<bool()> g_step;


LRESULT CALLBACK DriverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
    if (shift) PostMessageW(target, WM_KEYDOWN, VK_SHIFT, 1);
    PostMessageW(target, WM_KEYDOWN, virtual_key, 1);
    PostMessageW(target, WM_KEYUP, virtual_key, 0xC0000001);
    if (shift) PostMessageW(target, WM_KEYUP, VK_SHIFT, 0xC0000001);
}


void TypeText(const std::string& text) {
    HWND target = GetFocus();
    for (WCHAR c : sfxhost::Utf8ToUtf16(text)) PostMessageW(target, WM_CHAR, (WPARAM)c, 1);
}


bool SetFixedClock(const SYSTEMTIME&, std::string* why) {
    *why = "the clock can be set only with the Linux layer; this run reads the real clock";
    return false;
}


bool UseRealClock(std::string*) { return true; }


bool SetLocale(const std::string&, std::string* why) {
    *why = "the locale can be chosen only with the Linux layer; this run uses the system's";
    return false;
}


// The locales the Linux layer knows, so that a scenario reads the same on
// every target.
std::vector<std::string> LocaleNames() { return {"en-US", "en-GB", "de-DE", "ko-KR", "ja-JP"}; }
void ResetSystem() {}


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

#endif

}  // namespace cli
