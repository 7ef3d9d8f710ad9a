// window_internal.h: the window layer's own records, shared by its sources
// (windows and classes, messages and focus, dialogs, controls, automation and
// rendering). Nothing here is exported.
//
// Metrics of the layer (GetSystemMetrics and the dialog manager), at 96 DPI
// unless the automation sets the device's own (AutoSetSystemMetrics); a
// high-resolution screen doubles every one of them:
//   screen            240 x 320 pixels unless the automation sets another size
//   caption bar       25 pixels (SM_CYCAPTION), for (style & WS_CAPTION) == WS_CAPTION;
//                     with WS_SYSMENU its right end is a square close box (X)
//   dialog frame      1 pixel on each side (SM_CXDLGFRAME, SM_CYDLGFRAME), for
//                     WS_DLGFRAME (part of WS_CAPTION) or WS_EX_DLGMODALFRAME
//   thin border       1 pixel on each side (SM_CXBORDER, SM_CYBORDER), for
//                     WS_BORDER alone
//   client edge       2 pixels on each side, for WS_EX_CLIENTEDGE
//   scroll bar        13 pixels wide (SM_CXVSCROLL), shown in a WS_VSCROLL list
//                     box only while it holds more items than it shows
//   dialog font       base units 6 x 13 pixels, as for an 8-point system font:
//                     x pixels = x * 6 / 4, y pixels = y * 13 / 8 (rounded)
//   list box rows     13 pixels (the font height), until LB_SETITEMHEIGHT
//   navigation bar    none; when set, the shell's bar across the screen's top,
//                     above every window: the work area begins below it and
//                     taps on it reach no window
// So by default a dialog with WS_CAPTION and DS_MODALFRAME is 2 pixels wider
// and 27 pixels taller than its client area.
#ifndef COREDLL_WINDOW_INTERNAL_H
#define COREDLL_WINDOW_INTERNAL_H

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/text.h"
#include "coredll.h"

namespace coredll {

constexpr int kDefaultScreenWidth = 240;   // SM_CXSCREEN until changed
constexpr int kDefaultScreenHeight = 320;  // SM_CYSCREEN until changed

// The device's metrics in pixels, as GetSystemMetrics reports them and the
// window and dialog managers use them.
struct Metrics {
    int caption = 25;         // SM_CYCAPTION
    int dialogFrame = 1;      // SM_CXDLGFRAME, SM_CYDLGFRAME
    int border = 1;           // SM_CXBORDER, SM_CYBORDER
    int clientEdge = 2;       // WS_EX_CLIENTEDGE, each side
    int scrollBar = 13;       // SM_CXVSCROLL
    int baseX = 6;            // dialog font base unit, x
    int baseY = 13;           // dialog font base unit, y
    int listItem = 13;        // list box row height by default (the font's)
    int navigationBar = 0;    // the shell's bar across the screen's top; 0: none
};
// The metrics in force (the layer's state).
const Metrics& CurrentMetrics();
constexpr int kMaxListItemHeight = 255;    // LB_SETITEMHEIGHT refuses more

// The predefined behaviours a class can carry.
enum class ClassKind { Custom, Dialog, Button, Static, ListBox, Edit };

struct WindowClass {
    std::u16string name;   // as registered; compared without case
    ATOM atom;             // class atom
    WNDPROC proc;          // window procedure of new windows
    UINT style;            // class style
    int windowExtra;       // cbWndExtra bytes
    HINSTANCE instance;    // registering module
    ClassKind kind;        // predefined behaviour
    bool builtin;          // predefined; never unregistered
};

// Each predefined kind's own fields, in a record the window owns (as Wine's
// list box keeps its LB_DESCR): made with the window for its class's kind,
// or on first use by a window that takes on a kind's procedure.
struct DialogRecord {
    DLGPROC dlgProc = nullptr;        // DWL_DLGPROC
    LONG_PTR msgResult = 0;           // DWL_MSGRESULT
    LONG_PTR dlgUser = 0;             // DWL_USER
    HWND dlgFocus = nullptr;          // control that had the focus last
    int defId = IDOK;                 // default push button id (DM_GETDEFID)
};

struct ListBoxRecord {
    std::vector<std::u16string> items;
    int curSel = -1;                  // selected item, -1 for none
    int caret = 0;                    // focus item the arrow keys move from
    int top = 0;                      // first visible item
    int itemHeight = CurrentMetrics().listItem; // row height
    bool captured = false;            // a button-down began in this list
};

struct ButtonRecord {
    bool pushed = false;              // held down by the pointer or Space
};

struct EditRecord {
    size_t selStart = 0;              // selection start (caret at selEnd)
    size_t selEnd = 0;                // selection end
    size_t limit = 0x7FFFFFFE;        // EM_LIMITTEXT
};

using KindRecord = std::variant<std::monostate, DialogRecord, ListBoxRecord, ButtonRecord, EditRecord>;

struct ThreadState;

struct Window {
    HWND handle = nullptr;            // this window's handle
    std::shared_ptr<WindowClass> cls; // its class
    ClassKind kind = ClassKind::Custom;
    WNDPROC proc = nullptr;           // current window procedure
    DWORD style = 0;                  // GWL_STYLE
    DWORD exStyle = 0;                // GWL_EXSTYLE
    LONG_PTR id = 0;                  // GWL_ID (children); menu for top-level
    LONG_PTR userData = 0;            // GWL_USERDATA
    HINSTANCE instance = nullptr;     // creating module
    HWND parent = nullptr;            // parent of a child window
    HWND owner = nullptr;             // owner of a top-level window
    std::vector<HWND> children;       // z-order, top first (creation order)
    RECT rect{};                      // window rectangle: parent client
                                      // coordinates for a child, screen for
                                      // a top-level window
    std::u16string text;              // window text
    std::vector<unsigned char> extra; // cbWndExtra bytes
    bool destroying = false;          // DestroyWindow has begun
    std::shared_ptr<ThreadState> thread; // the thread that owns it
    LONG_PTR font = 0;                // last WM_SETFONT

    KindRecord record;                // its kind's own fields (ListOf and the rest)
};

// A window's record of a kind: made (replacing any other) when it has none.
template <typename Record>
Record& RecordOf(Window& w) {
    if (auto* r = std::get_if<Record>(&w.record)) return *r;
    return w.record.emplace<Record>();
}
// Read only: a window without one reads as a new one of the kind.
template <typename Record>
const Record& RecordOf(const Window& w) {
    static const Record none{};
    auto* r = std::get_if<Record>(&w.record);
    return r ? *r : none;
}
inline DialogRecord& DialogOf(Window& w) { return RecordOf<DialogRecord>(w); }
inline ListBoxRecord& ListOf(Window& w) { return RecordOf<ListBoxRecord>(w); }
inline const ListBoxRecord& ListOf(const Window& w) { return RecordOf<ListBoxRecord>(w); }
inline ButtonRecord& ButtonOf(Window& w) { return RecordOf<ButtonRecord>(w); }
inline EditRecord& EditOf(Window& w) { return RecordOf<EditRecord>(w); }
inline const EditRecord& EditOf(const Window& w) { return RecordOf<EditRecord>(w); }
// The record a new window of the kind starts with.
KindRecord KindRecordFor(ClassKind kind);

// One queued message with where it came from: posted by a program, or
// delivered user input, which the queue hands out after posted messages and
// before the quit request, as Windows CE does.
struct QueuedMessage {
    MSG msg;
    bool input;
};

// A user action the automation queued; it becomes messages only when a
// message loop of the thread reads its queue.
struct PendingInput {
    enum Kind { Tap, Key, Char } kind;
    POINT point;   // Tap: screen point
    UINT key;      // Key: virtual key; Char: the character
    bool shift;    // Key: Shift held
};

// A tap whose stylus is still down: its button-down is queued, the rest of
// it comes only after the thread has taken the down off the queue. While a
// tap is held no other user action becomes messages.
struct HeldTap {
    bool held = false;       // a button-down queued, its button-up not yet
    int moves = 0;           // WM_MOUSEMOVEs queued as the down is taken
    HWND target = nullptr;   // the window the tap went to
    LPARAM lParam = 0;       // client point of the tap
    POINT point{0, 0};       // screen point of the tap
};

struct ThreadState {
    std::deque<QueuedMessage> queue;     // posted messages and input
    std::deque<PendingInput> pending;    // input not yet in the queue
    HeldTap tap;                         // the tap under way, stylus down
    int tapDelivery = 0;                 // AutoTapDelivery of AutoTap and its kin
    std::deque<int> quits;               // exit codes of the WM_QUITs waiting, in order
    int quitModel = 0;                   // AutoQuitModel of PostQuitMessage
    HWND focus = nullptr;                // keyboard focus
    HWND active = nullptr;               // active top-level window
    std::deque<std::function<void()>> idleActions; // one-shot, in order
    std::function<bool()> idleHook;      // while it returns true
    bool shiftDown = false;              // key state from the input read
    POINT cursor{0, 0};                  // last pointer position
};

struct LayerState {
    std::map<uintptr_t, std::shared_ptr<Window>> windows;  // by handle
    std::vector<HWND> topLevel;          // z-order, top first
    std::vector<std::shared_ptr<WindowClass>> classes;
    uintptr_t nextHandle = 0x00010000;   // next handle value, never reused
    ATOM nextAtom = 0xC000;              // next registered class atom
    int screenWidth = kDefaultScreenWidth;
    int screenHeight = kDefaultScreenHeight;
    RECT workArea{};                     // empty: the screen below the navigation bar
    Metrics metrics;                     // AutoSetSystemMetrics, or the defaults
};

// The work area: the screen less what the shell keeps.
RECT WorkArea();

LayerState& Layer();
ThreadState& CurrentThread();
std::shared_ptr<ThreadState> CurrentThreadShared();

// Window lookup: null for a handle that names no live window; the checked
// form also sets ERROR_INVALID_WINDOW_HANDLE.
std::shared_ptr<Window> Find(HWND handle);
std::shared_ptr<Window> Checked(HWND handle);

// Geometry, all in screen coordinates.
RECT ScreenRect(const Window& w);
RECT ClientScreenRect(const Window& w);
RECT NonClientInsets(const Window& w);  // left, top, right, bottom widths
// The caption's close button (X) of a window with WS_CAPTION and WS_SYSMENU,
// in screen coordinates: a square as high as the caption bar at its right
// end. False, with an empty box, for a window without one.
bool CloseBoxRect(const Window& w, RECT* box);
bool ListShowsScrollBar(const Window& w);
bool IsDescendant(HWND ancestor, HWND window);  // true also for the same
HWND TopLevelOf(HWND window);
bool VisibleChain(const Window& w);     // WS_VISIBLE on it and its parents
bool EnabledChain(const Window& w);     // no WS_DISABLED on it or parents

// Predefined class procedures.
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);

// List box helpers the automation and rendering read.
int ListVisibleRows(const Window& w);
void ListUpdateSize(HWND list);

// Dialog helpers.
HWND NextGroupItem(HWND dialog, HWND control, bool previous);

// Messages: queue a message for a window's thread (or this thread).
void PostTo(ThreadState& thread, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
            bool input, POINT pt);
void ResetThreadQueue(ThreadState& thread);
bool ShiftIsDown();  // Shift held, by the key input read so far

// Text: the automation's is UTF-8 (base/text.h converts).
inline std::string Narrow(const std::u16string& text) { return Utf16ToUtf8(text.data(), text.size()); }
std::u16string FromWide(LPCWSTR text);
bool SameClassName(const std::u16string& a, LPCWSTR b);

}  // namespace coredll

#endif
