// The picker through script methods 1 and 2 on the real Windows API: the
// dialog over the running form, driven with real keys and mouse clicks, its
// lists filled and preset for every hour and minute mode, the seconds
// returned to the script.
#include "wine_fixture.h"

using namespace winetest;
using sfxhost::Arg;
using sfxhost::MethodResult;

namespace {

class ScriptPicker : public WineScene {
protected:
    // Method 1 with the preset 9:30 in the time-of-day mode, the user doing
    // these steps; the result the script got (-2 for none).
    int PickNineThirty(std::vector<Step> steps, DialogSeen* seen = nullptr, User** user = nullptr) {
        Begin({});
        MethodResult result =
            Pick({Arg::Int(9), Arg::Int(30), Arg::Str("Start time")}, "Start time",
                 std::move(steps), seen, user);
        EXPECT_EQ(result.Result, MethodResult::INT);
        EXPECT_TRUE(IsWindowEnabled(FormWindow())) << "the owner is enabled again";
        EXPECT_EQ(FindWindowW(L"#32770", L"Start time"), nullptr) << "the dialog is gone";
        return result.Result == MethodResult::INT ? result.Number : -2;
    }
};


TEST_F(ScriptPicker, OpensOverTheDisabledFormWithThePreset) {
    DialogSeen seen;
    EXPECT_EQ(PickNineThirty({Press(VK_RETURN)}, &seen), 9 * 3600 + 30 * 60);
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.Caption, "Start time");
    EXPECT_EQ(seen.Owner, FormWindow());
    EXPECT_FALSE(seen.OwnerEnabled) << "the form is disabled while the picker is up";
    EXPECT_TRUE(seen.Foreground);
    EXPECT_EQ(seen.Focus, IDOK) << "the first tab stop takes the focus";
    EXPECT_EQ(seen.HourItems, 24);
    EXPECT_EQ(seen.HourTop, 5) << "9 less the start position 4";
    EXPECT_EQ(seen.HourSel, 9);
    EXPECT_EQ(seen.MinItems, 6);
    EXPECT_EQ(seen.MinSel, 3);
    EXPECT_TRUE(seen.UnitsVisible);
    EXPECT_EQ(seen.UnitSel, 0);
    EXPECT_EQ(seen.MinLabel, "Min");

    // Placed 27 pixels down the screen, as wide as the form's client area,
    // and 27 pixels taller than its template's client area: Wine's caption
    // and frames take fewer than 27, and the client area grows by the rest.
    RECT client;
    GetClientRect(FormWindow(), &client);
    EXPECT_EQ(seen.Window.left, 0);
    EXPECT_EQ(seen.Window.top, 27);
    EXPECT_EQ(seen.Window.right - seen.Window.left, client.right);
    EXPECT_EQ(seen.Window.bottom - seen.Window.top, seen.TemplateClient.bottom + 27);
    EXPECT_LT(seen.Window.bottom - seen.Window.top - seen.Client.bottom, 27);
}


// Keys through IsDialogMessageW: Enter for the default button, Esc for
// Cancel, Tab along the tab stops, arrows in the focused list.
struct KeyCase {
    const char* name;
    std::vector<WORD> keys;
    int result;
    std::vector<int> focusAfterEach;  // empty: not checked
};

class ScriptPickerKeys : public ScriptPicker, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ScriptPickerKeys, GiveTheResult) {
    const KeyCase& c = GetParam();
    std::vector<Step> steps;
    for (WORD key : c.keys) steps.push_back(Press(key));
    User* user = nullptr;
    EXPECT_EQ(PickNineThirty(steps, nullptr, &user), c.result);
    if (!c.focusAfterEach.empty()) {
        std::vector<int> focus(user->focusAfterStep.begin(),
                               user->focusAfterStep.begin() +
                                   std::min(user->focusAfterStep.size(), c.focusAfterEach.size()));
        EXPECT_EQ(focus, c.focusAfterEach);
    }
}

const int TEN_FORTY_ONE = 10 * 3600 + 41 * 60;

INSTANTIATE_TEST_SUITE_P(
    Wine, ScriptPickerKeys,
    ::testing::Values(
        KeyCase{"Enter", {VK_RETURN}, 9 * 3600 + 30 * 60, {}},
        KeyCase{"Escape", {VK_ESCAPE}, -1, {}},
        KeyCase{"TabThenEnterPressesCancel", {VK_TAB, VK_RETURN}, -1, {IDCANCEL}},
        KeyCase{"TabsAndArrowsThroughEveryList",
                {VK_TAB, VK_TAB, VK_DOWN, VK_TAB, VK_DOWN, VK_TAB, VK_DOWN, VK_RETURN},
                TEN_FORTY_ONE,
                {IDCANCEL, sfxhost::DIALOG_HOUR_LIST, sfxhost::DIALOG_HOUR_LIST, sfxhost::DIALOG_MINUTE_LIST, sfxhost::DIALOG_MINUTE_LIST,
                 sfxhost::DIALOG_UNIT_LIST, sfxhost::DIALOG_UNIT_LIST}},
        KeyCase{"UpAtMidnightStaysAtTheTop", {VK_TAB, VK_TAB, VK_UP, VK_UP, VK_RETURN},
                7 * 3600 + 30 * 60, {}},
        KeyCase{"EscapeAfterChangesCancels", {VK_TAB, VK_TAB, VK_DOWN, VK_ESCAPE}, -1, {}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });


TEST_F(ScriptPicker, ClickedRowsAndOkGiveTheirTime) {
    User* user = nullptr;
    int result = PickNineThirty({ClickRow(sfxhost::DIALOG_HOUR_LIST, 7), ClickRow(sfxhost::DIALOG_MINUTE_LIST, 1),
                                 ClickRow(sfxhost::DIALOG_UNIT_LIST, 5), ClickControl(IDOK)},
                                nullptr, &user);
    EXPECT_EQ(result, 7 * 3600 + 15 * 60);
    ASSERT_GE(user->hourSelAfterStep.size(), 1u);
    EXPECT_EQ(user->hourSelAfterStep[0], 7) << "the clicked row is selected at once";
    EXPECT_EQ(user->focusAfterStep[0], sfxhost::DIALOG_HOUR_LIST) << "and the clicked list has the focus";
}


TEST_F(ScriptPicker, ClickedCancelGivesNothingWhateverWasChosen) {
    EXPECT_EQ(PickNineThirty({ClickRow(sfxhost::DIALOG_HOUR_LIST, 7), ClickControl(IDCANCEL)}), -1);
}


TEST_F(ScriptPicker, EnterAfterAClickInAListTakesTheClickedRow) {
    EXPECT_EQ(PickNineThirty({ClickRow(sfxhost::DIALOG_UNIT_LIST, 7), Press(VK_RETURN)}),
              9 * 3600 + 37 * 60);
}


TEST_F(ScriptPicker, ATimeValueOfTheEveningPresetsThePmHalf) {
    Begin({});
    DialogSeen seen;
    MethodResult result =
        Pick({Arg::Int(75900), Arg::Str("Evening")}, "Evening", {Press(VK_RETURN)}, &seen);
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.HourTop, 14) << "21 less 4 is 17, lowered to 14";
    EXPECT_EQ(seen.HourSel, 21);
    EXPECT_EQ(seen.MinSel, 0);
    EXPECT_EQ(seen.UnitSel, 5);
    EXPECT_EQ(result.Number, 75900);
}


TEST_F(ScriptPicker, ACaptionOfThirtyTwoCharactersIsShownWhole) {
    Begin({});
    const std::string title = "A caption of thirty-two letters.";
    ASSERT_EQ(title.size(), 32u);
    DialogSeen seen;
    MethodResult result =
        Pick({Arg::Int(1), Arg::Int(2), Arg::Str(title)}, title, {Press(VK_ESCAPE)}, &seen);
    EXPECT_TRUE(seen.Opened);
    EXPECT_EQ(seen.Caption, title);
    EXPECT_EQ(result.Number, -1);
}


// Every hour and minute mode: the lists as the dialog opens, and what the
// user's steps give.
struct ModeCase {
    const char* name;
    Properties properties;
    std::vector<Arg> args;  // hour, minute, title (method 1) or value, title (method 2)
    std::vector<Step> steps;
    int hourItems, hourTopSet, hourSel;  // hourTopSet: the top row set before the selection
    int minItems, minSel;
    bool unitsVisible;
    const char* minLabel;
    int result;
};

class ScriptPickerModes : public ScriptPicker, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ScriptPickerModes, FillAndGive) {
    const ModeCase& c = GetParam();
    Begin(c.properties);
    DialogSeen seen;
    MethodResult result = Pick(c.args, "Mode", c.steps, &seen);
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.HourItems, c.hourItems);
    // Selecting a row scrolls it into view, so the top row that the picker
    // set moves when the selection lies below the rows in view.
    int top = c.hourSel >= c.hourTopSet + seen.HourRows ? c.hourSel - seen.HourRows + 1
                                                         : c.hourTopSet;
    EXPECT_EQ(seen.HourTop, top) << seen.HourRows << " rows in view";
    EXPECT_EQ(seen.HourSel, c.hourSel);
    EXPECT_EQ(seen.MinItems, c.minItems);
    EXPECT_EQ(seen.MinSel, c.minSel);
    EXPECT_EQ(seen.UnitsVisible, c.unitsVisible);
    EXPECT_EQ(seen.MinLabel, c.minLabel);
    EXPECT_FALSE(seen.OwnerEnabled);
    EXPECT_EQ(result.Number, c.result);
    EXPECT_TRUE(IsWindowEnabled(FormWindow()));
}

const Arg TITLE = Arg::Str("Mode");

INSTANTIATE_TEST_SUITE_P(
    Wine, ScriptPickerModes,
    ::testing::Values(
        ModeCase{"Hours8Quarters", {{"HMODE", "8"}, {"MMODE", "15"}},
                 {Arg::Int(2), Arg::Int(44), TITLE},
                 {Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_DOWN), ClickControl(IDOK)},
                 9, 0, 2, 4, 2, false, "Min", 2 * 3600 + 45 * 60},
        ModeCase{"Hours8Tenths", {{"HMODE", "8"}, {"MMODE", "6"}},
                 {Arg::Int(1), Arg::Int(59), TITLE},
                 {ClickRow(sfxhost::DIALOG_MINUTE_LIST, 5), Press(VK_RETURN)},
                 9, 0, 1, 10, 9, false, "", 3600 + 30 * 60},
        ModeCase{"Hours8TenMinutes", {{"HMODE", "8"}, {"MMODE", "10"}},
                 {Arg::Int(5), Arg::Int(35), TITLE},
                 {Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_DOWN), Press(VK_RETURN)},
                 9, 1, 5, 6, 3, false, "Min", 5 * 3600 + 40 * 60},
        ModeCase{"Hours8FiveMinutes", {{"HMODE", "8"}, {"MMODE", "5"}},
                 {Arg::Int(8), Arg::Int(59), TITLE}, {ClickControl(IDOK)},
                 9, 0, 8, 12, 11, false, "Min", 8 * 3600 + 55 * 60},
        ModeCase{"Hours24FromThirtyHoursFifteen", {{"HMODE", "24"}},
                 {Arg::Int(108900), TITLE}, {Press(VK_RETURN)},
                 25, 10, 24, 6, 1, true, "Min", 24 * 3600 + 15 * 60},
        ModeCase{"Hours100ClampsTheHourAndSetsNoTopRowAtStart0", {{"HMODE", "100"}, {"STARTPOS", "1"}},
                 {Arg::Int(130), Arg::Int(0), TITLE}, {Press(VK_RETURN)},
                 101, 0, 100, 6, 0, true, "Min", 100 * 3600},
        ModeCase{"Hours100TopRowLoweredTo10", {{"HMODE", "100"}},
                 {Arg::Int(14), Arg::Int(0), TITLE}, {Press(VK_RETURN)},
                 101, 10, 14, 6, 0, true, "Min", 14 * 3600},
        ModeCase{"MidnightIsZeroNotNothing", {},
                 {Arg::Int(-5), Arg::Int(0), TITLE}, {Press(VK_RETURN)},
                 24, 0, 0, 6, 0, true, "Min", 0}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });


// A list that the picker resizes is asked to be rows x item height + 2 pixels
// tall, room for the rows inside a one-pixel border. The desktop's dialog manager draws
// a WS_BORDER control with the sunken client edge instead, two pixels on each
// side, so there the last of those rows is cut off and must be scrolled to:
// the device, and the Linux layer that stands in for it, show all of them.
TEST_F(ScriptPicker, AResizedListLosesARowToTheDesktopsClientEdge) {
    Begin({{"HMODE", "8"}, {"MMODE", "15"}});
    DialogSeen seen;
    MethodResult result = Pick({Arg::Int(2), Arg::Int(0), TITLE}, "Mode",
                               {Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_END),
                                Press(VK_RETURN)},
                               &seen);
    ASSERT_TRUE(seen.Opened);
    ASSERT_GT(seen.MinItemHeight, 0);
    EXPECT_TRUE(seen.MinExStyle & WS_EX_CLIENTEDGE) << "the desktop's 3D border";
    EXPECT_EQ(seen.MinRows, 3) << "the fourth row lies under the client edge";
    // Asked for 4 x h + 2, the list keeps whole rows inside its two-pixel
    // edges (no LBS_NOINTEGRALHEIGHT): 3 x h + 4.
    EXPECT_EQ(seen.MinOuterHeight, 3 * seen.MinItemHeight + 4);
    EXPECT_EQ(result.Number, 2 * 3600 + 45 * 60) << "End reaches the last row all the same";
}

// A quit posted while a script's picker is up: the script gets -1, and the
// quit reaches the host's loop with its code.
TEST_F(ScriptPicker, AQuitWhileThePickerIsUpGivesMinusOne) {
    EXPECT_EQ(PickNineThirty({[](HWND) { PostQuitMessage(1); }}), -1) << "the quit is not OK";
    host().RunMessages();
    EXPECT_EQ(host().Quits(), std::vector<int>{1});
}


// The form closed by a message posted to it while the picker is up, just
// after OK (or Cancel) posted the picker's quit, or just before: the script
// gets -1, and no quit reaches the host's loop, whose application goes on.
TEST_F(ScriptPicker, AFormClosedAroundOkLeavesNoQuitForTheHost) {
    struct Case {
        const char* what;
        bool closeFirst;
        WPARAM button;
    };
    for (const Case& c : {Case{"OK, then WM_CLOSE", false, IDOK}, Case{"WM_CLOSE, then OK", true, IDOK},
                          Case{"Cancel, then WM_CLOSE", false, IDCANCEL}}) {
        SCOPED_TRACE(c.what);
        Begin({});
        HWND form = FormWindow();
        MethodResult result = Pick({Arg::Int(9), Arg::Int(30), Arg::Str("Start time")}, "Start time",
                                   {[&](HWND dialog) {
                                       if (c.closeFirst) PostMessageW(form, WM_CLOSE, 0, 0);
                                       SendMessageW(dialog, WM_COMMAND, c.button, 0);
                                       if (!c.closeFirst) PostMessageW(form, WM_CLOSE, 0, 0);
                                   }});
        EXPECT_EQ(result.Result, MethodResult::INT);
        EXPECT_EQ(result.Number, -1);
        EXPECT_FALSE(IsWindow(form)) << "the form closed";
        EXPECT_EQ(FindWindowW(L"#32770", L"Start time"), nullptr) << "the dialog went with it";
        host().RunMessages();
        EXPECT_TRUE(host().Quits().empty()) << "no quit for the host's loop";
    }
}


// One picker at a time: methods 1 and 2 called from inside a picker's loop
// give -1 and open no second dialog; the first picker serves on.
TEST_F(ScriptPicker, NoSecondPickerWhileOneIsUp) {
    std::vector<int32_t> inner;
    int dialogs = 0;
    int result = PickNineThirty({[&](HWND) {
                                     inner.push_back(host().CallMethod(picker, 1, {Arg::Int(1), Arg::Int(2),
                                                                                   Arg::Str("Second")})
                                                         .Number);
                                     inner.push_back(
                                         host().CallMethod(picker, 2, {Arg::Int(5400), Arg::Str("Second")})
                                             .Number);
                                     dialogs = FindWindowW(L"#32770", L"Second") ? 1 : 0;
                                 },
                                 Press(VK_RETURN)});
    EXPECT_EQ(result, 9 * 3600 + 30 * 60);
    EXPECT_EQ(inner, (std::vector<int32_t>{-1, -1}));
    EXPECT_EQ(dialogs, 0);
}

}  // namespace
