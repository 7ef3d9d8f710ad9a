// Taps on a window's caption, as the user gives them: the layer's automation,
// or real input on Windows. Windows CE sends applications no message of the
// non-client area, which its window manager keeps ("Window Management": "the
// window manager controls the nonclient area"); the desktop sends non-client
// messages instead (WM_NCHITTEST, WM_NCLBUTTONDOWN, WM_SYSCOMMAND). On
// neither does a tap on the caption reach a window procedure as a client
// button message.
#include "window_fixture.h"

#if !defined(_WIN32)
#include "coredll_auto.h"
#endif

namespace conformance {
namespace {

constexpr UINT kNcHitTest = 0x0084;
constexpr UINT kNcMouseFirst = 0x00A0;  // WM_NCMOUSEMOVE
constexpr UINT kNcMouseLast = 0x00AD;   // WM_NCXBUTTONDBLCLK
constexpr UINT kSysCommand = 0x0112;

// A message of the non-client area, or one the desktop sends for it.
bool NonClient(UINT m) {
    return m == kNcHitTest || (m >= kNcMouseFirst && m <= kNcMouseLast) || m == kSysCommand;
}

// A client button message: what a window procedure sees of a tap on its
// client area. The pointer's moves, which a desktop's mouse makes after a
// click and a stylus does not, are not compared.
bool ClientButton(UINT m) { return m == WM_LBUTTONDOWN || m == WM_LBUTTONUP; }


// A tap at a screen point, then everything it brings read and dispatched:
// the layer's tap, or on Windows the left button pressed and let go there
// through SendInput, and the queue pumped until it has been quiet a while.
void UserTaps(POINT at) {
#if defined(_WIN32)
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3] = {};
    for (INPUT& one : input) {
        one.type = INPUT_MOUSE;
        one.mi.dx = LONG((int64_t(at.x) * 65536 + width / 2) / width);
        one.mi.dy = LONG((int64_t(at.y) * 65536 + height / 2) / height);
        one.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    input[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    input[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(3, input, sizeof(INPUT)), 3u);
    for (int quiet = 0, i = 0; quiet < 20 && i < 300; ++i) {
        quiet = Pump() ? 0 : quiet + 1;
        Sleep(10);
    }
#else
    AutoTap(int(at.x), int(at.y));
    Pump();
#endif
}


// The caption's close box (X): on the layer as its automation gives it, on
// Windows the first point from the caption's right end, along its middle,
// that the window says is HTCLOSE. False when there is none.
bool CloseBoxPoint(HWND window, POINT* at) {
#if defined(_WIN32)
    RECT r{};
    GetWindowRect(window, &r);
    POINT client{0, 0};
    ClientToScreen(window, &client);
    int y = (r.top + client.y) / 2;
    for (int x = r.right - 1; x > r.left; --x) {
        if (SendMessageW(window, kNcHitTest, 0, MAKELPARAM(x, y)) != HTCLOSE) continue;
        *at = POINT{x - GetSystemMetrics(SM_CXSIZE) / 4, y};
        if (SendMessageW(window, kNcHitTest, 0, MAKELPARAM(at->x, at->y)) != HTCLOSE) at->x = x;
        return true;
    }
    return false;
#else
    AutoWindowInfo info;
    if (!AutoInspect(window, &info) || info.closeBox.right <= info.closeBox.left) return false;
    *at = POINT{(info.closeBox.left + info.closeBox.right) / 2,
                (info.closeBox.top + info.closeBox.bottom) / 2};
    return true;
#endif
}


// The middle of the caption, away from the close box at its right end and
// from the desktop's window menu at its left.
POINT CaptionPoint(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    POINT client{0, 0};
    ClientToScreen(window, &client);
    return POINT{(r.left + r.right) / 2, (r.top + client.y) / 2};
}


bool AnyOf(const std::vector<testsupport::Message>& seen, bool (*kind)(UINT)) {
    for (const testsupport::Message& m : seen)
        if (kind(m.message)) return true;
    return false;
}


class CaptionTest : public WindowsKept {
protected:
    // A shown window, active and in front.
    HWND Shown(HWND w) {
        Keep(w);
        ShowWindow(w, SW_SHOW);
#if defined(_WIN32)
        SetForegroundWindow(w);
#endif
        SetActiveWindow(w);
        Pump();
        return w;
    }
};


TEST_F(CaptionTest, ATapOnTheCaptionReachesNoWindowProcedure) {
    HWND w = Shown(Popup(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 40, 160, 120));
    ASSERT_NE(w, nullptr);
    POINT at = CaptionPoint(w);
    POINT client{0, 0};
    ClientToScreen(w, &client);
    ASSERT_LT(at.y, client.y) << "the point lies on the caption";
    std::vector<testsupport::Message> seen;
    {
        EveryKind every;
        Messages().Clear();
        UserTaps(at);
        seen = Messages().To(w);
    }
    EXPECT_TRUE(IsWindow(w)) << "nothing closed it";
    EXPECT_FALSE(AnyOf(seen, ClientButton)) << "no client button message:\n"
                                             << testsupport::Listing(seen);
    EXPECT_EQ_KNOWN_ON_WINE(AnyOf(seen, NonClient), false, true) << testsupport::Listing(seen);
}


// The close box is the caption's one part that acts: its tap sends the
// window WM_CLOSE, which the dialog manager turns into IDCANCEL.
INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Recorded(message)) Messages().Add(dialog, message, wParam, lParam);
    return message == WM_COMMAND ? TRUE : FALSE;
}

TEST_F(CaptionTest, ATapOnTheCloseBoxClosesADialogAsCancel) {
    HWND owner = Shown(Popup(nullptr, WS_POPUP, 0, 0, 240, 300));
    DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 10, 20, 126,
                     103, "Dialog");
    t.Item(kButton, "OK", IDOK, 81, 77, 37, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    t.Item(kButton, "Cancel", IDCANCEL, 81, 56, 37, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), owner, RecordingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    Shown(dialog);
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    Messages().Name(dialog, "dialog");
    Messages().Name(cancel, "cancel");
    POINT at{};
    ASSERT_TRUE(CloseBoxPoint(dialog, &at)) << "the caption has a close box";
    std::vector<testsupport::Message> seen;
    {
        EveryKind every;
        Messages().Clear();
        UserTaps(at);
        seen = Messages().To(dialog);
    }
    auto acted = Messages().Where([&](const testsupport::Message& m) {
        return m.hwnd == dialog && (m.message == WM_CLOSE || m.message == WM_COMMAND ||
                                    ClientButton(m.message));
    });
    EXPECT_TRUE(Sequence(acted, {To(dialog, WM_CLOSE), Command(dialog, IDCANCEL, BN_CLICKED, cancel)}));
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog procedure decides what IDCANCEL does";
    EXPECT_EQ_KNOWN_ON_WINE(AnyOf(seen, NonClient), false, true) << testsupport::Listing(seen);
}

}  // namespace
}  // namespace conformance
