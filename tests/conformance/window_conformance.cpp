// Windows and classes: handles, class names, parent and owner, rectangles,
// styles and window data, text, visibility, and the order of destruction.
#include "window_fixture.h"

namespace conformance {
namespace {

using WindowTest = WindowsKept;


TEST_F(WindowTest, DestroyedHandlesFailWithInvalidWindowHandle) {
    HWND w = Popup();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(IsWindow(w));
    HWND next = Keep(Popup());
    EXPECT_NE(next, w) << "a handle is not handed out again at once";
    struct Case {
        const char* call;
        bool failed;
    } cases[] = {
        {"GetWindowLongW", (SetLastError(0), GetWindowLongW(w, GWL_STYLE) == 0)},
        {"DestroyWindow", (SetLastError(0), DestroyWindow(w) == FALSE)},
        {"ShowWindow", (SetLastError(0), ShowWindow(w, SW_SHOW) == FALSE)},
        {"SetWindowTextW", (SetLastError(0), SetWindowTextW(w, WIDE("x")) == FALSE)},
        {"GetClientRect", [&] { RECT r; SetLastError(0); return GetClientRect(w, &r) == FALSE; }()},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.failed) << c.call;
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(w));
    // Wine answers ERROR_ACCESS_DENIED (5) here; Windows and the layer 1400.
    EXPECT_EQ_KNOWN_ON_WINE(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE), DWORD(5));
    SetLastError(0);
    EXPECT_EQ(GetWindowLongW(w, GWL_STYLE), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}


TEST_F(WindowTest, ClassNamesIgnoreCase) {
    RecorderClass();
    HWND a = Keep(CreateWindowExW(0, WIDE("testrecorder"), WIDE(""), WS_POPUP, 0, 0, 10, 10,
                                  nullptr, nullptr, nullptr, nullptr));
    EXPECT_NE(a, nullptr);
    HWND b = Keep(CreateWindowExW(0, WIDE("button"), WIDE("b"), WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr));
    EXPECT_NE(b, nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = WIDE("TESTRECORDER");
    SetLastError(0);
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, WIDE("NoSuchClass"), WIDE(""), WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr),
              nullptr);
    // Wine answers ERROR_CLASS_DOES_NOT_EXIST; Windows and the layer 1407.
    EXPECT_EQ_KNOWN_ON_WINE(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS),
                            DWORD(ERROR_CLASS_DOES_NOT_EXIST));
}


TEST_F(WindowTest, ParentOfAChildOwnerOfAPopup) {
    HWND owner = Keep(Popup());
    HWND popup = Keep(Popup(owner));
    HWND child = MakeChild(owner, RecorderClass(), 0, 5, 0, 0, 10, 10);
    HWND owned = Keep(CreateWindowExW(0, RecorderClass(), WIDE(""), WS_OVERLAPPED, 0, 0, 10, 10,
                                      owner, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetParent(child), owner);
    EXPECT_EQ(GetParent(popup), owner);
    EXPECT_EQ(GetParent(owner), nullptr);
    EXPECT_EQ(GetParent(owned), nullptr) << "an owned overlapped window has no parent";
    HWND popupOfChild = Keep(Popup(child));
    EXPECT_EQ(GetParent(popupOfChild), owner) << "the owner is the child's top-level window";
}


TEST_F(WindowTest, RectanglesOfPopupsAndChildren) {
    HWND plain = Keep(Popup(nullptr, WS_POPUP, 10, 20, 200, 150));
    RECT r;
    GetWindowRect(plain, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 210);
    EXPECT_EQ(r.bottom, 170);
    GetClientRect(plain, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 150);

    HWND bordered = Keep(Popup(nullptr, WS_POPUP | WS_BORDER, 10, 20, 200, 150));
    GetClientRect(bordered, &r);
    EXPECT_EQ(r.right, 200 - 2 * GetSystemMetrics(SM_CXBORDER));
    EXPECT_EQ(r.bottom, 150 - 2 * GetSystemMetrics(SM_CYBORDER));

    HWND child = MakeChild(bordered, RecorderClass(), 0, 1, 5, 7, 30, 40);
    GetWindowRect(child, &r);
    int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
    EXPECT_EQ(r.left, 10 + bx + 5);
    EXPECT_EQ(r.top, 20 + by + 7);
    POINT p{r.left, r.top};
    ScreenToClient(bordered, &p);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 7);
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, r.left + 5);
    EXPECT_EQ(p.y, r.top + 7);

    MoveWindow(child, 1, 2, 3, 4, FALSE);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 10 + bx + 1);
    EXPECT_EQ(r.bottom - r.top, 4);
}


TEST_F(WindowTest, StylesIdsAndUserData) {
    HWND top = Keep(Popup());
    HWND child = MakeChild(top, RecorderClass(), WS_TABSTOP, 42, 0, 0, 10, 10);
    EXPECT_EQ(GetWindowLongW(child, GWL_ID), 42);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(DWORD(GetWindowLongW(child, GWL_STYLE)) & (WS_CHILD | WS_TABSTOP),
              DWORD(WS_CHILD | WS_TABSTOP));
    EXPECT_EQ(SetWindowLongPtrW(child, GWLP_USERDATA, 99), 0);
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_USERDATA), 99);
    EXPECT_EQ(SetWindowLongPtrW(child, GWLP_USERDATA, 7), 99) << "the previous value";
    EXPECT_EQ(GetWindowLongPtrW(child, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(RecordingProc));
}


TEST_F(WindowTest, AnEditDrawsItsBorderInsideItsClientArea) {
    HWND top = Keep(Popup());
    HWND edit = MakeChild(top, WIDE("EDIT"), WS_VISIBLE | WS_BORDER, 3, 5, 5, 80, 20);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(DWORD(GetWindowLongW(edit, GWL_STYLE)) & DWORD(WS_BORDER), 0u);
    RECT r;
    GetClientRect(edit, &r);
    EXPECT_EQ(r.right, 80);
    EXPECT_EQ(r.bottom, 20);
}


TEST_F(WindowTest, TextGoesThroughTheWindowProcedure) {
    HWND w = Keep(Popup());
    EXPECT_TRUE(SetWindowTextW(w, WIDE("Hello")));
    EXPECT_EQ(GetWindowTextLengthW(w), 5);
    WCHAR text[8];
    EXPECT_EQ(GetWindowTextW(w, text, 3), 2) << "truncated to the buffer";
    EXPECT_EQ(Narrow(text), "He");
    EXPECT_EQ(SendMessageW(w, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_EQ(Narrow(text), "Hello");
}


TEST_F(WindowTest, VisibilityFollowsTheParents) {
    HWND top = Keep(Popup());
    HWND child = MakeChild(top, RecorderClass(), WS_VISIBLE, 1, 0, 0, 10, 10);
    EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";
    EXPECT_EQ(ShowWindow(top, SW_SHOW), FALSE);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(ShowWindow(child, SW_HIDE), TRUE);
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_TRUE(IsWindowVisible(top));
}


// CE sends applications no non-client messages (CE 3.0 SDK, "Window
// Management and Event Handling"; WM_NCCREATE, WM_NCDESTROY: "Windows CE:
// Unsupported"): WM_CREATE is the first message of a window and WM_DESTROY
// the last. Wine, as desktop Windows, begins with WM_NCCREATE and ends with
// WM_NCDESTROY.
TEST_F(WindowTest, DestroyTellsTheOwnedWindowsThenTheWindowThenItsChildren) {
    HWND top = Popup();
    HWND c1 = MakeChild(top, RecorderClass(), 0, 1, 0, 0, 10, 10);
    HWND c2 = MakeChild(top, RecorderClass(), 0, 2, 0, 0, 10, 10);
    HWND popup = Popup(top);
    Messages().Clear();
    {
        EveryKind every;
        DestroyWindow(top);
    }
    Messages().Name(top, "top");
    Messages().Name(popup, "popup");
    Messages().Name(c1, "c1");
    Messages().Name(c2, "c2");
    EXPECT_SEQUENCE_KNOWN_ON_WINE(
        Messages().All(),
        (std::vector<testsupport::Expected>{To(popup, WM_DESTROY), To(top, WM_DESTROY),
                                            Any(WM_DESTROY), Any(WM_DESTROY)}),
        (std::vector<testsupport::Expected>{To(popup, WM_DESTROY), To(popup, WM_NCDESTROY),
                                            To(top, WM_DESTROY), Any(WM_DESTROY), Any(WM_DESTROY),
                                            Any(WM_NCDESTROY), Any(WM_NCDESTROY),
                                            To(top, WM_NCDESTROY)}));
    EXPECT_FALSE(IsWindow(c1));
    EXPECT_FALSE(IsWindow(popup));
}


// The text a window is created with is its text by WM_CREATE, without the
// WM_NCCREATE that sets it on the desktop. CreateWindowEx sends WM_CREATE
// (CE 5.0 reference, CreateWindowEx: "sends WM_CREATE messages to the window
// being created"), the only message of a hidden window's creation; the
// desktop's sends WM_NCCREATE and WM_NCCALCSIZE before it, and Wine's
// WM_SIZE and WM_MOVE after it.
std::string g_textAtCreate;

// Recorded as it arrives; WM_CREATE then asks for the text (WM_GETTEXT).
LRESULT CALLBACK TextAtCreateProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    LRESULT result = RecordingProc(w, m, wp, lp);
    if (m == WM_CREATE) {
        WCHAR text[16] = {0};
        GetWindowTextW(w, text, 16);
        g_textAtCreate = Narrow(text);
    }
    return result;
}

TEST_F(WindowTest, CreateIsTheFirstMessageAndTheTextIsSetBeforeIt) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = TextAtCreateProc;
    wc.lpszClassName = WIDE("ConfTextAtCreate");
    RegisterClassW(&wc);
    g_textAtCreate.clear();
    EveryKind every;
    Messages().Clear();
    HWND w = Keep(CreateWindowExW(0, WIDE("ConfTextAtCreate"), WIDE("Hello"), WS_POPUP, 0, 0, 10,
                                  10, nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(w, nullptr);
    Messages().Name(w, "window");
    EXPECT_SEQUENCE_KNOWN_ON_WINE(
        Messages().All(), (std::vector<testsupport::Expected>{To(w, WM_CREATE), To(w, WM_GETTEXT)}),
        (std::vector<testsupport::Expected>{To(w, WM_NCCREATE), To(w, testsupport::kNcCalcSize),
                                            To(w, WM_CREATE), To(w, WM_GETTEXT), To(w, WM_SIZE),
                                            To(w, WM_MOVE)}));
    EXPECT_EQ(g_textAtCreate, "Hello");
    Messages().Clear();
    DestroyWindow(w);
    EXPECT_SEQUENCE_KNOWN_ON_WINE(
        Messages().All(), (std::vector<testsupport::Expected>{To(w, WM_DESTROY)}),
        (std::vector<testsupport::Expected>{To(w, WM_DESTROY), To(w, WM_NCDESTROY)}));
}

TEST_F(WindowTest, TheOwnerIsActiveAgainWhenAnActivePopupGoesAway) {
    struct Case {
        const char* name;
        bool destroy;  // else hidden
    } cases[] = {{"destroyed", true}, {"hidden", false}};
    for (const Case& c : cases) {
        HWND owner = Keep(Popup(nullptr, WS_POPUP | WS_VISIBLE));
        HWND popup = Keep(Popup(owner, WS_POPUP | WS_VISIBLE, 30, 40, 100, 80));
        SetActiveWindow(popup);
        ASSERT_EQ(GetActiveWindow(), popup) << c.name;
        EnableWindow(owner, FALSE);
        EnableWindow(owner, TRUE);  // as a modal loop leaves it
        if (c.destroy)
            DestroyWindow(popup);
        else
            ShowWindow(popup, SW_HIDE);
        EXPECT_EQ(GetActiveWindow(), owner) << c.name;
        EXPECT_EQ(GetFocus(), owner) << c.name << ": DefWindowProcW focuses the activated window";
        DestroyWindow(owner);
    }
}


}  // namespace
}  // namespace conformance
