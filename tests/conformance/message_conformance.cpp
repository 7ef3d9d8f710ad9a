// The message queue: order, window and range filters, removal, the quit
// request, key translation; sending; focus, activation and enabling; the
// notifications of buttons and edit fields.
#include "window_fixture.h"

#if !defined(_WIN32)
#include "coredll_auto.h"
#endif

namespace conformance {
namespace {

class MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        DrainQueue();
        Messages().Clear();
        a_ = Popup();
        b_ = Popup();
        ASSERT_NE(a_, nullptr);
        ASSERT_NE(b_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(a_);
        DestroyWindow(b_);
        DrainQueue();
    }
    HWND a_ = nullptr;
    HWND b_ = nullptr;
};


std::string Take(HWND filter, UINT first, UINT last, UINT remove = PM_REMOVE) {
    MSG m;
    if (!PeekMessageW(&m, filter, first, last, remove)) return "none";
    return std::to_string(m.message - WM_USER) + "@" + std::to_string(m.wParam);
}


TEST_F(MessageTest, PostedMessagesComeInOrderThroughRangeAndWindowFilters) {
    PostMessageW(a_, WM_USER + 1, 1, 0);
    PostMessageW(b_, WM_USER + 2, 2, 0);
    PostMessageW(nullptr, WM_USER + 3, 3, 0);
    PostMessageW(a_, WM_USER + 2, 4, 0);
    EXPECT_EQ(Take(nullptr, 0, 0, PM_NOREMOVE), "1@1") << "PM_NOREMOVE leaves it";
    EXPECT_EQ(Take(nullptr, WM_USER + 2, WM_USER + 3), "2@2") << "range skips the first";
    EXPECT_EQ(Take(a_, WM_USER + 2, WM_USER + 2), "2@4") << "window and range";
    EXPECT_EQ(Take(b_, 0, 0), "none");
    EXPECT_EQ(Take(nullptr, 0, 0), "1@1");
    EXPECT_EQ(Take(nullptr, 0, 0), "3@3") << "a thread message";
    EXPECT_EQ(Take(nullptr, 0, 0), "none");
}


TEST_F(MessageTest, QuitComesAfterThePostedMessages) {
    PostMessageW(a_, WM_USER + 1, 1, 0);
    PostQuitMessage(7);
    PostMessageW(a_, WM_USER + 2, 2, 0);
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_USER + 1));
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_USER + 2)) << "posted after the quit request, still first";
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, WPARAM(7));
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "taken once";
}


// One key pressed and let go by the user, for the focus window: the
// layer's automation, or real input on Windows.
void UserPressesKey(WORD key) {
#if defined(_WIN32)
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
#else
    AutoKey(key);
#endif
}


// Windows CE's GetMessageW hands out posted messages, then input, then the
// quit ("Receiving and Dispatching Messages"); desktop Windows hands out the
// quit ahead of input. The layer follows CE: a known difference from the
// desktop, marked where it stands.
TEST_F(MessageTest, InputComesBeforeTheQuitAsOnWindowsCe) {
    HWND w = Popup(nullptr, WS_POPUP | WS_VISIBLE);
    ASSERT_NE(w, nullptr);
#if defined(_WIN32)
    SetForegroundWindow(w);
#endif
    SetActiveWindow(w);
    SetFocus(w);
    Pump();  // a shown window's painting, validated
    UserPressesKey('Q');
#if defined(_WIN32)
    for (int i = 0; i < 200 && !(HIWORD(GetQueueStatus(QS_KEY)) & QS_KEY); ++i) Sleep(10);
    ASSERT_TRUE(HIWORD(GetQueueStatus(QS_KEY)) & QS_KEY) << "the key reached the thread's queue";
#endif
    PostMessageW(a_, WM_USER + 1, 1, 0);
    PostQuitMessage(5);

    std::string order;
    MSG m;
    for (int i = 0; i < 50 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        switch (m.message) {
        case WM_USER + 1: order += "posted "; break;
        case WM_KEYDOWN: order += "keydown "; break;
        case WM_KEYUP: order += "keyup "; break;
        case WM_QUIT: order += "quit(" + std::to_string(m.wParam) + ") "; break;
        default: DispatchMessageW(&m); break;  // painting and the like
        }
    }
    const char* ce = "posted keydown keyup quit(5) ";
    const char* desktop = "posted quit(5) keydown keyup ";
#if defined(_WIN32)
    EXPECT_EQ(order, desktop) << "the desktop's order";
    (void)ce;
#else
    EXPECT_EQ(order, ce) << "Windows CE's order, unlike the desktop's";
    (void)desktop;
#endif
    DestroyWindow(w);
}


TEST_F(MessageTest, QuitLeavesTheQueueOnlyWhenRemoved) {
    PostQuitMessage(3);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, WPARAM(3));
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}


// Two quits posted before the loop reads: the desktop and Wine keep one quit
// request per thread, whose code the second call sets. The device's pages
// say only that the call "posts a WM_QUIT message to the thread's message
// queue", so the layer runs both readings: one flag by default, and a
// queue of its own WM_QUITs, in the order posted.
TEST_F(MessageTest, TwoQuitsBeforeTheLoopReads) {
    auto taken = [] {
        std::string quits;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message == WM_QUIT) quits += "quit(" + std::to_string(m.wParam) + ") ";
        return quits;
    };
    PostQuitMessage(1);
    PostQuitMessage(2);
    EXPECT_EQ(taken(), "quit(2) ") << "one quit request, the last code";
#if !defined(_WIN32)
    AutoSetQuitModel(AutoQuitModel::QUEUED);
    PostQuitMessage(1);
    PostQuitMessage(2);
    PostMessageW(a_, WM_USER + 1, 1, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, WPARAM(1)) << "a look sees the first quit waiting";
    EXPECT_EQ(Take(nullptr, WM_USER + 1, WM_USER + 1), "1@1") << "posted messages still first";
    EXPECT_EQ(taken(), "quit(1) quit(2) ") << "each call its own WM_QUIT, in order";
    AutoSetQuitModel(AutoQuitModel::ONE_FLAG);
#endif
}


TEST_F(MessageTest, QuitPassesAnyRangeFilter) {
    PostMessageW(a_, WM_USER + 1, 1, 0);
    PostQuitMessage(4);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 9, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(Take(nullptr, 0, 0), "1@1") << "the posted message stays";
}


TEST_F(MessageTest, SendCallsTheProcedureAndBadHandlesFail) {
    {
        EveryKind every;
        Messages().Clear();
        EXPECT_EQ(SendMessageW(a_, WM_USER + 5, 0, 0), 105);
    }
    EXPECT_TRUE(Sequence(Messages().All(), {To(a_, WM_USER + 5, 0)})) << "that message alone";
    HWND gone = Popup();
    DestroyWindow(gone);
    SetLastError(0);
    EXPECT_EQ(SendMessageW(gone, WM_USER + 5, 0, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(gone, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}


TEST_F(MessageTest, TranslateMessagePostsTheCharacterOfAKey) {
    MSG key{};
    key.hwnd = a_;
    key.message = WM_KEYDOWN;
    key.wParam = 'A';
    key.lParam = 0x001E0001;  // scan code of A, repeat 1
    EXPECT_TRUE(TranslateMessage(&key));
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_CHAR));
    EXPECT_EQ(m.hwnd, a_);
    EXPECT_EQ(m.wParam, WPARAM('a'));
    MSG other{};
    other.hwnd = a_;
    other.message = WM_USER;
    EXPECT_FALSE(TranslateMessage(&other));
}


class FocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        DrainQueue();
        Messages().Clear();
        top_ = Popup(nullptr, WS_POPUP | WS_VISIBLE);
        ASSERT_NE(top_, nullptr);
        one_ = MakeChild(top_, RecorderClass(), WS_VISIBLE, 11, 0, 0, 20, 20);
        two_ = MakeChild(top_, RecorderClass(), WS_VISIBLE, 12, 30, 0, 20, 20);
        Messages().Name(top_, "top");
        Messages().Name(one_, "one");
        Messages().Name(two_, "two");
        SetActiveWindow(top_);
        Messages().Clear();
    }
    void TearDown() override {
        DestroyWindow(top_);
        DrainQueue();
    }
    HWND top_ = nullptr, one_ = nullptr, two_ = nullptr;
};


// Every message of a step. The desktop's IME tells the windows that lose and
// gain the focus of their input context (WM_IME_SETCONTEXT, Windows CE .NET
// 4.0 and later with an IME); the layer has no IME, so those are optional.
TEST_F(FocusTest, SetFocusTellsTheOldThenTheNewAndReturnsThePrevious) {
    EveryKind every;
    SetFocus(one_);
    Messages().Clear();
    EXPECT_EQ(SetFocus(two_), one_);
    EXPECT_EQ(GetFocus(), two_);
    EXPECT_TRUE(Sequence(Messages().All(),
                         {To(one_, WM_KILLFOCUS, WPARAM(two_)),
                          Optional(To(one_, testsupport::kImeSetContext, FALSE)),
                          Optional(To(two_, testsupport::kImeSetContext, TRUE)),
                          To(two_, WM_SETFOCUS, WPARAM(one_))}));
    Messages().Clear();
    EXPECT_EQ(SetFocus(nullptr), two_);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(Sequence(Messages().All(),
                         {To(two_, WM_KILLFOCUS, 0),
                          Optional(To(two_, testsupport::kImeSetContext, FALSE))}));
}


TEST_F(FocusTest, DisabledWindowsTakeNoFocusAndDisablingRemovesIt) {
    SetFocus(one_);
    EXPECT_FALSE(EnableWindow(two_, FALSE)) << "was enabled";
    EXPECT_TRUE(EnableWindow(two_, FALSE)) << "was disabled";
    EXPECT_FALSE(IsWindowEnabled(two_));
    EXPECT_EQ(SetFocus(two_), nullptr);
    EXPECT_EQ(GetFocus(), one_);
    EXPECT_FALSE(EnableWindow(one_, FALSE));
    EXPECT_EQ(GetFocus(), nullptr) << "disabling the focus window removes the focus";
    EXPECT_TRUE(EnableWindow(one_, TRUE));
    EXPECT_TRUE(IsWindowEnabled(one_));
}


// WM_ACTIVATE goes to the window deactivated, then to the one activated,
// whose default handling gives it the focus (CE 3.0 SDK, WM_ACTIVATE:
// "Default Action"). Every message of the step is compared; the desktop's own
// ones are optional: the caption's active look (WM_NCACTIVATE: CE sends
// applications no non-client messages), the palette (WM_QUERYNEWPALETTE) and
// the IME's context.
TEST_F(FocusTest, ActivationTellsBothWindows) {
    EveryKind every;
    HWND other = Popup(nullptr, WS_POPUP | WS_VISIBLE);
    SetActiveWindow(top_);
    Messages().Clear();
    EXPECT_EQ(SetActiveWindow(other), top_);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), other);
    Messages().Name(other, "other");
    EXPECT_TRUE(Sequence(Messages().All(),
                         {Optional(To(top_, testsupport::kNcActivate, FALSE)),
                          To(top_, WM_ACTIVATE, WA_INACTIVE),
                          Optional(To(other, testsupport::kQueryNewPalette)),
                          Optional(To(other, testsupport::kNcActivate, TRUE)),
                          To(other, WM_ACTIVATE, WA_ACTIVE),
                          To(top_, WM_KILLFOCUS, WPARAM(other)),
                          Optional(To(top_, testsupport::kImeSetContext, FALSE)),
                          Optional(To(other, testsupport::kImeSetContext, TRUE)),
                          To(other, WM_SETFOCUS, WPARAM(top_))}));
    DestroyWindow(other);
}


TEST_F(FocusTest, ButtonsAndEditsNotifyTheirParent) {
    HWND button = MakeChild(top_, WIDE("BUTTON"), WS_VISIBLE | BS_PUSHBUTTON, 21, 0, 30, 40, 20,
                            WIDE("Go"));
    HWND edit = MakeChild(top_, WIDE("Edit"), WS_VISIBLE | WS_BORDER, 22, 0, 60, 80, 20);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(edit, nullptr);
    Messages().Clear();
    SendMessageW(button, BM_CLICK, 0, 0);
    Messages().Name(button, "button");
    EXPECT_TRUE(Sequence(Messages().CommandsTo(top_), {Command(top_, 21, BN_CLICKED, button)}));

    Messages().Clear();
    SetFocus(edit);
    SendMessageW(edit, WM_CHAR, 'h', 1);
    SendMessageW(edit, WM_CHAR, 'i', 1);
    SendMessageW(edit, WM_CHAR, 0x08, 1);
    SetFocus(one_);
    // EN_UPDATE and the others are not compared.
    Messages().Name(edit, "edit");
    auto codes = Messages().Where([&](const testsupport::Message& m) {
        int code = HIWORD(m.wParam);
        return m.hwnd == top_ && m.message == WM_COMMAND && LOWORD(m.wParam) == 22 &&
               reinterpret_cast<HWND>(m.lParam) == edit &&
               (code == EN_SETFOCUS || code == EN_CHANGE || code == EN_KILLFOCUS);
    });
    EXPECT_TRUE(Sequence(codes, {Command(top_, 22, EN_SETFOCUS, edit), Command(top_, 22, EN_CHANGE, edit),
                                 Command(top_, 22, EN_CHANGE, edit), Command(top_, 22, EN_CHANGE, edit),
                                 Command(top_, 22, EN_KILLFOCUS, edit)}));
    WCHAR text[8];
    GetWindowTextW(edit, text, 8);
    EXPECT_EQ(Narrow(text), "h");
}

}  // namespace
}  // namespace conformance
