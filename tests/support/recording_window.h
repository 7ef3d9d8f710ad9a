// recording_window.h: the recording window class of the window tests: what
// its windows receive goes to the program's one recorder (every message, or
// only the kinds a program keeps), and the queue helpers around it. Only the
// system API is used, so it serves the layer's tests and the conformance
// cases on the real system alike.
#ifndef TESTS_SUPPORT_RECORDING_WINDOW_H
#define TESTS_SUPPORT_RECORDING_WINDOW_H

#include "message_sequence.h"
#include "platform.h"

namespace testsupport {

// Which messages the recording windows keep; null: every one.
using KindFilter = bool (*)(UINT message);
inline KindFilter& RecordedKinds() {
    static KindFilter keep = nullptr;
    return keep;
}
inline bool Recorded(UINT m) { return !RecordedKinds() || RecordedKinds()(m); }

// Every kind is recorded while one lives, for a step compared whole.
struct EveryKind {
    KindFilter kept = RecordedKinds();
    EveryKind() { RecordedKinds() = nullptr; }
    ~EveryKind() { RecordedKinds() = kept; }
    EveryKind(const EveryKind&) = delete;
    EveryKind& operator=(const EveryKind&) = delete;
};

// Records what is kept; answers a private message WM_USER + n with 100 + n.
inline LRESULT CALLBACK RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (Recorded(m)) Messages().Add(w, m, wp, lp);
    if (m >= WM_USER && m < WM_USER + 0x100) return LRESULT(m - WM_USER + 100);
    return DefWindowProcW(w, m, wp, lp);
}

// "TestRecorder": the recording class, registered again when a reset of the
// window layer dropped it; the thread's last error is left as it was.
inline const WCHAR* RecorderClass() {
    static const WCHAR name[] = WIDE("TestRecorder");
    DWORD error = GetLastError();
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
    SetLastError(error);
    return name;
}

// A recording window, by default a hidden popup of 200 x 150 at 10, 20.
inline HWND Popup(HWND owner = nullptr, DWORD style = WS_POPUP, int x = 10, int y = 20,
                  int cx = 200, int cy = 150, const WCHAR* text = WIDE("popup")) {
    return CreateWindowExW(0, RecorderClass(), text, style, x, y, cx, cy, owner, nullptr, nullptr,
                           nullptr);
}

// Reads and dispatches everything queued, as a message loop does, passing
// over WM_QUIT; the number of messages read.
inline int Pump() {
    MSG m;
    int n = 0;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ++n;
        if (m.message == WM_QUIT) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return n;
}

}  // namespace testsupport

#endif
