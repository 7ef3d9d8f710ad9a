// window_test_support.h: a fixture for the layer's automation tests: a
// recording window class (what it receives goes to the program's one
// recorder), a picker-like dialog template, and a reset of the
// whole window layer around every test.
#ifndef PLATFORM_WINDOW_TEST_SUPPORT_H
#define PLATFORM_WINDOW_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <vector>

#include "coredll.h"
#include "coredll_auto.h"
#include "dialog_template.h"
#include "message_sequence.h"
#include "recording_window.h"
#include "sfxhost/abi.h"

namespace layertest {

using testsupport::Command;
using testsupport::Messages;
using testsupport::Sequence;
using testsupport::To;

using testsupport::Popup;
using testsupport::Pump;
using testsupport::RecorderClass;
using testsupport::RecordingProc;

inline HWND Child(HWND parent, const char16_t* cls, DWORD style, int id, int x, int y, int cx,
                  int cy, const char16_t* text = u"") {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

constexpr int kHourList = sfxhost::DIALOG_HOUR_LIST;
constexpr int kMinLabel = sfxhost::DIALOG_MINUTE_LABEL;
constexpr int kEditId = 1004;

// The picker's shape: OK (default) and Cancel, a label, an hour list.
inline DialogTemplate PickerShape(bool withEdit = false) {
    DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME | DS_SETFONT,
                     0, 0, 126, 103, "Dialog");
    t.Item(0x80, "OK", IDOK, 81, 77, 37, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    t.Item(0x80, "Cancel", IDCANCEL, 81, 56, 37, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    t.Item(0x82, "Hour", 0xFFFF, 5, 0, 17, 8, WS_CHILD | WS_VISIBLE | WS_GROUP);
    t.Item(0x83, "", kHourList, 4, 9, 32, 87,
           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY);
    if (withEdit)
        t.Item(0x81, "12", kEditId, 46, 20, 30, 12, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    return t;
}

// A dialog procedure like the picker's: OK and Cancel post WM_QUIT 1 and 0.
inline INT_PTR CALLBACK QuittingDialogProc(HWND d, UINT m, WPARAM wp, LPARAM lp) {
    Messages().Add(d, m, wp, lp);
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_COMMAND) {
        if (LOWORD(wp) == IDOK) PostQuitMessage(1);
        if (LOWORD(wp) == IDCANCEL) PostQuitMessage(0);
        return TRUE;
    }
    return FALSE;
}

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AutoResetWindows();
        Messages().Clear();
        Messages().Forget();
    }
    void TearDown() override { AutoResetWindows(); }
};

}  // namespace layertest

#endif
