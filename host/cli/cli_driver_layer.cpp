// cli_driver_layer.cpp: the driver on the Linux layer: every action goes in
// through its automation, the picker's modal loop asks for the next step
// through its idle hook, and windows are drawn as text.
#include "cli_driver.h"

#include <unistd.h>

#include "coredll_auto.h"
#include "sfxhost/host.h"

namespace cli {

std::string ProgramFolder(const char* argv0) {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return FolderOf(length > 0 ? std::string(buffer, (size_t)length) : std::string(argv0 ? argv0 : ""));
}


int VisibleRows(HWND list) {
    AutoWindowInfo info;
    return AutoInspect(list, &info) ? info.visibleRows : 0;
}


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


UINT LocaleCodePage(const std::string& locale) {
    DWORD page = 0;
    LCID id = LocaleId(locale);
    if (id && GetLocaleInfoW(id, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER, (LPWSTR)&page,
                             sizeof page / sizeof(WCHAR)) > 0)
        return (UINT)page;
    return 1252;
}


bool SetLocale(const std::string& name, std::string* why) {
    if (AutoSetLocale(name.c_str())) return true;
    std::string names;
    for (const std::string& n : LocaleNames()) names += (names.empty() ? "" : ", ") + n;
    *why = "no locale '" + name + "' (there are " + names + ")";
    return false;
}


void WhenWaiting(std::function<bool()> step) { AutoSetIdleHook(std::move(step)); }
void StopWaiting() { AutoSetIdleHook(nullptr); }
bool WaitingMeansModal() { return true; }

}  // namespace cli
