// window_fixture.h: shared pieces of the window, list box, dialog and message
// conformance cases: a recording window class, in-memory dialog templates
// and queue helpers; what the windows receive goes to the program's one
// recorder. Only the system API is used, so every case runs on the layer and
// on the real one.
#ifndef CONFORMANCE_WINDOW_FIXTURE_H
#define CONFORMANCE_WINDOW_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_template.h"
#include "message_sequence.h"
#include "narrow.h"
#include "recording_window.h"
#include "running_on_wine.h"
#include "platform.h"

namespace conformance {

using testsupport::Any;
using testsupport::Command;
using testsupport::EveryKind;
using testsupport::Messages;
using testsupport::Optional;
using testsupport::Sequence;
using testsupport::To;

// Messages worth recording; others (painting, the rest of the non-client
// ones, IME, ...) differ between systems for reasons that are no part of
// these cases. WM_NCCREATE and WM_NCDESTROY are recorded to show that the
// device's system sends neither.
inline bool ConformanceKinds(UINT m) {
    switch (m) {
    case WM_NCCREATE: case WM_CREATE: case WM_DESTROY: case WM_NCDESTROY: case WM_SETFOCUS: case WM_KILLFOCUS:
    case WM_COMMAND: case WM_INITDIALOG: case WM_SETFONT: case WM_CHAR: case WM_ACTIVATE:
    case WM_ENABLE:
        return true;
    default:
        return m >= WM_USER && m < WM_USER + 0x100;
    }
}

// The program's recording windows keep the kinds above.
inline const bool g_conformanceKinds = (testsupport::RecordedKinds() = ConformanceKinds, true);

using testsupport::Popup;
using testsupport::Pump;
using testsupport::Recorded;
using testsupport::RecorderClass;
using testsupport::RecordingProc;

inline HWND MakeChild(HWND parent, const WCHAR* cls, DWORD style, int id, int x, int y, int cx,
                      int cy, const WCHAR* text = WIDE("")) {
    return CreateWindowExW(0, cls, text, WS_CHILD | style, x, y, cx, cy, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// Takes every message off the thread's queue without dispatching it.
inline void DrainQueue() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) continue;
    }
}

// A case that begins with an empty queue and recorder and destroys, at its
// end, the windows it kept.
class WindowsKept : public ::testing::Test {
protected:
    void SetUp() override {
        DrainQueue();
        Messages().Clear();
    }
    void TearDown() override {
        for (HWND w : made_)
            if (IsWindow(w)) DestroyWindow(w);
        DrainQueue();
    }
    HWND Keep(HWND w) {
        made_.push_back(w);
        return w;
    }
    std::vector<HWND> made_;
};

constexpr WORD kButton = 0x0080;
constexpr WORD kEdit = 0x0081;
constexpr WORD kStatic = 0x0082;
constexpr WORD kListBox = 0x0083;

using testsupport::Narrow;

}  // namespace conformance

#endif
