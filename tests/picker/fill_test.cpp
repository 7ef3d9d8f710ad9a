// fill_test.cpp: the picker dialog as FillPicker leaves it for each hour and
// minute mode (items, first visible row, selection, sizes, the label and the
// units list), its placement over the owner, its procedure's answers, and
// the list routines on controls the dialog lacks. The filling is run on each
// of the devices' screens, over an owner that stands where a form's client
// area does on that screen.
#include <algorithm>
#include <cstring>

#include "coredll_auto.h"
#include "picker/picker_internal.h"
#include "picker_fixture.h"
#include "screens.h"

namespace picker_test {
namespace {

const std::vector<std::string> DAY_LABELS = {
    "12 AM", " 1", " 2", " 3", " 4", " 5", " 6 AM", " 7", " 8", " 9", "10", "11",
    "12 PM", " 1", " 2", " 3", " 4", " 5", " 6 PM", " 7", " 8", " 9", "10", "11",
};

std::vector<std::string> Numbers(int first, int last, int step = 1) {
    std::vector<std::string> out;
    for (int n = first; n <= last; n += step) out.push_back(std::to_string(n));
    return out;
}

using testsupport::Expected;
using testsupport::Sequence;
using testsupport::To;

// Everything one list of the dialog received while it was filled, in order.
std::vector<testsupport::Message> Received(HWND dialog, int id) {
    return g_lists.To(GetDlgItem(dialog, id));
}

// The texts that FillPicker added to one list, in order.
std::vector<std::string> Added(int id) { return g_added[id]; }

// What filling a list sends it: its items; when it is sized to its rows,
// the item height asked for and the new size (a WM_MOVE, which the list's
// unchanged top left need not bring, optional); then the top row (row -1:
// none) and the selection.
std::vector<Expected> Filling(HWND list, size_t items, bool sized, int topRow, int selection) {
    using testsupport::Optional;
    std::vector<Expected> out(items, To(list, LB_ADDSTRING));
    if (sized) {
        out.push_back(To(list, LB_GETITEMHEIGHT));
        out.push_back(Optional(To(list, WM_MOVE)));
        out.push_back(To(list, WM_SIZE));
    }
    if (topRow >= 0) out.push_back(To(list, LB_SETTOPINDEX, WPARAM(topRow)));
    out.push_back(To(list, LB_SETCURSEL, WPARAM(selection)));
    return out;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

bool HasVisibleStyle(HWND dialog, int id) {
    return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

class FillPickerTest : public PickerTest, public ::testing::WithParamInterface<screens::Screen> {
protected:
    // The screen's size and metrics for the layer, with the navigation bar
    // across its top, and the owner where the form's client area is: below
    // that bar, as wide as the screen.
    void SetUp() override {
        const screens::Screen& screen = GetParam();
        AutoSetScreenSize(screen.width, screen.height);
        SetCaption(AutoSystemMetrics().captionHeight);
        PickerTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width);
        ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.height);
        MoveWindow(owner_, 0, screens::FormClientTop(screen), screen.width,
                   screens::FormClientHeight(screen), FALSE);
    }

    void TearDown() override {
        PickerTest::TearDown();
        AutoSetScreenSize(0, 0);  // back to the layer's defaults
        AutoSetSystemMetrics(AutoSystemMetrics());
    }

    // The screen's metrics with a caption of this height at 96 DPI (doubled
    // with the rest on the high-resolution screen).
    void SetCaption(int height) {
        AutoSystemMetrics metrics;
        metrics.captionHeight = height;
        metrics.navigationBar = screens::BAR_HEIGHT;
        metrics.highResolution = GetParam().highResolution;
        AutoSetSystemMetrics(metrics);
    }

    // The controls' rectangles as the template alone gives them.
    RECT TemplateRect(int id) {
        testsupport::Recorder lists = g_lists;  // of the dialog under test
        std::map<int, std::vector<std::string>> added = g_added;
        g_fill = false;
        HWND dialog = OpenFilled(0, 0, 4, 0, 0);
        g_fill = true;
        EXPECT_NE(dialog, nullptr);
        RECT r = ClientRectOf(dialog, id);
        DestroyWindow(dialog);
        g_lists = lists;
        g_added = added;
        return r;
    }

    // Checks that list id keeps its left and top and shows rows rows at 40
    // pixels wide, or (rows 0) keeps the template's size. The list is given
    // rows times its row height plus 2 and keeps the whole rows that fit
    // inside its borders: all of them with the one-pixel borders of 96 DPI,
    // one row fewer with the two-pixel borders of 192 DPI.
    void ExpectListSize(HWND dialog, int id, int rows, const char* what) {
        RECT now = ClientRectOf(dialog, id);
        RECT before = TemplateRect(id);
        EXPECT_EQ(now.left, before.left) << what << ": left";
        EXPECT_EQ(now.top, before.top) << what << ": top";
        if (rows == 0) {
            EXPECT_EQ(Width(now), Width(before)) << what << ": template width";
            EXPECT_EQ(Height(now), Height(before)) << what << ": template height";
        } else {
            LRESULT itemHeight = ListMessage(dialog, id, LB_GETITEMHEIGHT);
            ASSERT_GT(itemHeight, 0);
            EXPECT_EQ(Width(now), 40) << what << ": width";
            int border = GetSystemMetrics(SM_CYBORDER);
            int shown = (rows * int(itemHeight) + 2 - 2 * border) / int(itemHeight);
            EXPECT_EQ(shown, GetParam().highResolution ? rows - 1 : rows) << what << ": rows shown";
            EXPECT_EQ(Height(now), shown * itemHeight + 2 * border) << what << ": height of " << rows
                                                                    << " rows asked";
        }
    }
};


struct HourCase {
    const char* what;
    int32_t hourMode;
    uint8_t startPos;
    int32_t initHour;
    std::vector<std::string> items;
    int topRow;  // the row given to LB_SETTOPINDEX; -1 for none
    int rows;    // rows the list is sized to; 0 for the template's size
};

TEST_P(FillPickerTest, HourListForEveryHourMode) {
    const HourCase cases[] = {
        {"day, hour 21, row 4: top lowered to 14", 0, 4, 21, DAY_LABELS, 14, 0},
        {"day, hour 2, row 4: top raised to 0", 0, 4, 2, DAY_LABELS, 0, 0},
        {"day, hour 9, row 0: top set for row 0 too", 0, 0, 9, DAY_LABELS, 9, 0},
        {"duration 1 hour: two rows", 1, 4, 1, Numbers(0, 1), 0, 2},
        {"duration 100 hours, hour 60, row 4: top lowered to 10", 100, 4, 60, Numbers(0, 100), 10, 10},
        {"duration 24 hours, row 0: no top set", 24, 0, 5, Numbers(0, 24), -1, 10},
        {"duration 8 hours, hour 7, row 2", 8, 2, 7, Numbers(0, 8), 5, 9},
    };
    for (const HourCase& c : cases) {
        SCOPED_TRACE(c.what);
        HWND dialog = OpenFilled(c.hourMode, 0, c.startPos, c.initHour, 0);
        ASSERT_NE(dialog, nullptr);

        EXPECT_EQ(Added(IDC_HOUR_LIST), c.items);
        EXPECT_EQ(ListItems(dialog, IDC_HOUR_LIST), c.items);
        HWND hours = GetDlgItem(dialog, IDC_HOUR_LIST);
        EXPECT_TRUE(Sequence(Received(dialog, IDC_HOUR_LIST),
                             Filling(hours, c.items.size(), c.rows > 0, c.topRow, c.initHour)))
            << "the items, the top row, then the selection";
        EXPECT_EQ(ListMessage(dialog, IDC_HOUR_LIST, LB_GETCURSEL), c.initHour);
        if (c.topRow < 0) {
            EXPECT_EQ(ListMessage(dialog, IDC_HOUR_LIST, LB_GETTOPINDEX), 0);
        }
        ExpectListSize(dialog, IDC_HOUR_LIST, c.rows, "hour list");
        DestroyWindow(dialog);
    }
}


struct MinuteCase {
    const char* what;
    int32_t minuteMode;
    int32_t initMinute;
    std::vector<std::string> items;
    int selection;
    int rows;  // 0: template size
    std::vector<std::string> unitItems;
    int unitSelection;  // -1: units list hidden
    const char* label;
};

TEST_P(FillPickerTest, MinuteListsForEveryMinuteMode) {
    const MinuteCase cases[] = {
        {"tens and units, 59", 0, 59, Numbers(0, 5), 5, 0, Numbers(0, 9), 9, "Min"},
        {"tens and units, 0", 0, 0, Numbers(0, 5), 0, 0, Numbers(0, 9), 0, "Min"},
        {"steps of 5, 59", 5, 59, Numbers(0, 55, 5), 11, 10, {}, -1, "Min"},
        {"tenths, 59", 6, 59, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"},
         9, 10, {}, -1, ""},
        {"steps of 10, 35", 10, 35, Numbers(0, 50, 10), 3, 6, {}, -1, "Min"},
        {"steps of 15, 44", 15, 44, {"0", "15", "30", "45"}, 2, 4, {}, -1, "Min"},
    };
    for (const MinuteCase& c : cases) {
        SCOPED_TRACE(c.what);
        HWND dialog = OpenFilled(0, c.minuteMode, 4, 0, c.initMinute);
        ASSERT_NE(dialog, nullptr);

        EXPECT_EQ(ListItems(dialog, IDC_MIN_LIST), c.items);
        EXPECT_TRUE(Sequence(Received(dialog, IDC_MIN_LIST),
                             Filling(GetDlgItem(dialog, IDC_MIN_LIST), c.items.size(), c.rows > 0, -1,
                                     c.selection)))
            << "the items and a selection, no top row";
        EXPECT_EQ(ListMessage(dialog, IDC_MIN_LIST, LB_GETCURSEL), c.selection);
        ExpectListSize(dialog, IDC_MIN_LIST, c.rows, "minute list");

        EXPECT_EQ(ListItems(dialog, IDC_MINUNIT_LIST), c.unitItems);
        if (c.unitSelection >= 0) {
            EXPECT_TRUE(HasVisibleStyle(dialog, IDC_MINUNIT_LIST)) << "units list shown";
            EXPECT_TRUE(Sequence(Received(dialog, IDC_MINUNIT_LIST),
                                 Filling(GetDlgItem(dialog, IDC_MINUNIT_LIST), c.unitItems.size(),
                                         false, -1, c.unitSelection)));
            ExpectListSize(dialog, IDC_MINUNIT_LIST, 0, "units list");
        } else {
            EXPECT_FALSE(HasVisibleStyle(dialog, IDC_MINUNIT_LIST)) << "units list hidden";
            HWND units = GetDlgItem(dialog, IDC_MINUNIT_LIST);
            EXPECT_TRUE(Sequence(Received(dialog, IDC_MINUNIT_LIST),
                                 {To(units, WM_SHOWWINDOW, FALSE)}))
                << "the units list is hidden, not filled";
        }
        EXPECT_EQ(ItemText(GetDlgItem(dialog, IDC_MIN_LABEL)), c.label);
        DestroyWindow(dialog);
    }
}


TEST_P(FillPickerTest, AsksForTheRecordAtEachFieldAndAllocatesNothing) {
    HWND dialog = OpenFilled(24, 5, 3, 7, 20);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(fakehost::TheState().instanceQueries, 3) << "HMode, MMode and StartPos, each asked for anew";
    EXPECT_EQ(fakehost::TheState().memAllocs, 0);
    DestroyWindow(dialog);
}


TEST_P(FillPickerTest, WithoutRecordOrGlobalsNothingIsFilled) {
    for (const MissingHostData& c : MISSING_HOST_DATA) {
        SCOPED_TRACE(c.what);
        OfferHostData(c.record, c.globals);
        HWND dialog = OpenFilled(0, 0, 4, 9, 30);
        ASSERT_NE(dialog, nullptr) << "the dialog is still created";
        EXPECT_TRUE(Sequence(g_lists.All(), {})) << "no list was touched";
        EXPECT_TRUE(ListItems(dialog, IDC_HOUR_LIST).empty());
        EXPECT_EQ(ItemText(GetDlgItem(dialog, IDC_MIN_LABEL)), "Min");
        DestroyWindow(dialog);
        OfferHostData(true, true);
    }
}


// Where the filled dialog stands on each screen. It goes 27 pixels below
// the screen's top (the owner's client rectangle begins at 0, 0, wherever
// the owner is), as wide as the owner's client area, 27 pixels taller than
// its template's client area (167 pixels on the layer at 96 DPI): its
// bottom is at 221 on every such screen. That is on the screen everywhere,
// but on the landscape screen, with a form's client area 188 pixels high,
// it reaches 7 pixels below the form, over the menu bar. At 192 DPI the
// template's client area is 335 pixels high and the caption and frame take
// 54, more than 27: the dialog keeps them, 389 pixels high.
struct Placement {
    const char* screen;   // screens::Screen::name
    int width;            // the dialog's outer width
    int clientHeight;     // the template's client height
    int height;           // the dialog's outer height
    bool insideForm;      // its bottom no lower than the form's client area
};
const Placement PLACEMENTS[] = {
    {"Portrait240x320", 240, 167, 194, true},
    {"Landscape320x240", 320, 167, 194, false},
    {"Vga480x640", 240, 167, 194, true},
    {"HighRes480x640", 480, 335, 389, true},
};

const Placement* PlacementOn(const screens::Screen& screen) {
    for (const Placement& p : PLACEMENTS)
        if (std::strcmp(p.screen, screen.name) == 0) return &p;
    return nullptr;
}

TEST_P(FillPickerTest, DialogGoesBelowTheScreensTopAsWideAsTheOwnersClientArea) {
    const screens::Screen& screen = GetParam();
    const Placement* expected = PlacementOn(screen);
    ASSERT_NE(expected, nullptr) << "no placement stated for " << screen.what;

    g_fill = false;
    HWND unplaced = OpenFilled(0, 0, 4, 0, 0);
    g_fill = true;
    ASSERT_NE(unplaced, nullptr);
    RECT templateClient{};
    GetClientRect(unplaced, &templateClient);
    RECT centred{};
    GetWindowRect(unplaced, &centred);
    DestroyWindow(unplaced);
    EXPECT_EQ(Height(templateClient), expected->clientHeight);
    EXPECT_EQ(centred.left, (screen.width - Width(centred)) / 2) << "the template centres it first";

    HWND dialog = OpenFilled(0, 0, 4, 0, 0);
    ASSERT_NE(dialog, nullptr);
    RECT outer{};
    GetWindowRect(dialog, &outer);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 27);
    EXPECT_EQ(Width(outer), expected->width);
    EXPECT_EQ(Height(outer), expected->height);
    EXPECT_EQ(Height(outer), std::max(Height(templateClient) + 27, Height(centred)))
        << "27 pixels taller than its client area was, or as tall as it was";
    EXPECT_LE(outer.right, screen.width) << "on the screen";
    EXPECT_LE(outer.bottom, screen.height) << "on the screen";
    int formBottom = screens::FormClientTop(screen) + screens::FormClientHeight(screen);
    EXPECT_EQ(outer.bottom <= formBottom, expected->insideForm) << "the form's client area ends at "
                                                                << formBottom;
    DestroyWindow(dialog);
}


// The dialog under captions of several heights (as the device's system
// metrics give them at 96 DPI, doubled at 192) on every screen: every
// control lies inside its client area, which keeps at least the template's
// height, and on the screen. The caption and frame take 27 pixels with the
// layer's own caption of 25: a lower caption leaves the dialog 27 taller
// than its client area (the client area grows), a taller one leaves it its
// own height. The top stays 27 pixels down; the dialog's bottom frame and
// the empty rows below the lists run off the landscape screen with a
// 52-pixel caption. On the high-resolution screen the navigation bar is 52
// pixels high and covers the dialog's top 25 rows: its frame and the upper
// part of its caption, the close box's upper part among them (the rest of
// the box shows, and takes a tap); its client area, and every control in
// it, lies below the bar.
struct CaptionCase {
    const char* screen;  // screens::Screen::name
    int caption;         // SM_CYCAPTION at 96 DPI
    int height;          // the dialog's outer height
    int clientHeight;    // its client height, placed
    bool onScreen;       // the whole dialog on the screen
    int underBar;        // rows of the dialog under the navigation bar
    int closeBoxShown;   // rows of the close box below the bar
};
const CaptionCase CAPTION_CASES[] = {
    {"Portrait240x320", 20, 194, 172, true, 0, 20},
    {"Portrait240x320", 25, 194, 167, true, 0, 25},
    {"Portrait240x320", 26, 195, 167, true, 0, 26},
    {"Portrait240x320", 52, 221, 167, true, 0, 52},
    {"Landscape320x240", 20, 194, 172, true, 0, 20},
    {"Landscape320x240", 25, 194, 167, true, 0, 25},
    {"Landscape320x240", 26, 195, 167, true, 0, 26},
    {"Landscape320x240", 52, 221, 167, false, 0, 52},
    {"Vga480x640", 20, 194, 172, true, 0, 20},
    {"Vga480x640", 25, 194, 167, true, 0, 25},
    {"Vga480x640", 26, 195, 167, true, 0, 26},
    {"Vga480x640", 52, 221, 167, true, 0, 52},
    {"HighRes480x640", 20, 379, 335, true, 25, 17},
    {"HighRes480x640", 25, 389, 335, true, 25, 27},
    {"HighRes480x640", 26, 391, 335, true, 25, 29},
    {"HighRes480x640", 52, 443, 335, true, 25, 81},
};

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST_P(FillPickerTest, EveryControlStaysInsideTheClientAreaUnderEveryCaption) {
    const screens::Screen& screen = GetParam();
    const RECT screenRect{0, 0, screen.width, screen.height};
    const int bar = screens::BarHeight(screen);
    const int templateClient = PlacementOn(screen)->clientHeight;
    int cases = 0;
    for (const CaptionCase& c : CAPTION_CASES) {
        if (std::strcmp(c.screen, screen.name) != 0) continue;
        ++cases;
        SCOPED_TRACE("caption " + std::to_string(c.caption));
        SetCaption(c.caption);
        for (int32_t hourMode : {0, 100}) {
            HWND dialog = OpenFilled(hourMode, 5, 4, 9, 30);
            ASSERT_NE(dialog, nullptr);
            RECT outer{}, client{};
            GetWindowRect(dialog, &outer);
            GetClientRect(dialog, &client);
            POINT origin{0, 0};
            ClientToScreen(dialog, &origin);
            const RECT clientOnScreen{origin.x, origin.y, origin.x + client.right,
                                      origin.y + client.bottom};
            EXPECT_EQ(outer.left, 0);
            EXPECT_EQ(outer.top, 27);
            EXPECT_EQ(Height(outer), c.height);
            EXPECT_EQ(Height(client), c.clientHeight);
            EXPECT_GE(Height(client), templateClient) << "the client area keeps its height";
            EXPECT_EQ(Inside(outer, screenRect), c.onScreen) << "the dialog ends at " << outer.bottom;
            EXPECT_EQ(std::max(0, bar - int(outer.top)), c.underBar) << "a bar of " << bar;
            EXPECT_GE(clientOnScreen.top, bar) << "the client area lies below the navigation bar";
            AutoWindowInfo info;
            ASSERT_TRUE(AutoInspect(dialog, &info));
            EXPECT_EQ(info.closeBox.bottom - std::max(info.closeBox.top, LONG(bar)), c.closeBoxShown);
            for (HWND control : AutoChildWindows(dialog)) {
                int id = GetDlgCtrlID(control);
                RECT r{};
                GetWindowRect(control, &r);
                EXPECT_TRUE(Inside(r, clientOnScreen))
                    << "control " << id << " ends at " << r.bottom << ", the client area at "
                    << clientOnScreen.bottom;
                EXPECT_TRUE(Inside(r, screenRect)) << "control " << id << " on the screen";
            }
            DestroyWindow(dialog);
        }
    }
    EXPECT_EQ(cases, 4) << "captions stated for " << screen.what;
}


INSTANTIATE_TEST_SUITE_P(Screens, FillPickerTest, ::testing::ValuesIn(screens::SCREENS),
                         screens::ScreenName());


// A popup at 7, 9 of 100 x 150 pixels, owned by the 240-pixel-wide owner or
// by no window.
TEST_F(PickerTest, PlacePickerDialogMovesAnOwnedWindowOnly) {
    EXPECT_EQ(PlacePickerDialog(nullptr), 0) << "a null dialog";
    struct Case {
        const char* what;
        bool owned;
        int32_t result;
        int left, top, width, height;  // the outer rectangle afterwards
    };
    const Case cases[] = {
        {"owned: below the owner's top, as wide as its client area, 27 taller", true, 1, 0, 27, 240,
         177},
        {"without owner: left as it is", false, 0, 7, 9, 100, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND popup = CreateWindowExW(0, u"PickerTestOwner", u"", WS_POPUP, 7, 9, 100, 150,
                                     c.owned ? owner_ : nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(popup, nullptr);
        RECT client{};
        GetClientRect(popup, &client);
        ASSERT_EQ(Height(client), 150);

        EXPECT_EQ(PlacePickerDialog(popup), c.result);
        RECT outer{};
        GetWindowRect(popup, &outer);
        EXPECT_EQ(outer.left, c.left);
        EXPECT_EQ(outer.top, c.top);
        EXPECT_EQ(Width(outer), c.width);
        EXPECT_EQ(Height(outer), c.height);
        DestroyWindow(popup);
    }
}


TEST_F(PickerTest, ProcedureEndsTheLoopOnlyForOkAndCancel) {
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        INT_PTR result;
        int quitCode;  // -1: no WM_QUIT posted
    };
    const Case cases[] = {
        {"OK", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), TRUE, 1},
        {"Cancel", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), TRUE, 0},
        {"hour list notification", WM_COMMAND, MAKEWPARAM(IDC_HOUR_LIST, LBN_SELCHANGE), TRUE, -1},
        {"minute list double tap", WM_COMMAND, MAKEWPARAM(IDC_MIN_LIST, LBN_DBLCLK), TRUE, -1},
        {"WM_DESTROY", WM_DESTROY, 0, TRUE, -1},
        {"other message", WM_USER + 5, 0, FALSE, -1},
        {"WM_CLOSE is not handled", WM_CLOSE, 0, FALSE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrainQueue();
        EXPECT_EQ(PickerDialogProc(owner_, c.message, c.wParam, 0), c.result);
        MSG quit{};
        bool posted = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
        EXPECT_EQ(posted, c.quitCode >= 0);
        if (posted && c.quitCode >= 0) {
            EXPECT_EQ(quit.wParam, static_cast<WPARAM>(c.quitCode));
        }
    }
}


TEST_P(FillPickerTest, ListRoutinesOnMissingControlsAndRefusedRows) {
    HWND dialog = OpenFilled(0, 15, 4, 0, 0);
    ASSERT_NE(dialog, nullptr);
    const int missing = 4242;
    EXPECT_EQ(ListAddText(dialog, missing, "x"), -1);
    EXPECT_EQ(ListGetSel(dialog, missing), -1);
    EXPECT_EQ(ListSetSel(dialog, missing, 0), 0);
    EXPECT_EQ(ListSetTop(dialog, missing, 0), 0);
    EXPECT_EQ(ShowDlgItem(dialog, missing, 1), 0);
    EXPECT_EQ(SizeListRows(dialog, missing, 3, 40, FALSE), 0);

    EXPECT_EQ(ListSetSel(dialog, IDC_MIN_LIST, 4), 0) << "past the last of 4 items";
    EXPECT_EQ(ListSetSel(dialog, IDC_MIN_LIST, 3), 1);
    EXPECT_EQ(ListGetSel(dialog, IDC_MIN_LIST), 3);
    EXPECT_EQ(ListSetTop(dialog, IDC_HOUR_LIST, 99), 0) << "past the last of 24 items";
    EXPECT_EQ(ListAddText(dialog, IDC_MIN_LIST, "60"), 4) << "the new item's index";
    EXPECT_EQ(ShowDlgItem(dialog, IDC_MINUNIT_LIST, 1), 1);
    EXPECT_TRUE(HasVisibleStyle(dialog, IDC_MINUNIT_LIST));
    EXPECT_EQ(SetItemText(dialog, IDC_MIN_LABEL, "Minutes"), TRUE);
    EXPECT_EQ(ItemText(GetDlgItem(dialog, IDC_MIN_LABEL)), "Minutes");
    DestroyWindow(dialog);
}

}  // namespace
}  // namespace picker_test
