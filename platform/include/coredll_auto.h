// coredll_auto.h: the automation interface of the Linux system library,
// apart from the Windows names. Tests, the host and sfxhost use it to set the
// clock and the locale, to act as the user (taps, keys, typing), and to read
// and render what is on the screen. Every name here begins with "Auto".
#ifndef COREDLL_AUTO_H
#define COREDLL_AUTO_H

#include <stdint.h>

#include <string>
#include <vector>

#include "coredll.h"

/* ---- Clock ------------------------------------------------------------ */

// GetLocalTime reads the real local wall clock (the default).
WINUSERAPI void AutoUseRealClock();
// GetLocalTime reads this fixed time until changed.
WINUSERAPI void AutoSetFixedClock(const SYSTEMTIME& now);
// GetLocalTime reads the real local clock moved by this many milliseconds.
WINUSERAPI void AutoSetClockOffset(int64_t milliseconds);

/* ---- Locale ----------------------------------------------------------- */

// Selects the built-in locale data by name ("en-US" is the default); false
// for a name without data.
WINUSERAPI bool AutoSetLocale(const char* name);
WINUSERAPI std::vector<std::string> AutoLocaleNames();
// User overrides, applied when GetTimeFormatW is called without
// LOCALE_NOUSEROVERRIDE; null or empty clears one.
WINUSERAPI void AutoSetUserTimeFormat(const WCHAR* picture);
WINUSERAPI void AutoSetUserDesignators(const WCHAR* am, const WCHAR* pm);
// Back to en-US without overrides and the real clock.
WINUSERAPI void AutoResetTimeAndLocale();

/* ---- Code pages ------------------------------------------------------- */

// UTF-8 by number, for the two calls below only.
#ifndef CP_UTF8
#define CP_UTF8 65001
#endif

// WideCharToMultiByte and MultiByteToWideChar, without flags, for any
// built-in code page by its number (1252, 949, 932, 437, 850), whatever the
// locale, and for UTF-8 (CP_UTF8): the device's own calls name only CP_ACP
// and CP_OEMCP. For tools that hand the system texts of a page of their
// choosing. Results and errors as the Windows calls': with CP_UTF8 a
// malformed byte reads as U+FFFD, an unpaired surrogate writes as U+FFFD,
// and usedDefaultChar must be null (ERROR_INVALID_PARAMETER otherwise).
WINUSERAPI int AutoWideToCodePage(UINT codePage, LPCWSTR wide, int wideCount, LPSTR bytes,
                                  int byteCapacity, LPBOOL usedDefaultChar);
WINUSERAPI int AutoCodePageToWide(UINT codePage, LPCSTR bytes, int byteCount, LPWSTR wide,
                                  int wideCapacity);

/* ---- Modules ---------------------------------------------------------- */

// Why this thread's last LoadLibraryW failed, naming the file ("" when it
// succeeded): a text a host can show beside GetLastError's number.
WINUSERAPI std::string AutoLastLoadError();
// The address that a device DLL's code may call for a function of this
// process that takes arguments 32-bit words (no 64-bit, floating-point or
// aggregate argument or result): on ARM a thunk that gives the function the
// 8-byte stack alignment it may rely on, where the device's code keeps 4;
// elsewhere the function itself. A host hands such addresses, not its own,
// to a DLL that LoadLibraryW mapped. Null when no executable memory can be
// had.
WINUSERAPI void* AutoImageCallable(void* function, int arguments);

/* ---- Windows, input and rendering ------------------------------------- */
#include <functional>

// User input. Each call queues one action; actions become window messages
// only when a message loop of this thread reads its queue (GetMessageW,
// PeekMessageW), one action at a time, so that each one finds the windows
// as the earlier ones left them.
//
// A tap at a screen point goes to the top-most visible window under it
// (pop-ups above their owners, children above parents; statics let it
// through to the window beneath; a disabled child passes it to its parent,
// a disabled top-level window drops it) as WM_LBUTTONDOWN then WM_LBUTTONUP
// with client coordinates in lParam and the screen point in pt; the tap
// activates that window's top-level window first. How its messages enter
// the queue is the thread's AutoTapDelivery. A tap on a top-level window's
// caption or frame is the window manager's, as on Windows CE, which sends
// no non-client messages: no window procedure sees it, except that a tap on
// the caption's close box (X) sends the window WM_CLOSE as the read that
// delivers the tap runs. A tap on the navigation bar reaches no window.
WINUSERAPI void AutoTap(int x, int y);
// Taps the centre of a window's rectangle; false for a bad handle.
WINUSERAPI bool AutoTapWindow(HWND window);
// Taps the middle of a list box row; false unless the row is in view.
WINUSERAPI bool AutoTapListRow(HWND list, int index);
// A key press (WM_KEYDOWN, WM_KEYUP) for the focus window, or the active
// window when none has the focus; with shift, wrapped in Shift down and up.
WINUSERAPI void AutoKey(UINT virtualKey, bool shift = false);
// Typed text: one WM_CHAR per UTF-16 unit of the UTF-8 text, to the focus.
WINUSERAPI void AutoType(const char* text);
// Queued actions that have not become messages yet.
WINUSERAPI size_t AutoPendingInput();

// How a tap's messages enter the queue.
enum class AutoTapDelivery {
    // As a stylus delivers them (the default): the button-down; the
    // button-up only at the first read that takes a message (GetMessageW,
    // PeekMessageW with PM_REMOVE) after the down was taken off the queue,
    // so a look at the queue while the down is handled finds no button-up.
    // No other action becomes messages until the button-up is queued.
    STYLUS,
    // The same, with two WM_MOUSEMOVEs at the tap's point (MK_LBUTTON in
    // wParam) queued as the down is taken, ahead of the button-up.
    STYLUS_MOVING,
    // The button-down and the button-up queued together.
    ATOMIC,
};
// The delivery of this thread's taps from now on; AutoResetWindows puts
// back STYLUS. A tap already delivered keeps its own.
WINUSERAPI void AutoSetTapDelivery(AutoTapDelivery delivery);

// What PostQuitMessage leaves for GetMessageW. The device's documentation
// says only that it "posts a WM_QUIT message to the thread's message queue";
// whether a second call replaces the first or queues another is not said,
// so the layer can run either way. Either way a WM_QUIT comes after the
// messages posted and the input queued, and a look with PM_NOREMOVE sees the
// first one waiting.
enum class AutoQuitModel {
    // One quit request per thread, whose code the last call sets (the
    // default, as desktop Windows and Wine keep it): two calls before the
    // loop reads give one WM_QUIT, with the second code.
    ONE_FLAG,
    // Each call queues a WM_QUIT of its own behind those already waiting:
    // two calls give two WM_QUITs, in the order posted.
    QUEUED,
};
// The quit model of this thread from now on; AutoResetWindows puts back
// ONE_FLAG. Quits already waiting stay.
WINUSERAPI void AutoSetQuitModel(AutoQuitModel model);

// Idle actions run when GetMessageW finds nothing to return: first the
// one-shot actions, in the order given, then the hook while it returns true
// (false removes it). With none left, GetMessageW prints what waits and the
// windows on the screen to stderr and aborts instead of waiting for ever.
WINUSERAPI void AutoWhenIdle(std::function<void()> action);
WINUSERAPI void AutoSetIdleHook(std::function<bool()> hook);

// One window's state, as a test or a person would want to see it. Text is
// UTF-8. For a list box the list fields are filled; elsewhere they are
// empty, -1 or 0.
struct AutoWindowInfo {
    HWND handle = nullptr;        // the window
    std::string className;        // "#32770", "BUTTON", ... or as registered
    int id = 0;                   // GWL_ID of a child
    std::string text;             // window text
    RECT window{};                // window rectangle, screen coordinates
    RECT client{};                // client area, screen coordinates
    RECT closeBox{};              // the caption's close button (X), screen
                                  // coordinates; empty without WS_SYSMENU
    DWORD style = 0;              // GWL_STYLE
    DWORD exStyle = 0;            // GWL_EXSTYLE
    bool visible = false;         // IsWindowVisible
    bool enabled = false;         // IsWindowEnabled
    bool focused = false;         // has the keyboard focus
    bool active = false;          // the active window
    HWND parent = nullptr;        // parent of a child
    HWND owner = nullptr;         // owner of a top-level window
    std::vector<std::string> items;  // list box items
    int selection = -1;           // list box selection
    int topIndex = 0;             // list box first visible row
    int itemHeight = 0;           // list box row height
    int visibleRows = 0;          // list box whole rows in view
};
// False for a bad handle.
WINUSERAPI bool AutoInspect(HWND window, AutoWindowInfo* info);
// Top-level windows, top of the z-order first, and a window's children in
// template (z) order.
WINUSERAPI std::vector<HWND> AutoTopLevelWindows();
WINUSERAPI std::vector<HWND> AutoChildWindows(HWND window);
// The first top-level window with this class (null: any) and text (null:
// any), top first; null when there is none.
WINUSERAPI HWND AutoFindWindow(const char* className, const char* text);

// CreateDialogIndirectParamW reads at most this many bytes of every template
// from now on; a template whose header, strings, items or item data run past
// them gives no dialog and ERROR_INVALID_PARAMETER. 0, the default, sets no
// bound, as the system has none.
WINUSERAPI void AutoSetDialogTemplateBound(size_t bytes);

// The screen size GetSystemMetrics reports (240 x 320 by default).
WINUSERAPI void AutoSetScreenSize(int width, int height);
// The work area SystemParametersInfoW(SPI_GETWORKAREA) reports and DS_CENTER
// centres dialogs in, as a shell's task bar leaves it; an empty rectangle
// (the default) makes it the screen below the navigation bar (the whole
// screen without one).
WINUSERAPI void AutoSetWorkArea(const RECT& area);

// The device's system metrics, as its display and shell give them. The
// sizes are those of a 96-DPI screen; a high-resolution one (192 DPI, as on
// a 480 x 640 device whose host declares itself aware of it) doubles every
// metric (caption, frames, borders, scroll bars, the navigation bar) and the
// dialog base units with the font, 12 x 26 pixels and list rows of 26.
struct AutoSystemMetrics {
    int captionHeight = 25;       // SM_CYCAPTION; its close box is as wide
    int frame = 1;                // SM_CXDLGFRAME and SM_CYDLGFRAME
    int navigationBar = 0;        // the shell's bar across the screen's top,
                                  // above every window, keeping its taps;
                                  // the work area begins below it. 0: none
    bool highResolution = false;  // 192 DPI: everything above doubled
};
// The metrics from now on, for the windows made from now on and the ones
// there (their rectangles stay as they are); AutoResetWindows puts back the
// defaults above. Sizes below 0 count as 0.
WINUSERAPI void AutoSetSystemMetrics(const AutoSystemMetrics& metrics);

// Back to the start: destroys every window, empties this thread's queue and
// pending input, clears the quit requests, focus, active window and idle
// actions, puts back the stylus's tap delivery and the one-flag quit model,
// unregisters every class registered with RegisterClassW, and restores the
// default screen size, work area and system metrics.
WINUSERAPI void AutoResetWindows();

// A window and its visible children drawn as text, one character cell per
// 4 x 13 pixels: the frame and caption bar (with an X for its close
// button), labels, list boxes with their
// rows in view (">" marks the selection; "^" and "v" in the right column
// mark rows scrolled out above and below), push buttons as [Text] and the
// default one as [[Text]], edit fields as [text] with "_" at the caret
// while focused, and "*" before the control that has the focus.
WINUSERAPI std::string AutoRender(HWND window);
// Every visible top-level window, bottom first, on one screen: each drawn as
// AutoRender draws it, at the cell that holds its top-left corner, over a
// cleared area as wide as the window, so that nothing of a window below
// shows through. The lines run to the last row a window covers; none when
// no window is visible.
WINUSERAPI std::string AutoRenderScreen();

#endif
