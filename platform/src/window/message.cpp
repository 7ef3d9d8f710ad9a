// message.cpp: the thread's message queue: sending, posting, getting and
// peeking with window and range filters, the quit request, key translation
// and dispatch, in Windows CE's order: posted messages, then input, then the
// quit. User input that the automation queued enters the queue only when a
// message loop reads it, a tap's button-up only once its button-down was
// taken; a GetMessageW that would wait for ever fails loudly instead.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "coredll_auto.h"
#include "window_internal.h"

namespace coredll {

namespace {

constexpr int kMaxIdleSpins = 10000;  // idle-hook calls without any progress
constexpr WPARAM kLeftButton = 0x0001; // MK_LBUTTON in a button-down's wParam
constexpr LPARAM kKeyDownBits = 0x00000001;  // repeat count 1
constexpr LPARAM kKeyUpBits = LPARAM(0xC0000001u);  // repeat 1, previous down, releasing
constexpr int kTapMoves = 2;           // WM_MOUSEMOVEs of AutoTapDelivery::STYLUS_MOVING


bool MatchesWindow(HWND filter, HWND target) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return target == nullptr;
    return target == filter || IsDescendant(filter, target);
}


bool MatchesRange(UINT first, UINT last, UINT message) {
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}


bool HasInputQueued(const ThreadState& t) {
    for (const auto& m : t.queue)
        if (m.input) return true;
    return false;
}


bool TapDownQueued(const ThreadState& t) {
    for (const auto& m : t.queue)
        if (m.input && m.msg.message == WM_LBUTTONDOWN) return true;
    return false;
}


// The stylus of a held tap lifts at the first read that takes a message
// after the tap's button-down has left the queue: its button-up is queued
// for the window the tap went to (dropped when that window is gone).
// Reads that only look (PM_NOREMOVE) let no time pass.
void LiftStylus(ThreadState& t) {
    if (!t.tap.held || TapDownQueued(t)) return;
    HeldTap tap = t.tap;
    t.tap = HeldTap{};
    if (Find(tap.target)) PostTo(t, tap.target, WM_LBUTTONUP, 0, tap.lParam, true, tap.point);
}


bool Contains(const RECT& r, POINT q) {
    return q.x >= r.left && q.x < r.right && q.y >= r.top && q.y < r.bottom;
}


// The window a tap at a screen point goes to: the top-most visible
// top-level window there, then its deepest visible child at the point.
// Statics let the tap through to what lies beneath them; a disabled child
// passes it to its parent; a disabled top-level window takes none, and
// neither does the navigation bar, which lies above them all.
HWND TapTarget(POINT p) {
    if (p.y < CurrentMetrics().navigationBar) return nullptr;
    for (HWND h : Layer().topLevel) {
        auto w = Find(h);
        if (!w || !(w->style & WS_VISIBLE) || !Contains(ScreenRect(*w), p)) continue;
        if (w->style & WS_DISABLED) return nullptr;
        HWND target = h;
        for (bool descended = true; descended;) {
            descended = false;
            auto cur = Find(target);
            if (!Contains(ClientScreenRect(*cur), p)) break;
            for (HWND c : cur->children) {
                auto cw = Find(c);
                if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED)) continue;
                if (cw->kind == ClassKind::Static) continue;
                if (!Contains(ScreenRect(*cw), p)) continue;
                target = c;
                descended = true;
                break;
            }
        }
        return target;
    }
    return nullptr;
}


// A tap on a top-level window's caption or frame: Windows CE sends
// applications no message of the non-client area, which its window manager
// keeps ("Window Management"). Of such taps only one on the caption's close
// box (X) does something: the window is sent WM_CLOSE. True when the tap
// was the window manager's.
bool TakenByWindowManager(HWND target, POINT p) {
    auto w = Find(target);
    if (!w || (w->style & WS_CHILD) || Contains(ClientScreenRect(*w), p)) return false;
    RECT box;
    if (CloseBoxRect(*w, &box) && Contains(box, p)) SendMessageW(target, WM_CLOSE, 0, 0);
    return true;
}


// Turns the next queued user action into input messages, as the system's
// input does when the thread reads its queue. Actions that reach no window
// are dropped; none is taken while a tap's stylus is down.
void DeliverPending(ThreadState& t) {
    while (!t.tap.held && !HasInputQueued(t) && !t.pending.empty()) {
        PendingInput in = t.pending.front();
        t.pending.pop_front();
        if (in.kind == PendingInput::Tap) {
            t.cursor = in.point;
            HWND target = TapTarget(in.point);
            if (!target) continue;
            HWND top = TopLevelOf(target);
            if (t.active != top) SetActiveWindow(top);
            if (!Find(target)) continue;
            if (TakenByWindowManager(target, in.point)) continue;
            POINT c = in.point;
            ScreenToClient(target, &c);
            LPARAM lp = MAKELPARAM(c.x, c.y);
            PostTo(t, target, WM_LBUTTONDOWN, kLeftButton, lp, true, in.point);
            if (AutoTapDelivery(t.tapDelivery) == AutoTapDelivery::ATOMIC) {
                PostTo(t, target, WM_LBUTTONUP, 0, lp, true, in.point);
                continue;
            }
            t.tap.held = true;
            t.tap.moves = AutoTapDelivery(t.tapDelivery) == AutoTapDelivery::STYLUS_MOVING ? kTapMoves : 0;
            t.tap.target = target;
            t.tap.lParam = lp;
            t.tap.point = in.point;
        } else {
            HWND target = t.focus ? t.focus : t.active;
            if (!target) continue;
            if (in.kind == PendingInput::Char) {
                PostTo(t, target, WM_CHAR, WPARAM(in.key), kKeyDownBits, true, t.cursor);
                continue;
            }
            if (in.shift) PostTo(t, target, WM_KEYDOWN, VK_SHIFT, kKeyDownBits, true, t.cursor);
            PostTo(t, target, WM_KEYDOWN, WPARAM(in.key), kKeyDownBits, true, t.cursor);
            PostTo(t, target, WM_KEYUP, WPARAM(in.key), kKeyUpBits, true, t.cursor);
            if (in.shift) PostTo(t, target, WM_KEYUP, VK_SHIFT, kKeyUpBits, true, t.cursor);
        }
    }
}


// Finds the next message that passes the filters: posted messages first,
// then input, then the quit request, each in the order queued, as Windows
// CE's GetMessageW returns them ("Receiving and Dispatching Messages");
// desktop Windows returns the quit ahead of input. Taking a held tap's
// button-down queues the stylus's moves behind it.
bool TakeMessage(ThreadState& t, MSG* out, HWND window, UINT first, UINT last, bool remove) {
    DeliverPending(t);
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 2) {
            if (t.quits.empty()) continue;
            *out = MSG{};
            out->message = WM_QUIT;
            out->wParam = WPARAM(t.quits.front());
            out->time = GetTickCount();
            out->pt = t.cursor;
            if (remove) t.quits.pop_front();
            return true;
        }
        bool wantInput = pass == 1;
        for (auto it = t.queue.begin(); it != t.queue.end(); ++it) {
            if (it->input != wantInput) continue;
            if (!MatchesWindow(window, it->msg.hwnd) || !MatchesRange(first, last, it->msg.message))
                continue;
            *out = it->msg;
            if (remove) {
                if (it->input && it->msg.wParam == VK_SHIFT) {
                    if (it->msg.message == WM_KEYDOWN) t.shiftDown = true;
                    if (it->msg.message == WM_KEYUP) t.shiftDown = false;
                }
                bool tapDown = it->input && it->msg.message == WM_LBUTTONDOWN && t.tap.held;
                t.queue.erase(it);
                for (; tapDown && t.tap.moves > 0; --t.tap.moves)
                    PostTo(t, t.tap.target, WM_MOUSEMOVE, kLeftButton, t.tap.lParam, true, t.tap.point);
            }
            return true;
        }
    }
    return false;
}


std::string Describe(HWND h, int depth) {
    auto w = Find(h);
    if (!w) return {};
    char line[256];
    std::snprintf(line, sizeof line, "%*s%s \"%s\" handle %p id %ld%s%s%s%s\n", depth * 2, "",
                  Narrow(w->cls->name).c_str(), Narrow(w->text).c_str(), static_cast<void*>(h),
                  long(w->id), (w->style & WS_VISIBLE) ? " visible" : " hidden",
                  (w->style & WS_DISABLED) ? " disabled" : "",
                  CurrentThread().focus == h ? " focus" : "",
                  CurrentThread().active == h ? " active" : "");
    std::string s = line;
    for (HWND c : w->children) s += Describe(c, depth + 1);
    return s;
}


[[noreturn]] void FailWaiting(HWND window, UINT first, UINT last, const char* why) {
    std::string shown;
    for (HWND h : Layer().topLevel) shown += Describe(h, 1);
    if (shown.empty()) shown = "  (none)\n";
    std::fprintf(stderr,
                 "coredll: GetMessageW(window %p, range 0x%04X-0x%04X) would wait for ever: %s.\n"
                 "Windows:\n%s",
                 static_cast<void*>(window), first, last, why, shown.c_str());
    std::fflush(stderr);
    std::abort();
}


WCHAR KeyToChar(UINT key, bool shift) {
    if (key >= 'A' && key <= 'Z') return WCHAR(shift ? key : key - 'A' + 'a');
    if (key >= '0' && key <= '9' && !shift) return WCHAR(key);
    switch (key) {
    case VK_SPACE: return u' ';
    case VK_BACK: return 0x08;
    case VK_TAB: return u'\t';
    case VK_RETURN: return u'\r';
    case VK_ESCAPE: return 0x1B;
    default: return 0;
    }
}

}  // namespace


void PostTo(ThreadState& thread, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool input,
            POINT pt) {
    QueuedMessage q{};
    q.msg.hwnd = hwnd;
    q.msg.message = message;
    q.msg.wParam = wParam;
    q.msg.lParam = lParam;
    q.msg.time = GetTickCount();
    q.msg.pt = pt;
    q.input = input;
    thread.queue.push_back(q);
}


void ResetThreadQueue(ThreadState& t) {
    t.queue.clear();
    t.pending.clear();
    t.tap = HeldTap{};
    t.tapDelivery = int(AutoTapDelivery::STYLUS);
    t.quits.clear();
    t.quitModel = int(AutoQuitModel::ONE_FLAG);
    t.focus = nullptr;
    t.active = nullptr;
    t.idleActions.clear();
    t.idleHook = nullptr;
    t.shiftDown = false;
    t.cursor = POINT{0, 0};
}


bool ShiftIsDown() { return CurrentThread().shiftDown; }

}  // namespace coredll

using namespace coredll;

// Calls the window procedure directly and yields its result; 0 with
// ERROR_INVALID_WINDOW_HANDLE for a bad handle.
WINUSERAPI LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Checked(window);
    if (!w || !w->proc) return 0;
    return w->proc(window, message, wParam, lParam);
}


// Queues a message for a window's thread, or for this thread when the
// window is null.
WINUSERAPI BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window) {
        ThreadState& t = CurrentThread();
        PostTo(t, nullptr, message, wParam, lParam, false, t.cursor);
        return TRUE;
    }
    auto w = Checked(window);
    if (!w) return FALSE;
    ThreadState& t = w->thread ? *w->thread : CurrentThread();
    PostTo(t, window, message, wParam, lParam, false, t.cursor);
    return TRUE;
}


// Asks the thread's message loop to end: GetMessageW yields WM_QUIT with
// this code once the messages posted and the input queued have been read.
// Under the thread's AutoQuitModel the request is one flag whose code the
// last call sets, or a WM_QUIT of its own behind those already waiting.
WINUSERAPI void WINAPI PostQuitMessage(int exitCode) {
    ThreadState& t = CurrentThread();
    if (AutoQuitModel(t.quitModel) == AutoQuitModel::ONE_FLAG) t.quits.clear();
    t.quits.push_back(exitCode);
}


WINUSERAPI BOOL WINAPI PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax,
                                    UINT removeFlags) {
    if (!message) return FALSE;
    if (window && window != reinterpret_cast<HWND>(-1) && !Checked(window)) return FALSE;
    ThreadState& t = CurrentThread();
    bool remove = (removeFlags & PM_REMOVE) != 0;
    if (remove) LiftStylus(t);
    return TakeMessage(t, message, window, filterMin, filterMax, remove) ? TRUE : FALSE;
}


// Takes the next message off the queue; 0 for WM_QUIT, -1 for a bad window
// filter. When nothing is left it runs the automation's idle actions; with
// none left either it reports the windows on the screen and aborts.
WINUSERAPI BOOL WINAPI GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (window && window != reinterpret_cast<HWND>(-1) && !Checked(window)) return -1;
    ThreadState& t = CurrentThread();
    int spins = 0;
    for (;;) {
        LiftStylus(t);
        if (TakeMessage(t, message, window, filterMin, filterMax, true))
            return message->message == WM_QUIT ? FALSE : TRUE;
        if (!t.idleActions.empty()) {
            auto action = std::move(t.idleActions.front());
            t.idleActions.pop_front();
            action();
            spins = 0;
            continue;
        }
        if (t.idleHook) {
            auto hook = t.idleHook;
            if (!hook()) {
                t.idleHook = nullptr;
            } else if (++spins > kMaxIdleSpins) {
                FailWaiting(window, filterMin, filterMax,
                            "the idle hook keeps running without queuing anything");
            }
            continue;
        }
        FailWaiting(window, filterMin, filterMax,
                    "no message is queued, no input is pending and no idle action is left");
    }
}


// Posts WM_CHAR for a key press that makes a character, ahead of the input
// still queued. Nonzero for every key message.
WINUSERAPI BOOL WINAPI TranslateMessage(const MSG* message) {
    if (!message) return FALSE;
    if (message->message != WM_KEYDOWN && message->message != WM_KEYUP) return FALSE;
    if (message->message == WM_KEYUP) return TRUE;
    ThreadState& t = CurrentThread();
    WCHAR c = KeyToChar(UINT(message->wParam), t.shiftDown);
    if (c) {
        QueuedMessage q{};
        q.msg = *message;
        q.msg.message = WM_CHAR;
        q.msg.wParam = c;
        q.input = false;
        auto it = t.queue.begin();
        while (it != t.queue.end() && !it->input) ++it;
        t.queue.insert(it, q);
    }
    return TRUE;
}


WINUSERAPI LRESULT WINAPI DispatchMessageW(const MSG* message) {
    if (!message || !message->hwnd) return 0;
    auto w = Checked(message->hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(message->hwnd, message->message, message->wParam, message->lParam);
}


WINUSERAPI DWORD WINAPI GetTickCount(void) {
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
