// List boxes: items, selection, the top row and its limit, row height and
// rectangles, keyboard and pointer selection with their notifications.
#include "window_fixture.h"

namespace conformance {
namespace {

constexpr int kListId = 300;
constexpr int kRows = 5;    // rows in view
constexpr int kItems = 20;  // items added by the fixture

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Messages().Clear();
        parent_ = Popup();
        ASSERT_NE(parent_, nullptr);
        HWND probe = MakeChild(parent_, WIDE("LISTBOX"), 0, 1, 0, 0, 50, 100);
        ASSERT_NE(probe, nullptr);
        rowHeight_ = int(SendMessageW(probe, LB_GETITEMHEIGHT, 0, 0));
        DestroyWindow(probe);
        ASSERT_GT(rowHeight_, 0);
        list_ = MakeChild(parent_, WIDE("LISTBOX"), WS_VISIBLE | LBS_NOTIFY, kListId, 4, 4, 60,
                          kRows * rowHeight_);
        ASSERT_NE(list_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent_);
        DrainQueue();
    }

    void Fill(int n = kItems) {
        char text[16];
        for (int i = 0; i < n; ++i) {
            snprintf(text, sizeof text, "item %d", i);
            WCHAR wide[16];
            int k = 0;
            for (; text[k]; ++k) wide[k] = WCHAR(text[k]);
            wide[k] = 0;
            ASSERT_EQ(SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide)), i);
        }
    }
    LRESULT Send(UINT m, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageW(list_, m, wp, lp); }
    std::string Text(int i) {
        WCHAR buffer[64] = {};
        LRESULT n = Send(LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer));
        return n == LB_ERR ? "<LB_ERR>" : Narrow(buffer);
    }
    int Notifications(int code) {
        int n = 0;
        for (const auto& m : Messages().CommandsTo(parent_))
            if (testsupport::Matches(Command(parent_, kListId, code, list_), m)) ++n;
        return n;
    }

    HWND parent_ = nullptr;
    HWND list_ = nullptr;
    int rowHeight_ = 0;
};


TEST_F(ListBoxTest, TopIndexIsLimitedSoTheLastPageStaysFull) {
    Fill();
    struct Case {
        int request;
        LRESULT result;
        int top;
    } cases[] = {
        {0, LB_OKAY, 0},   {10, LB_OKAY, 10}, {15, LB_OKAY, 15},
        {16, LB_OKAY, 15}, {19, LB_OKAY, 15}, {3, LB_OKAY, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(LB_SETTOPINDEX, WPARAM(c.request)), c.result) << "request " << c.request;
        EXPECT_EQ(Send(LB_GETTOPINDEX), c.top) << "after request " << c.request;
    }
    // Past the last item: Windows and the layer refuse it and keep the top
    // row; Wine limits it like any other index.
    struct Beyond {
        int request;
        LRESULT result, wineResult;
        int top, wineTop;
    } beyond[] = {
        {20, LB_ERR, LB_OKAY, 3, 15},
        {-1, LB_ERR, LB_OKAY, 3, 0},
    };
    Send(LB_SETTOPINDEX, 3);
    for (const auto& c : beyond) {
        EXPECT_EQ_KNOWN_ON_WINE(Send(LB_SETTOPINDEX, WPARAM(c.request)), c.result, c.wineResult)
            << "request " << c.request;
        EXPECT_EQ_KNOWN_ON_WINE(Send(LB_GETTOPINDEX), LRESULT(c.top), LRESULT(c.wineTop))
            << "after request " << c.request;
    }
}


TEST_F(ListBoxTest, TopIndexOfAShortListStaysAtZero) {
    Fill(3);
    EXPECT_EQ(Send(LB_SETTOPINDEX, 2), LB_OKAY);
    EXPECT_EQ(Send(LB_GETTOPINDEX), 0);
}


TEST_F(ListBoxTest, SelectionOutOfRangeIsRefusedAndMinusOneClears) {
    Fill();
    struct Case {
        int request;
        LRESULT result;
        LRESULT selection;
    } cases[] = {
        {5, 5, 5}, {19, 19, 19}, {20, LB_ERR, 19}, {-2, LB_ERR, 19}, {0, 0, 0}, {-1, LB_ERR, LB_ERR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Send(LB_SETCURSEL, WPARAM(c.request)), c.result) << "request " << c.request;
        EXPECT_EQ(Send(LB_GETCURSEL), c.selection) << "after request " << c.request;
    }
    EXPECT_EQ(Notifications(LBN_SELCHANGE), 0) << "LB_SETCURSEL does not notify";
}


TEST_F(ListBoxTest, SelectionScrollsTheItemIntoView) {
    Fill();
    struct Case {
        int select;
        int top;
    } cases[] = {{2, 0}, {12, 8}, {10, 8}, {3, 3}, {19, 15}};
    for (const auto& c : cases) {
        Send(LB_SETCURSEL, WPARAM(c.select));
        EXPECT_EQ(Send(LB_GETTOPINDEX), c.top) << "select " << c.select;
    }
}


TEST_F(ListBoxTest, ItemHeightAndItemRectangles) {
    Fill();
    EXPECT_EQ(Send(LB_GETITEMHEIGHT, 7), rowHeight_) << "one height for every row";
    Send(LB_SETTOPINDEX, 4);
    RECT client;
    GetClientRect(list_, &client);
    RECT r{};
    EXPECT_NE(Send(LB_GETITEMRECT, 6, reinterpret_cast<LPARAM>(&r)), LB_ERR);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.top, 2 * rowHeight_);
    EXPECT_EQ(r.bottom, 3 * rowHeight_);
    EXPECT_EQ(Send(LB_GETITEMRECT, WPARAM(kItems), reinterpret_cast<LPARAM>(&r)), LB_ERR);

    EXPECT_EQ(Send(LB_SETITEMHEIGHT, 0, MAKELPARAM(rowHeight_ * 2, 0)), LB_OKAY);
    EXPECT_EQ(Send(LB_GETITEMHEIGHT, 0), rowHeight_ * 2);
    EXPECT_EQ(Send(LB_SETITEMHEIGHT, 0, MAKELPARAM(256, 0)), LB_ERR) << "more than 255 pixels";
    EXPECT_EQ(Send(LB_GETITEMHEIGHT, 0), rowHeight_ * 2);
}


TEST_F(ListBoxTest, AddInsertDeleteAndReset) {
    EXPECT_EQ(Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WIDE("b"))), 0);
    EXPECT_EQ(Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WIDE("d"))), 1);
    EXPECT_EQ(Send(LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(WIDE("a"))), 0);
    EXPECT_EQ(Send(LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(WIDE("e"))), 3);
    EXPECT_EQ(Send(LB_INSERTSTRING, 2, reinterpret_cast<LPARAM>(WIDE("c"))), 2);
    EXPECT_EQ(Send(LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(WIDE("x"))), LB_ERR)
        << "past the end";
    ASSERT_EQ(Send(LB_GETCOUNT), 5);
    const char* expected[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Text(i), expected[i]) << "item " << i;
        EXPECT_EQ(Send(LB_GETTEXTLEN, WPARAM(i)), 1) << "item " << i;
    }
    EXPECT_EQ(Text(5), "<LB_ERR>");
    EXPECT_EQ(Send(LB_GETTEXTLEN, 5), LB_ERR);

    Send(LB_SETCURSEL, 3);
    EXPECT_EQ(Send(LB_DELETESTRING, 0), 4) << "the remaining count";
    EXPECT_EQ(Send(LB_GETCURSEL), 2) << "selection follows its item";
    EXPECT_EQ(Send(LB_DELETESTRING, 2), 3);
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR) << "the selected item is gone";
    EXPECT_EQ(Send(LB_DELETESTRING, 3), LB_ERR);
    EXPECT_EQ(Send(LB_DELETESTRING, WPARAM(-1)), LB_ERR);

    Send(LB_SETCURSEL, 1);
    Send(LB_RESETCONTENT);
    EXPECT_EQ(Send(LB_GETCOUNT), 0);
    EXPECT_EQ(Send(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(Send(LB_GETTOPINDEX), 0);
}


TEST_F(ListBoxTest, KeysMoveTheSelectionKeepItInViewAndNotify) {
    Fill();
    Send(LB_SETCURSEL, 0);
    SetFocus(list_);
    EXPECT_EQ(GetFocus(), list_);
    EXPECT_EQ(Notifications(LBN_SETFOCUS), 1);
    struct Case {
        UINT key;
        const char* name;
        int selection;
        int top;
    } cases[] = {
        {VK_DOWN, "Down", 1, 0},  {VK_END, "End", 19, 15},  {VK_DOWN, "Down at the end", 19, 15},
        {VK_HOME, "Home", 0, 0},  {VK_UP, "Up at the top", 0, 0},
        {VK_NEXT, "PageDown", 4, 0}, {VK_NEXT, "PageDown", 8, 4}, {VK_PRIOR, "PageUp", 4, 4},
        {VK_UP, "Up", 3, 3},      {VK_UP, "Up", 2, 2},
    };
    int notified = 0;
    for (const auto& c : cases) {
        Send(WM_KEYDOWN, c.key, 1);
        Send(WM_KEYUP, c.key, LPARAM(0xC0000001u));
        EXPECT_EQ(Send(LB_GETCURSEL), c.selection) << c.name;
        EXPECT_EQ(Send(LB_GETTOPINDEX), c.top) << c.name;
        EXPECT_EQ(Notifications(LBN_SELCHANGE), ++notified) << c.name;
    }
    SetFocus(nullptr);
    EXPECT_EQ(Notifications(LBN_KILLFOCUS), 1);
}


TEST_F(ListBoxTest, ButtonDownAndUpSelectTheRowUnderThePointerAndNotifyOnce) {
    Fill();
    Send(LB_SETTOPINDEX, 6);
    LPARAM at = MAKELPARAM(10, 2 * rowHeight_ + rowHeight_ / 2);
    Send(WM_LBUTTONDOWN, 1, at);
    Send(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(Send(LB_GETCURSEL), 8);
    EXPECT_EQ(GetFocus(), list_) << "a tap focuses the list";
    EXPECT_EQ(Notifications(LBN_SELCHANGE), 1);
}


TEST_F(ListBoxTest, IntegralHeightKeepsWholeRows) {
    HWND tall = MakeChild(parent_, WIDE("LISTBOX"), WS_VISIBLE | WS_BORDER, 301, 70, 4, 40,
                          3 * rowHeight_ + rowHeight_ / 2 + 2);
    ASSERT_NE(tall, nullptr);
    RECT client;
    GetClientRect(tall, &client);
    EXPECT_EQ(client.bottom % rowHeight_, 0) << "client height " << client.bottom;
    EXPECT_EQ(client.bottom / rowHeight_, 3);
    MoveWindow(tall, 70, 4, 40, 5 * rowHeight_ + 4, FALSE);
    GetClientRect(tall, &client);
    EXPECT_EQ(client.bottom, 5 * rowHeight_) << "after MoveWindow";
    DestroyWindow(tall);
}

}  // namespace
}  // namespace conformance
