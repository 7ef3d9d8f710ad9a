// Dialogs from in-memory templates: creation hidden, WM_INITDIALOG before
// the creation returns, the default focus, dialog-unit geometry, the dialog
// procedure's results, and the dialog manager's keys (Enter, Esc, Tab).
#include <cstdlib>

#include "window_fixture.h"

namespace conformance {
namespace {

constexpr int kLabelId = 1003;
constexpr int kListId = 1000;
constexpr int kEditId = 1004;
constexpr int kMsgResult = 0;  // DWL_MSGRESULT / DWLP_MSGRESULT

bool g_initFocusDefault = true;  // what WM_INITDIALOG answers
HWND g_initFocusWparam = nullptr;
bool g_initSeenBeforeReturn = false;
LPARAM g_initParam = 0;


INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Recorded(message)) Messages().Add(dialog, message, wParam, lParam);
    switch (message) {
    case WM_INITDIALOG:
        g_initSeenBeforeReturn = true;
        g_initFocusWparam = reinterpret_cast<HWND>(wParam);
        g_initParam = lParam;
        return g_initFocusDefault ? TRUE : FALSE;
    case WM_USER + 1:
        SetWindowLongPtrW(dialog, kMsgResult, 1234);
        return TRUE;
    case WM_COMMAND:
        return TRUE;
    default:
        return FALSE;
    }
}


// A dialog like the picker's: buttons, a label, a list box and an edit.
DialogTemplate PickerLike(DWORD extra = 0) {
    DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_MODALFRAME | DS_SETFONT |
                         extra,
                     0, 0, 126, 103, "Dialog");
    t.Item(kButton, "OK", IDOK, 81, 77, 37, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON);
    t.Item(kButton, "Cancel", IDCANCEL, 81, 56, 37, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    t.Item(kStatic, "Min", kLabelId, 47, 0, 13, 8, WS_CHILD | WS_VISIBLE | WS_GROUP);
    t.Item(kListBox, "", kListId, 4, 9, 32, 87,
           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY);
    t.Item(kEdit, "7", kEditId, 46, 70, 30, 12, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP);
    return t;
}


class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Messages().Clear();
        g_initFocusDefault = true;
        g_initFocusWparam = nullptr;
        g_initSeenBeforeReturn = false;
        owner_ = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
        ASSERT_NE(owner_, nullptr);
        SetActiveWindow(owner_);
    }
    void TearDown() override {
        if (dialog_ && IsWindow(dialog_)) DestroyWindow(dialog_);
        DestroyWindow(owner_);
        DrainQueue();
    }
    void Create(DWORD extra = 0) {
        DialogTemplate t = PickerLike(extra);
        dialog_ = CreateDialogIndirectParamW(nullptr, t.Get(), owner_, TestDialogProc, 77);
        ASSERT_NE(dialog_, nullptr);
    }
    HWND Item(int id) { return GetDlgItem(dialog_, id); }
    // Offers a key press to the dialog manager as the modal loop would.
    BOOL Key(UINT key) {
        MSG m{};
        m.hwnd = GetFocus();
        m.message = WM_KEYDOWN;
        m.wParam = key;
        m.lParam = 1;
        return IsDialogMessageW(dialog_, &m);
    }

    HWND owner_ = nullptr;
    HWND dialog_ = nullptr;
};


TEST_F(DialogTest, CreatedHiddenWithInitDialogBeforeReturnAndDefaultFocus) {
    Create();
    EXPECT_TRUE(g_initSeenBeforeReturn);
    EXPECT_EQ(g_initParam, 77);
    EXPECT_EQ(g_initFocusWparam, Item(IDOK)) << "wParam names the first tab stop";
    EXPECT_FALSE(IsWindowVisible(dialog_)) << "no WS_VISIBLE in the template";
    EXPECT_EQ(GetFocus(), Item(IDOK)) << "TRUE from WM_INITDIALOG: focus on the first tab stop";
    EXPECT_EQ(GetParent(dialog_), owner_) << "a pop-up's parent is its owner";

    // WM_SETFONT reaches the dialog before WM_INITDIALOG. Only these two are
    // compared: the rest of a dialog's creation on the desktop is its frame's
    // (non-client and sizing messages).
    EXPECT_TRUE(Sequence(Messages().To(dialog_, {WM_SETFONT, WM_INITDIALOG}),
                         {To(dialog_, WM_SETFONT), To(dialog_, WM_INITDIALOG)}));

    EXPECT_EQ(ShowWindow(dialog_, SW_SHOW), FALSE) << "was hidden";
    EXPECT_TRUE(IsWindowVisible(dialog_));
    EXPECT_EQ(ShowWindow(dialog_, SW_SHOW), TRUE) << "was visible";
}


TEST_F(DialogTest, FalseFromInitDialogLeavesTheFocusAlone) {
    g_initFocusDefault = false;
    SetFocus(owner_);
    Create();
    EXPECT_EQ(GetFocus(), owner_);
}


TEST_F(DialogTest, VisibleTemplateIsShownAtTheEnd) {
    Create(WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(dialog_));
}


TEST_F(DialogTest, DialogUnitsScaleWithTheFont) {
    Create();
    RECT client, window, list, ok;
    GetClientRect(dialog_, &client);
    GetWindowRect(dialog_, &window);
    GetWindowRect(Item(kListId), &list);
    GetWindowRect(Item(IDOK), &ok);
    POINT listAt{list.left, list.top}, okAt{ok.left, ok.top};
    ScreenToClient(dialog_, &listAt);
    ScreenToClient(dialog_, &okAt);
    // Fonts differ between systems: ratios of dialog units hold within 6%.
    auto close = [](double got, double want) { return std::abs(got - want) <= 0.06 * want + 1; };
    EXPECT_TRUE(close(okAt.x, client.right * 81.0 / 126)) << okAt.x << " of " << client.right;
    EXPECT_TRUE(close(okAt.y, client.bottom * 77.0 / 103)) << okAt.y << " of " << client.bottom;
    EXPECT_TRUE(close(ok.right - ok.left, client.right * 37.0 / 126)) << ok.right - ok.left;
    EXPECT_TRUE(close(ok.bottom - ok.top, client.bottom * 14.0 / 103)) << ok.bottom - ok.top;
    EXPECT_TRUE(close(listAt.x, client.right * 4.0 / 126)) << listAt.x;
    EXPECT_TRUE(close(list.right - list.left, client.right * 32.0 / 126)) << list.right - list.left;
    // The caption and frame lie outside the client area.
    EXPECT_GT(window.bottom - window.top, client.bottom);
    EXPECT_GE(window.right - window.left, client.right);
}


// DS_CENTER centres the dialog in the work area, the screen less the task
// bar (CE 3.0 SDK, "DLGTEMPLATE": "centers the dialog box in the working
// area"), as the desktop does.
TEST_F(DialogTest, CentredInTheWorkArea) {
    Create();
    RECT window, work;
    GetWindowRect(dialog_, &window);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_LE(std::abs((window.left + window.right) / 2 - (work.left + work.right) / 2), 1);
    EXPECT_LE(std::abs((window.top + window.bottom) / 2 - (work.top + work.bottom) / 2), 1);
}


// A dialog whose template places it off the screen stays there on the
// device: its dialog manager moves no dialog back onto the screen (CE 3.0
// SDK, "DLGTEMPLATE": DS_CENTER is the only placement it makes). The
// desktop's pulls it back.
TEST_F(DialogTest, ADialogPlacedOffTheScreenStaysThere) {
    DialogTemplate t(WS_POPUP | WS_CAPTION | DS_ABSALIGN | DS_MODALFRAME | DS_SETFONT, 3000, 2000,
                     126, 103, "Dialog");
    dialog_ = CreateDialogIndirectParamW(nullptr, t.Get(), owner_, TestDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    RECT window, client;
    GetWindowRect(dialog_, &window);
    GetClientRect(dialog_, &client);
    bool offTheScreen = window.left >= GetSystemMetrics(SM_CXSCREEN) &&
                        window.top >= GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ_KNOWN_ON_WINE(offTheScreen, true, false)
        << window.left << "," << window.top << " on a screen of " << GetSystemMetrics(SM_CXSCREEN)
        << " x " << GetSystemMetrics(SM_CYSCREEN);
    if (offTheScreen) {
        // Where the template puts it: 3000 and 2000 dialog units, scaled as
        // the 126 x 103 units of the client area are (within 1%).
        int left = client.right * 3000 / 126, top = client.bottom * 2000 / 103;
        EXPECT_LE(std::abs(window.left - left), left / 100 + 2) << window.left;
        EXPECT_LE(std::abs(window.top - top), top / 100 + 2) << window.top;
    }
}


// A bordered list of a dialog, sized to rows x row height + 2. The device's
// library, and the layer that stands in for it, keep WS_BORDER's one-pixel
// line, so every row shows. The desktop's dialog manager draws such controls
// with the sunken client edge (WS_EX_CLIENTEDGE, two pixels a side) instead,
// and the list, keeping whole rows, shows one row fewer.
TEST_F(DialogTest, BorderedListSizedToItsRows) {
#if defined(_WIN32)
    const bool desktop = true;
#else
    const bool desktop = false;
#endif
    Create();
    HWND list = Item(kListId);
    int row = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(row, 0);
    RECT r;
    GetWindowRect(list, &r);
    POINT at{r.left, r.top};
    ScreenToClient(dialog_, &at);
    MoveWindow(list, at.x, at.y, 40, 4 * row + 2, FALSE);
    RECT outer, client;
    GetWindowRect(list, &outer);
    GetClientRect(list, &client);
    EXPECT_EQ((GetWindowLongW(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, desktop);
    EXPECT_EQ(client.bottom % row, 0) << "whole rows";
    EXPECT_EQ(client.bottom / row, desktop ? 3 : 4);
    EXPECT_EQ(outer.bottom - outer.top, client.bottom + (desktop ? 4 : 2));
}


TEST_F(DialogTest, ItemsByIdAndTheirText) {
    Create();
    EXPECT_EQ(GetDlgCtrlID(Item(kListId)), kListId);
    SetLastError(0);
    EXPECT_EQ(GetDlgItem(dialog_, 4242), nullptr);
    // Wine leaves the last error alone; Windows and the layer set 1421.
    EXPECT_EQ_KNOWN_ON_WINE(GetLastError(), DWORD(ERROR_CONTROL_ID_NOT_FOUND), DWORD(0));
    WCHAR text[16];
    EXPECT_EQ(GetDlgItemTextW(dialog_, IDCANCEL, text, 16), 6u);
    EXPECT_EQ(Narrow(text), "Cancel");
    EXPECT_TRUE(SetDlgItemTextW(dialog_, kLabelId, WIDE("")));
    EXPECT_EQ(GetWindowTextLengthW(Item(kLabelId)), 0);
    EXPECT_TRUE(SetWindowTextW(dialog_, WIDE("Pick a time")));
    EXPECT_EQ(GetWindowTextW(dialog_, text, 16), 11);
    EXPECT_EQ(Narrow(text), "Pick a time");
}


TEST_F(DialogTest, HandledMessagesAnswerWithMsgResult) {
    Create();
    EXPECT_EQ(SendMessageW(dialog_, WM_USER + 1, 0, 0), 1234);
    EXPECT_EQ(SendMessageW(dialog_, WM_USER + 2, 0, 0), 0) << "left to the default";
    EXPECT_EQ(GetWindowLongPtrW(dialog_, kMsgResult), 0) << "reset before every message";
}


TEST_F(DialogTest, EnterAndEscapeCommandTheDialog) {
    Create();
    struct Case {
        int focusId;
        UINT key;
        const char* name;
        int commandId;
    } cases[] = {
        {IDOK, VK_RETURN, "Enter on OK", IDOK},
        {kListId, VK_RETURN, "Enter in the list", IDOK},
        {kListId, VK_ESCAPE, "Esc in the list", IDCANCEL},
        {IDCANCEL, VK_ESCAPE, "Esc on Cancel", IDCANCEL},
    };
    for (const auto& c : cases) {
        SetFocus(Item(c.focusId));
        Messages().Clear();
        EXPECT_TRUE(Key(c.key)) << c.name;
        EXPECT_TRUE(Sequence(Messages().CommandsTo(dialog_),
                             {Command(dialog_, c.commandId, BN_CLICKED, Item(c.commandId))}))
            << c.name;
    }
}


TEST_F(DialogTest, TabWalksTheTabStopsInTemplateOrder) {
    Create();
    SetFocus(Item(IDOK));
    int order[] = {IDCANCEL, kListId, kEditId, IDOK, IDCANCEL};
    for (int id : order) {
        EXPECT_TRUE(Key(VK_TAB));
        EXPECT_EQ(GetFocus(), Item(id)) << "expected control " << id;
    }
    EnableWindow(Item(kListId), FALSE);
    EXPECT_TRUE(Key(VK_TAB));
    EXPECT_EQ(GetFocus(), Item(kEditId)) << "a disabled control is skipped";
    EXPECT_EQ(GetNextDlgTabItem(dialog_, nullptr, FALSE), Item(IDOK));
    // Backwards from no control: the last tab stop; Wine finds none.
    EXPECT_EQ_KNOWN_ON_WINE(GetNextDlgTabItem(dialog_, nullptr, TRUE), Item(kEditId), HWND(nullptr));
    EXPECT_EQ(GetNextDlgTabItem(dialog_, Item(IDOK), TRUE), Item(kEditId));
    EXPECT_EQ(GetNextDlgTabItem(dialog_, Item(kEditId), TRUE), Item(IDCANCEL));
}


TEST_F(DialogTest, EnterAfterTabbingToCancelClicksCancel) {
    Create();
    SetFocus(Item(IDOK));
    Key(VK_TAB);
    ASSERT_EQ(GetFocus(), Item(IDCANCEL));
    Messages().Clear();
    Key(VK_RETURN);
    EXPECT_TRUE(Sequence(Messages().CommandsTo(dialog_),
                         {Command(dialog_, IDCANCEL, BN_CLICKED, Item(IDCANCEL))}))
        << "the focused push button became the default";
}


TEST_F(DialogTest, ArrowsGoToTheFocusedList) {
    Create();
    HWND list = Item(kListId);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WIDE("0")));
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WIDE("1")));
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    SetFocus(list);
    Messages().Clear();
    EXPECT_TRUE(Key(VK_DOWN));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(GetFocus(), list);
    EXPECT_TRUE(Sequence(Messages().CommandsTo(dialog_),
                         {Command(dialog_, kListId, LBN_SELCHANGE, list)}));
}


TEST_F(DialogTest, MessagesOfOtherWindowsAreNotTheDialogs) {
    Create();
    MSG m{};
    m.hwnd = owner_;
    m.message = WM_KEYDOWN;
    m.wParam = VK_RETURN;
    EXPECT_FALSE(IsDialogMessageW(dialog_, &m));
    EXPECT_TRUE(Sequence(Messages().CommandsTo(dialog_), {}));
}


TEST_F(DialogTest, DestroyingTheOwnerDestroysTheDialog) {
    Create();
    HWND list = Item(kListId);
    DestroyWindow(owner_);
    EXPECT_FALSE(IsWindow(dialog_));
    EXPECT_FALSE(IsWindow(list));
    owner_ = Popup();
}

}  // namespace
}  // namespace conformance
