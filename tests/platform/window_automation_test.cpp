// The layer's input automation, idle actions, inspection, reset and the loud
// failure of a message loop with nothing left to wait for.
#include <cstdlib>

#include "window_test_support.h"

namespace layertest {
namespace {

using AutomationTest = LayerTest;


TEST_F(AutomationTest, TapOnAListRowSelectsItAndNotifies) {
    HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
    HWND list = Child(form, u"LISTBOX", LBS_NOTIFY | WS_BORDER, 7, 10, 10, 60, 5 * 13 + 2);
    for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageW(list, LB_SETTOPINDEX, 2, 0);
    EXPECT_FALSE(AutoTapListRow(list, 1)) << "row 1 is scrolled out";
    ASSERT_TRUE(AutoTapListRow(list, 4));
    EXPECT_EQ(AutoPendingInput(), 1u);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR) << "nothing happens before a loop reads";
    Pump();
    EXPECT_EQ(AutoPendingInput(), 0u);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(GetFocus(), list);
    auto selchange = Messages().Where([&](const testsupport::Message& m) {
        return m.hwnd == form && m.message == WM_COMMAND && HIWORD(m.wParam) == LBN_SELCHANGE;
    });
    EXPECT_TRUE(Sequence(selchange, {Command(form, 7, LBN_SELCHANGE, list)}));
}


TEST_F(AutomationTest, TapArrivesAsButtonDownAndUpWithClientAndScreenPoints) {
    HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE | WS_BORDER, 20, 30, 200, 200);
    HWND pad = CreateWindowExW(0, RecorderClass(), u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, form,
                               nullptr, nullptr, nullptr);
    AutoTap(20 + 1 + 10 + 5, 30 + 1 + 10 + 6);
    MSG down, up, none;
    ASSERT_TRUE(PeekMessageW(&down, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&up, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&none, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(down.message, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(up.message, UINT(WM_LBUTTONUP));
    for (const MSG* m : {&down, &up}) {
        EXPECT_EQ(m->hwnd, pad);
        EXPECT_EQ(GET_X_LPARAM(m->lParam), 5);
        EXPECT_EQ(GET_Y_LPARAM(m->lParam), 6);
        EXPECT_EQ(m->pt.x, 36);
        EXPECT_EQ(m->pt.y, 47);
    }
}


// What each read of the queue finds after a tap and a key press behind it,
// by tap delivery: a stylus's button-up arrives only at the first read that
// takes a message once the button-down is off the queue, so a look at the
// queue while the down is handled finds no button-up; no other action
// becomes messages before it.
TEST_F(AutomationTest, TapsAreDeliveredAsAStylusDeliversThemOrAtOnce) {
    struct Case {
        const char* what;
        AutoTapDelivery delivery;
        const char* whileDownHandled;  // the pointer message a look finds after the down was taken
        const char* rest;              // every message taken after it
    };
    const Case cases[] = {
        {"stylus", AutoTapDelivery::STYLUS, "none", "up key key"},
        {"stylus with moves", AutoTapDelivery::STYLUS_MOVING, "move", "move move up key key"},
        {"at once", AutoTapDelivery::ATOMIC, "up", "up key key"},
    };
    auto name = [](const MSG& m) -> std::string {
        switch (m.message) {
        case WM_LBUTTONDOWN: return "down";
        case WM_LBUTTONUP: return "up";
        case WM_MOUSEMOVE: return "move";
        case WM_KEYDOWN: case WM_KEYUP: return "key";
        default: return "other";
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoResetWindows();
        HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
        SetFocus(form);
        AutoSetTapDelivery(c.delivery);
        AutoTap(50, 60);
        AutoKey('A');
        MSG m;
        ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(name(m), "down");
        EXPECT_EQ(AutoPendingInput(), 1u) << "the key waits for the tap to end";
        MSG look;
        bool found = PeekMessageW(&look, nullptr, WM_MOUSEMOVE, WM_LBUTTONUP, PM_NOREMOVE) != 0;
        EXPECT_EQ(found ? name(look) : "none", c.whileDownHandled);
        if (found) {
            EXPECT_EQ(look.hwnd, form);
            EXPECT_EQ(look.lParam, MAKELPARAM(50, 60)) << "at the tap's point";
        }
        std::string rest;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            rest += (rest.empty() ? "" : " ") + name(m);
            if (m.message == WM_LBUTTONUP) {
                EXPECT_EQ(m.hwnd, form);
                EXPECT_EQ(m.lParam, MAKELPARAM(50, 60));
            }
        }
        EXPECT_EQ(rest, c.rest);
    }
}


TEST_F(AutomationTest, AStylusLiftsWhenGetMessageWaitsAndNotOverAWindowGone) {
    HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
    AutoTap(50, 60);
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_LBUTTONDOWN));
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_LBUTTONUP)) << "GetMessageW lets the stylus lift";

    AutoTap(50, 60);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_LBUTTONDOWN));
    DestroyWindow(form);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "no button-up for a window gone";
    HWND next = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
    AutoTap(50, 60);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "the next tap is not held up";
    EXPECT_EQ(m.hwnd, next);
}


TEST_F(AutomationTest, PointerMessagesCanBePeekedByRangeBehindTheButtonDown) {
    HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
    PostMessageW(form, WM_USER, 0, 0);
    AutoTap(100, 100);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_LBUTTONDOWN));
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_MOUSEMOVE, WM_LBUTTONUP, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_LBUTTONUP));
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER)) << "the posted message stays queued";
}


TEST_F(AutomationTest, TapsOnADisabledWindowDoNothingButItsPopupTakesThem) {
    HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
    HWND button = Child(form, u"BUTTON", BS_PUSHBUTTON, 9, 10, 10, 60, 20, u"Go");
    HWND dialogLike = Popup(form, WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    HWND ok = Child(dialogLike, u"BUTTON", BS_DEFPUSHBUTTON, IDOK, 10, 10, 50, 20, u"OK");
    EnableWindow(form, FALSE);
    Messages().Clear();
    ASSERT_TRUE(AutoTapWindow(button));
    EXPECT_EQ(Pump(), 0) << "no message for a disabled window";
    EXPECT_TRUE(Sequence(Messages().CommandsTo(form), {}));

    ASSERT_TRUE(AutoTapWindow(ok));
    Pump();
    EXPECT_TRUE(Sequence(Messages().CommandsTo(dialogLike), {Command(dialogLike, IDOK, BN_CLICKED, ok)}));
    EXPECT_EQ(GetActiveWindow(), dialogLike);
}


TEST_F(AutomationTest, TapsGoToTheTopMostWindowAndThroughLabels) {
    HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
    HWND below = Child(form, u"BUTTON", 0, 1, 0, 0, 100, 100, u"Below");
    HWND label = Child(form, u"STATIC", 0, 2, 0, 0, 100, 30, u"Label");
    (void)label;
    HWND cover = Popup(nullptr, WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
    Messages().Clear();
    AutoTap(60, 60);
    Pump();
    EXPECT_TRUE(Sequence(Messages().All(), {To(cover, WM_LBUTTONDOWN), To(cover, WM_LBUTTONUP)}))
        << "the later pop-up lies above the form; it is active already";
    EXPECT_TRUE(Sequence(Messages().CommandsTo(form), {}));

    DestroyWindow(cover);
    Messages().Clear();
    AutoTap(10, 10);  // on the label, above the button
    Pump();
    EXPECT_TRUE(Sequence(Messages().CommandsTo(form), {Command(form, 1, BN_CLICKED, below)}))
        << "the label lets the tap through";
}


TEST_F(AutomationTest, KeysFindTheFocusWhenTheLoopReadsThem) {
    HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
    HWND first = Child(form, u"EDIT", WS_BORDER, 1, 0, 0, 100, 20);
    HWND second = Child(form, u"EDIT", WS_BORDER, 2, 0, 30, 100, 20);
    SetFocus(first);
    AutoKey('H', true);
    AutoType("ey");
    SetFocus(second);  // before any loop has read the input
    Pump();
    char16_t text[16] = {};
    GetWindowTextW(second, text, 16);
    EXPECT_EQ(std::u16string(text), u"Hey");
    EXPECT_EQ(GetWindowTextLengthW(first), 0);
    AutoKey(VK_BACK);
    Pump();
    GetWindowTextW(second, text, 16);
    EXPECT_EQ(std::u16string(text), u"He");
}


TEST_F(AutomationTest, TapOnAnEditFocusesItAndTellsTheParent) {
    HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
    HWND edit = Child(form, u"EDIT", WS_BORDER, 5, 10, 10, 100, 20, u"9:05");
    Messages().Clear();
    AutoTapWindow(edit);
    Pump();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(Sequence(Messages().CommandsTo(form), {Command(form, 5, EN_SETFOCUS, edit)}));
}


struct ModalCase {
    const char* name;
    std::function<void(HWND dialog)> act;  // run when the loop first waits
    WPARAM exitCode;
};


TEST_F(AutomationTest, ModalLoopEndsByTapsAndKeysThroughIsDialogMessage) {
    ModalCase cases[] = {
        {"Enter", [](HWND) { AutoKey(VK_RETURN); }, 1},
        {"Esc", [](HWND) { AutoKey(VK_ESCAPE); }, 0},
        {"tap OK", [](HWND d) { AutoTapWindow(GetDlgItem(d, IDOK)); }, 1},
        {"tap Cancel", [](HWND d) { AutoTapWindow(GetDlgItem(d, IDCANCEL)); }, 0},
        {"Tab then Enter", [](HWND) { AutoKey(VK_TAB); AutoKey(VK_RETURN); }, 0},
        {"Shift+Tab twice then Space",
         [](HWND) {
             AutoKey(VK_TAB, true);
             AutoKey(VK_TAB, true);
             AutoKey(VK_SPACE);
         },
         0},
    };
    for (const auto& c : cases) {
        AutoResetWindows();
        HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
        SetActiveWindow(form);
        DialogTemplate t = PickerShape();
        HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), form, QuittingDialogProc, 0);
        ASSERT_NE(dialog, nullptr) << c.name;
        EnableWindow(form, FALSE);
        ShowWindow(dialog, SW_SHOW);
        AutoWhenIdle([&] { c.act(dialog); });
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0)) {
            if (!IsDialogMessageW(dialog, &m)) {
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
        }
        EXPECT_EQ(m.wParam, c.exitCode) << c.name;
        EnableWindow(form, TRUE);
        DestroyWindow(dialog);
        // The owner, enabled again, becomes active and takes the focus.
        EXPECT_EQ(GetActiveWindow(), form) << c.name;
        EXPECT_EQ(GetFocus(), form) << c.name;
    }
}


TEST_F(AutomationTest, IdleHookRunsWhileItReturnsTrue) {
    HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
    int calls = 0;
    AutoSetIdleHook([&] {
        ++calls;
        if (calls < 3) PostMessageW(form, WM_USER + calls, 0, 0);
        else PostQuitMessage(5);
        return calls < 3;
    });
    MSG m;
    std::vector<UINT> got;
    while (GetMessageW(&m, nullptr, 0, 0)) got.push_back(m.message);
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(m.wParam, WPARAM(5));
    EXPECT_EQ(calls, 3);
}


TEST_F(AutomationTest, InspectionAndTheWindowTree) {
    HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
    SetActiveWindow(form);
    DialogTemplate t = PickerShape();
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), form, QuittingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    SetWindowTextW(dialog, u"Pick");
    auto tops = AutoTopLevelWindows();
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[0], dialog) << "the owned pop-up lies above its owner";
    EXPECT_EQ(AutoFindWindow("#32770", "Pick"), dialog);
    EXPECT_EQ(AutoFindWindow(nullptr, "Nothing"), nullptr);
    auto kids = AutoChildWindows(dialog);
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0], GetDlgItem(dialog, IDOK)) << "template order";

    HWND list = GetDlgItem(dialog, kHourList);
    for (const char16_t* s : {u"12 AM", u" 1", u" 2"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SendMessageW(list, LB_SETCURSEL, 2, 0);
    AutoWindowInfo info;
    ASSERT_TRUE(AutoInspect(list, &info));
    EXPECT_EQ(info.className, "LISTBOX");
    EXPECT_EQ(info.id, kHourList);
    EXPECT_EQ(info.items, (std::vector<std::string>{"12 AM", " 1", " 2"}));
    EXPECT_EQ(info.selection, 2);
    EXPECT_EQ(info.topIndex, 0);
    EXPECT_EQ(info.itemHeight, 13);
    EXPECT_EQ(info.visibleRows, 10);  // 87 dialog units, 141 pixels, border 2: ten rows of 13
    EXPECT_FALSE(info.visible) << "the dialog is still hidden";
    EXPECT_EQ(info.parent, dialog);

    ASSERT_TRUE(AutoInspect(dialog, &info));
    EXPECT_EQ(info.text, "Pick");
    EXPECT_EQ(info.owner, form);
    EXPECT_EQ(info.client.right - info.client.left, 189);   // 126 * 6 / 4
    EXPECT_EQ(info.client.bottom - info.client.top, 167);   // 103 * 13 / 8, rounded
    EXPECT_EQ(info.window.bottom - info.window.top, 167 + 27) << "caption 25, frame 1 + 1";
    EXPECT_EQ(info.window.left, (240 - 191) / 2) << "DS_CENTER";
    EXPECT_FALSE(AutoInspect(reinterpret_cast<HWND>(0x1234), &info));
}


// The caption's close button: WS_CAPTION with WS_SYSMENU gives the caption
// a square X at its right end; a tap there sends WM_CLOSE, which closes a
// plain window and, through the dialog manager, cancels a dialog.
TEST_F(AutomationTest, TheCaptionsCloseButtonSendsClose) {
    HWND plain = Popup(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 30, 150, 100);
    AutoWindowInfo info;
    ASSERT_TRUE(AutoInspect(plain, &info));
    EXPECT_EQ(info.closeBox.right, 20 + 150 - 1) << "inside the dialog frame";
    EXPECT_EQ(info.closeBox.left, info.closeBox.right - 25);
    EXPECT_EQ(info.closeBox.top, 30 + 1);
    EXPECT_EQ(info.closeBox.bottom, info.client.top) << "as high as the caption bar";
    POINT middle{(info.closeBox.left + info.closeBox.right) / 2,
                 (info.closeBox.top + info.closeBox.bottom) / 2};

    // Tapped beside the box, on the caption: nothing happens.
    AutoTap(info.closeBox.left - 2, middle.y);
    Pump();
    EXPECT_TRUE(IsWindow(plain));
    EXPECT_TRUE(Messages().To(plain, {WM_CLOSE}).empty());
    // A client button-down and -up at the box's point, as negative client
    // coordinates, sent straight to the window: the caption is the window
    // manager's, and no client message reaches it.
    LPARAM onTheBox = MAKELPARAM(middle.x - info.client.left, middle.y - info.client.top);
    SendMessageW(plain, WM_LBUTTONDOWN, 1, onTheBox);
    SendMessageW(plain, WM_LBUTTONUP, 0, onTheBox);
    EXPECT_TRUE(IsWindow(plain));
    EXPECT_TRUE(Messages().To(plain, {WM_CLOSE}).empty());
    AutoTap(middle.x, middle.y);
    Pump();
    EXPECT_EQ(Messages().To(plain, {WM_CLOSE}).size(), 1u);
    EXPECT_FALSE(IsWindow(plain)) << "DefWindowProcW destroys a window sent WM_CLOSE";

    struct Case {
        const char* name;
        DWORD style;
        bool hasBox;
    } cases[] = {
        {"a caption without WS_SYSMENU", WS_POPUP | WS_CAPTION, false},
        {"WS_SYSMENU without a caption", WS_POPUP | WS_BORDER | WS_SYSMENU, false},
        {"WS_SYSMENU with a dialog frame only", WS_POPUP | WS_DLGFRAME | WS_SYSMENU, false},
    };
    for (const Case& c : cases) {
        HWND w = Popup(nullptr, c.style | WS_VISIBLE, 20, 30, 150, 100);
        ASSERT_TRUE(AutoInspect(w, &info)) << c.name;
        EXPECT_EQ(info.closeBox.right > info.closeBox.left, c.hasBox) << c.name;
        EXPECT_EQ(AutoRender(w).find('X'), std::string::npos) << c.name;
        AutoTap(20 + 150 - 13, 30 + 13);
        Pump();
        EXPECT_TRUE(IsWindow(w)) << c.name;
        DestroyWindow(w);
    }
}


// Windows CE sends no message of the non-client area: a tap on a top-level
// window's caption or frame reaches no window procedure, under every tap
// delivery, though it activates the window; a tap on the close box sends
// WM_CLOSE alone, as the read that takes the tap runs. A tap on the client
// area behind it arrives as ever.
TEST_F(AutomationTest, CaptionAndFrameTapsAreTheWindowManagers) {
    using Delivery = AutoTapDelivery;
    for (Delivery delivery : {Delivery::STYLUS, Delivery::STYLUS_MOVING, Delivery::ATOMIC}) {
        SCOPED_TRACE("delivery " + std::to_string(int(delivery)));
        AutoResetWindows();
        AutoSetTapDelivery(delivery);
        HWND other = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 200, 240, 100);
        HWND w = Popup(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 30, 150, 100);
        HWND pad = Child(w, RecorderClass(), WS_BORDER, 9, 10, 10, 40, 40);
        SetActiveWindow(other);
        AutoWindowInfo info;
        ASSERT_TRUE(AutoInspect(w, &info));
        Messages().Clear();
        struct Tap {
            const char* what;
            POINT at;
        } taps[] = {
            {"the caption's left end", POINT{info.window.left + 4, info.window.top + 12}},
            {"the caption beside the close box", POINT{info.closeBox.left - 1, info.window.top + 12}},
            {"the left frame", POINT{info.window.left, info.client.top + 30}},
            {"the bottom frame", POINT{info.window.left + 60, info.window.bottom - 1}},
        };
        for (const Tap& t : taps) {
            AutoTap(int(t.at.x), int(t.at.y));
            Pump();
            EXPECT_TRUE(Messages().To(w, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_CLOSE}).empty())
                << t.what;
        }
        EXPECT_EQ(GetActiveWindow(), w) << "the first tap activated it";
        EXPECT_EQ(AutoPendingInput(), 0u);

        AutoTap(info.client.left + 10 + 1 + 5, info.client.top + 10 + 1 + 5);
        Pump();
        EXPECT_EQ(Messages().To(pad, {WM_LBUTTONDOWN}).size(), 1u) << "a client tap arrives";
        EXPECT_EQ(Messages().To(w, {WM_LBUTTONDOWN}).size(), 0u);

        Messages().Clear();
        AutoTap((info.closeBox.left + info.closeBox.right) / 2, info.closeBox.top + 1);
        MSG m;
        EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "nothing is queued for it";
        EXPECT_TRUE(Sequence(Messages().To(w, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_CLOSE}),
                             {To(w, WM_CLOSE)}));
        EXPECT_FALSE(IsWindow(w));
    }
}


// The device's system metrics are a setting: the caption's height (and with
// it the close box's width), the dialog frame, the navigation bar across the
// screen's top (the work area begins below it; its taps reach no window),
// and the high resolution that doubles them all with the dialog base units
// and the list rows. A reset puts back the defaults.
TEST_F(AutomationTest, SystemMetricsAreTheDevicesSetting) {
    struct Case {
        const char* what;
        AutoSystemMetrics metrics;
        int caption, frame, border, scrollBar, bar;  // as GetSystemMetrics and the work area say
        int clientWidth, clientHeight, rowHeight;    // of the 126 x 103 unit dialog and its list
    } cases[] = {
        {"the defaults", AutoSystemMetrics(), 25, 1, 1, 13, 0, 189, 167, 13},
        {"a taller caption, a wider frame, a bar", AutoSystemMetrics{26, 2, 26, false}, 26, 2, 1, 13,
         26, 189, 167, 13},
        {"high resolution", AutoSystemMetrics{25, 1, 26, true}, 50, 2, 2, 26, 52, 378, 335, 26},
        {"sizes below 0", AutoSystemMetrics{-3, -1, -5, false}, 0, 0, 1, 13, 0, 189, 167, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoResetWindows();
        AutoSetScreenSize(480, 640);
        AutoSetSystemMetrics(c.metrics);
        EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), c.caption);
        EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), c.frame);
        EXPECT_EQ(GetSystemMetrics(SM_CYDLGFRAME), c.frame);
        EXPECT_EQ(GetSystemMetrics(SM_CYBORDER), c.border);
        EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), c.scrollBar);
        RECT work{};
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
        EXPECT_EQ(work.top, c.bar);
        EXPECT_EQ(work.bottom, 640);

        DialogTemplate t = PickerShape();
        HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, QuittingDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOW);
        AutoWindowInfo info;
        ASSERT_TRUE(AutoInspect(dialog, &info));
        EXPECT_EQ(info.client.right - info.client.left, c.clientWidth);
        EXPECT_EQ(info.client.bottom - info.client.top, c.clientHeight);
        EXPECT_EQ(info.client.top - info.window.top, c.frame + c.caption) << "frame and caption above";
        EXPECT_EQ(info.window.bottom - info.client.bottom, c.frame);
        EXPECT_EQ(info.closeBox.right - info.closeBox.left, c.caption) << "the close box is square";
        EXPECT_EQ(SendMessageW(GetDlgItem(dialog, kHourList), LB_GETITEMHEIGHT, 0, 0), c.rowHeight);

        // A window under the bar takes no tap there, and one just below it.
        HWND top = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 480, 100);
        Messages().Clear();
        if (c.bar > 0) AutoTap(100, c.bar - 1);
        AutoTap(100, c.bar);
        Pump();
        EXPECT_EQ(Messages().To(top, {WM_LBUTTONDOWN}).size(), 1u);
        DestroyWindow(top);
        DestroyWindow(dialog);
    }
    AutoResetWindows();
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 25) << "the reset puts back the defaults";
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.top, 0);
}


TEST_F(AutomationTest, TheCloseButtonCancelsADialog) {
    HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
    SetActiveWindow(form);
    DialogTemplate t = PickerShape(true);
    HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), form, QuittingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    AutoWindowInfo info;
    ASSERT_TRUE(AutoInspect(dialog, &info));
    ASSERT_LT(info.closeBox.left, info.closeBox.right);
    Messages().Clear();
    AutoTap((info.closeBox.left + info.closeBox.right) / 2,
            (info.closeBox.top + info.closeBox.bottom) / 2);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    EXPECT_EQ(m.wParam, WPARAM(0)) << "IDCANCEL ended the loop";
    Messages().Name(dialog, "dialog");
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    // What the close button does; the tap's own pointer messages are not
    // pinned here.
    EXPECT_TRUE(Sequence(Messages().To(dialog, {WM_CLOSE, WM_COMMAND}),
                         {To(dialog, WM_CLOSE), Command(dialog, IDCANCEL, BN_CLICKED, cancel)}));
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog procedure decides what IDCANCEL does";
}


// The work area follows the screen until set: a task bar's 26 pixels at the
// bottom move a DS_CENTER dialog up by half of them; a reset gives the whole
// screen back.
TEST_F(AutomationTest, DialogsAreCentredInTheWorkArea) {
    struct Case {
        const char* name;
        RECT area;       // set; empty for none
        RECT expected;   // SPI_GETWORKAREA
    } cases[] = {
        {"none set", RECT{0, 0, 0, 0}, RECT{0, 0, 240, 320}},
        {"a task bar at the bottom", RECT{0, 0, 240, 294}, RECT{0, 0, 240, 294}},
        {"a bar at the top", RECT{0, 26, 240, 320}, RECT{0, 26, 240, 320}},
    };
    for (const Case& c : cases) {
        AutoSetWorkArea(c.area);
        RECT work{};
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) << c.name;
        EXPECT_EQ(work.left, c.expected.left) << c.name;
        EXPECT_EQ(work.top, c.expected.top) << c.name;
        EXPECT_EQ(work.right, c.expected.right) << c.name;
        EXPECT_EQ(work.bottom, c.expected.bottom) << c.name;
        DialogTemplate t = PickerShape();
        HWND dialog = CreateDialogIndirectParamW(nullptr, t.Get(), nullptr, QuittingDialogProc, 0);
        ASSERT_NE(dialog, nullptr) << c.name;
        RECT r;
        GetWindowRect(dialog, &r);
        EXPECT_LE(std::abs((r.left + r.right) / 2 - (work.left + work.right) / 2), 1) << c.name;
        EXPECT_LE(std::abs((r.top + r.bottom) / 2 - (work.top + work.bottom) / 2), 1) << c.name;
        DestroyWindow(dialog);
    }
    SetLastError(0);
    RECT unused;
    EXPECT_FALSE(SystemParametersInfoW(0x0001, 0, &unused, 0)) << "other actions are refused";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    AutoResetWindows();
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.bottom, 320) << "the reset gives the whole screen back";
}


TEST_F(AutomationTest, ScreenSizeIsSettableAndResetRestoresEverything) {
    AutoSetScreenSize(480, 640);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 640);
    HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
    SetFocus(form);
    PostMessageW(form, WM_USER, 0, 0);
    PostQuitMessage(2);
    AutoTap(5, 5);
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = u"OnlyOnce";
    ASSERT_NE(RegisterClassW(&wc), 0);

    AutoResetWindows();
    EXPECT_FALSE(IsWindow(form));
    EXPECT_TRUE(AutoTopLevelWindows().empty());
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(AutoPendingInput(), 0u);
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "queue and quit request cleared";
    EXPECT_NE(RegisterClassW(&wc), 0) << "the class was unregistered";
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
    HWND button = CreateWindowExW(0, u"BUTTON", u"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr,
                                  nullptr, nullptr);
    EXPECT_NE(button, nullptr) << "the predefined classes stay";
}


using AutomationDeathTest = LayerTest;

TEST_F(AutomationDeathTest, GetMessageWithNothingLeftFailsLoudly) {
    GTEST_FLAG_SET(death_test_style, "fast");  // fork only: also under qemu-arm
    EXPECT_DEATH(
        {
            HWND form = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
            SetWindowTextW(form, u"Waiting form");
            MSG m;
            GetMessageW(&m, nullptr, 0, 0);
        },
        "would wait for ever(.|\n)*TestRecorder \"Waiting form\"");
}


TEST_F(AutomationDeathTest, AnIdleHookThatNeverQueuesAnythingFailsLoudly) {
    GTEST_FLAG_SET(death_test_style, "fast");  // fork only: also under qemu-arm
    EXPECT_DEATH(
        {
            AutoSetIdleHook([] { return true; });
            MSG m;
            GetMessageW(&m, nullptr, 0, 0);
        },
        "idle hook keeps running");
}

}  // namespace
}  // namespace layertest
