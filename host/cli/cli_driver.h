// cli_driver.h: how sfxhost acts as the user and looks at the screen. With
// the Linux layer every action goes in through its automation (AutoTap,
// AutoKey, AutoType) and waits in its queue until a message loop reads it;
// the picker's modal loop asks for the next step when it runs dry (the
// layer's idle hook), and windows are drawn as text. On Windows the same
// actions are posted to the real windows, the next step comes from a timer
// while the loop waits, and nothing can be drawn.
#ifndef SFXHOST_CLI_DRIVER_H
#define SFXHOST_CLI_DRIVER_H

#include <functional>
#include <string>
#include <vector>

#include "sfxhost/system.h"

namespace cli {

// True where windows can be drawn as text (the Linux layer).
bool CanRender();
// A window and its children as text; empty where CanRender() is false.
std::string RenderWindow(HWND window);
// Every visible top-level window on one screen; empty where it cannot.
std::string RenderScreen();
// Why nothing is drawn on this target, for the trace.
const char* NoRenderReason();

// The picker's dialog: a visible dialog window of this thread; null for none.
HWND FindDialog();

// User input.
void TapWindow(HWND window);                 // the middle of a window
void TapCloseBox(HWND window);               // the caption's close button (X)
void TapClientPoint(HWND window, int x, int y);  // a point of a window's client area
bool TapListRow(HWND list, int row);         // false unless the row is in view
void PressKey(UINT virtual_key, bool shift);
// A key for a window that a tap queued before it gives the focus to.
void PressKeyIn(HWND window, UINT virtual_key);
void TypeText(const std::string& text);

// Clock and locale. False with *why where the target cannot.
bool SetFixedClock(const SYSTEMTIME& now, std::string* why);
bool UseRealClock(std::string* why);
bool SetLocale(const std::string& name, std::string* why);
// The locale names a scenario may choose.
std::vector<std::string> LocaleNames();
// The system as a run starts: the real clock, the default locale.
void ResetSystem();

// The locale's number, for GetLocaleInfoW; 0 for a name LocaleNames() lacks.
LCID LocaleId(const std::string& locale);
// The ANSI code page the host's 8-bit texts are in under the locale: 1252,
// 949 for ko-KR, 932 for ja-JP; on Windows, where the locale cannot be
// chosen, the system's.
UINT LocaleCodePage(const std::string& locale);
// Calls `step` each time a message loop of this thread (the picker's)
// waits with nothing to read, until it returns false. Each call must queue
// input, end the loop, or return false.
void WhenWaiting(std::function<bool()> step);
void StopWaiting();
// True where `step` runs only while a modal loop waits (the layer's idle
// hook); false where it also runs from a timer in the host's own loop.
bool WaitingMeansModal();

// The locales a scenario may name on every target, with their locale ids.
struct LocaleNumber {
    const char* Name;
    LCID Id;
};
extern const LocaleNumber LOCALE_IDS[5];

// The folder this program was started from, with a trailing separator;
// `argv0` where the system cannot say.
std::string ProgramFolder(const char* argv0);
std::string FolderOf(const std::string& path);

// The items of a list box, its selection (-1: none) and first row in view.
struct ListState {
    bool Exists = false;
    std::vector<std::string> Items;
    int Selection = -1;
    int Top = 0;
    int Visible = 0;  // whole rows in view
};
ListState ReadList(HWND list);
// The whole rows a list box shows (the target's part of ReadList).
int VisibleRows(HWND list);

}  // namespace cli

#endif
