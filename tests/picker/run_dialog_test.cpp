// run_dialog_test.cpp: one modal run of the picker from preset to result,
// driven as a user would through the layer's automation: the picker opens
// over the active window, the test looks at it from inside the modal loop,
// taps list rows and OK or Cancel or presses Enter or Esc, and checks the
// seconds returned, the owner's state and the dialog's end.
#include "coredll_auto.h"
#include "picker/picker_internal.h"
#include "picker_fixture.h"

namespace picker_test {
namespace {

// The dialog that the picker opened: the active window while it runs.
HWND OpenDialog() { return GetActiveWindow(); }

void TapControl(HWND dialog, int id) {
    EXPECT_TRUE(AutoTapWindow(GetDlgItem(dialog, id))) << "control " << id;
}

// Taps row index of a list; the row must be in view.
void TapRow(HWND dialog, int id, int index) {
    EXPECT_TRUE(AutoTapListRow(GetDlgItem(dialog, id), index))
        << "row " << index << " of list " << id << " is in view";
}

void PressKey(UINT key) { AutoKey(key); }

class RunPickerTest : public PickerTest {
protected:
    // Runs the picker for the record's modes with the given preset; inLoop
    // looks at the open dialog and acts as the user.
    int32_t Run(int32_t hour, int32_t minute, const char* title, std::function<void(HWND)> inLoop) {
        HWND seen = nullptr;
        g_inLoop = [&] {
            seen = OpenDialog();
            ownerEnabledInLoop_ = IsWindowEnabled(owner_) != 0;
            dialogVisibleInLoop_ = seen && IsWindowVisible(seen);
            HWND focus = GetFocus();
            focusInLoop_ = focus && GetParent(focus) == seen ? GetDlgCtrlID(focus) : 0;
            if (seen && seen != owner_) inLoop(seen);
        };
        SetActiveWindow(owner_);
        PostMessageW(owner_, WM_APP, 0, 0);
        int32_t result = RunPicker(hour, minute, title);
        dialog_ = seen;
        return result;
    }

    int32_t RunValue(TimeValue value, std::function<void(HWND)> inLoop) {
        HWND seen = nullptr;
        g_inLoop = [&] {
            seen = OpenDialog();
            if (seen && seen != owner_) inLoop(seen);
        };
        SetActiveWindow(owner_);
        PostMessageW(owner_, WM_APP, 0, 0);
        int32_t result = PickFromTimeValue(value, "Value");
        dialog_ = seen;
        return result;
    }

    // After a run: the loop ran once with the dialog up and the owner
    // disabled; now the owner is enabled again and the dialog is gone.
    void ExpectCleanEnd() {
        EXPECT_EQ(g_inLoopRuns, 1) << "the modal loop dispatched the owner's message";
        EXPECT_NE(dialog_, nullptr);
        EXPECT_NE(dialog_, owner_) << "the picker dialog was the active window";
        EXPECT_FALSE(ownerEnabledInLoop_) << "owner disabled while the picker is up";
        EXPECT_TRUE(dialogVisibleInLoop_) << "dialog shown while the loop runs";
        EXPECT_EQ(focusInLoop_, IDOK) << "the open picker's focus on its first tab stop, OK";
        EXPECT_TRUE(IsWindowEnabled(owner_)) << "owner enabled again";
        EXPECT_FALSE(IsWindow(dialog_)) << "dialog destroyed";
        EXPECT_EQ(fakehost::TheState().memAllocs, 0) << "nothing allocated from the host";
    }

    HWND dialog_ = nullptr;
    bool ownerEnabledInLoop_ = true;
    bool dialogVisibleInLoop_ = false;
    int focusInLoop_ = 0;  // id of the dialog's control with the focus, as the loop began
};


struct ChoiceCase {
    const char* what;
    int32_t hourMode, minuteMode;
    int32_t hour, minute;  // preset
    std::function<void(HWND)> act;
    int32_t expected;
    int64_t quitAfter = -1;  // the code of the WM_QUIT left for the loop outside; -1: none
};


// Takes every message left on the thread's queue; the code of the WM_QUIT
// among them, or -1 when there is none.
int64_t TakeQuit() {
    int64_t code = -1;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message == WM_QUIT) code = static_cast<int64_t>(message.wParam);
    return code;
}

TEST_F(RunPickerTest, ChoicesGiveTheirSeconds) {
    const ChoiceCase cases[] = {
        {"hour 2, steps of 15, row 3, OK", 0, 15, 2, 0,
         [](HWND d) {
             TapRow(d, IDC_HOUR_LIST, 2);
             TapRow(d, IDC_MIN_LIST, 3);
             TapControl(d, IDOK);
         },
         9900},
        {"tenths, row 5, OK", 0, 6, 0, 0,
         [](HWND d) {
             TapRow(d, IDC_MIN_LIST, 5);
             TapControl(d, IDOK);
         },
         1800},
        {"tens 3 and units 7 at hour 1, OK", 0, 0, 1, 0,
         [](HWND d) {
             TapRow(d, IDC_MIN_LIST, 3);
             TapRow(d, IDC_MINUNIT_LIST, 7);
             TapControl(d, IDOK);
         },
         3600 + 37 * 60},
        {"12 AM and minutes 0, OK", 0, 0, 0, 0, [](HWND d) { TapControl(d, IDOK); }, 0},
        {"duration 100, hour 60 preset, steps of 10, row 2, OK", 100, 10, 60, 0,
         [](HWND d) {
             TapRow(d, IDC_MIN_LIST, 2);
             TapControl(d, IDOK);
         },
         60 * 3600 + 20 * 60},
        {"Cancel", 0, 0, 9, 30, [](HWND d) { TapControl(d, IDCANCEL); }, -1},
        {"Enter is OK", 0, 0, 21, 5, [](HWND) { PressKey(VK_RETURN); }, 21 * 3600 + 5 * 60},
        {"Esc is Cancel", 0, 0, 21, 5, [](HWND) { PressKey(VK_ESCAPE); }, -1},
        {"a row tapped, then Esc", 0, 15, 2, 0,
         [](HWND d) {
             TapRow(d, IDC_MIN_LIST, 3);
             PressKey(VK_ESCAPE);
         },
         -1},
        // A quit that OK or Cancel did not post ends the run as cancelled and
        // is posted again, with its code, for the loop outside.
        {"WM_QUIT 1 from elsewhere is not OK", 0, 5, 3, 10, [](HWND) { PostQuitMessage(1); }, -1, 1},
        {"WM_QUIT 0x10001 from elsewhere", 0, 5, 3, 10, [](HWND) { PostQuitMessage(0x10001); }, -1,
         0x10001},
        {"WM_QUIT 0 from elsewhere", 0, 5, 3, 10, [](HWND) { PostQuitMessage(0); }, -1, 0},
        {"WM_QUIT 2 from elsewhere", 0, 5, 3, 10, [](HWND) { PostQuitMessage(2); }, -1, 2},
        {"the dialog destroyed from inside the loop", 0, 5, 3, 10, [](HWND d) { DestroyWindow(d); },
         -1},
        {"a second picker from inside the loop gives -1 and opens nothing", 0, 5, 3, 10,
         [](HWND d) {
             g_globals.InitHour = 77;
             int queries = fakehost::TheState().instanceQueries;
             EXPECT_EQ(RunPicker(5, 0, "Second"), -1);
             EXPECT_EQ(fakehost::TheState().instanceQueries, queries) << "RunPicker asks the host nothing";
             EXPECT_EQ(PickFromTimeValue(75900, "Second"), -1);
             EXPECT_EQ(fakehost::TheState().instanceQueries, queries)
                 << "PickFromTimeValue asks the host nothing";
             EXPECT_EQ(g_globals.InitHour, 77) << "no preset stored";
             EXPECT_EQ(GetActiveWindow(), d) << "the first picker stays in front";
             g_globals.InitHour = 3;
             TapControl(d, IDOK);
         },
         3 * 3600 + 10 * 60},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_record.HMode = c.hourMode;
        g_record.MMode = c.minuteMode;
        g_inLoopRuns = 0;
        EXPECT_EQ(Run(c.hour, c.minute, "Pick", c.act), c.expected);
        EXPECT_EQ(TakeQuit(), c.quitAfter) << "the quit left for the loop outside";
        ExpectCleanEnd();
        DrainQueue();
    }
}


// Every WM_QUIT left on the thread's queue, in order, the rest taken too.
std::vector<int64_t> TakeQuits() {
    std::vector<int64_t> codes;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message == WM_QUIT) codes.push_back(static_cast<int64_t>(message.wParam));
    return codes;
}

// What a run gives under one quit model: the seconds, and the quits the
// application posted that are left waiting for the loop outside.
struct Outcome {
    int32_t result;
    std::vector<int64_t> quits;
};

struct OrderCase {
    const char* what;
    // A run ended with OK just before: its code is the one last noted.
    bool afterOkRun;
    std::function<void(HWND form, HWND dialog)> act;
    Outcome oneFlag;  // AutoQuitModel::ONE_FLAG
    Outcome queued;   // AutoQuitModel::QUEUED
    bool formCloses = false;
};

const int32_t PRESET = 3 * 3600 + 10 * 60;  // the preset 3:10, in steps of 5

// The user's and the application's actions in every order that can meet in
// the queue before the loop reads the run's quit: taps are handled before
// it (input comes before a quit on the device), an application's quit is
// posted at once; a sent WM_COMMAND is the tap handled before the post. The
// first OK or Cancel of a run ends it, whatever follows in the queue; one
// run leaves only the application's own quits behind, under either model.
TEST_F(RunPickerTest, OrdersOfTapsAndQuitsLeaveOnlyTheApplicationsQuits) {
    auto send = [](HWND d, int id) { SendMessageW(d, WM_COMMAND, static_cast<WPARAM>(id), 0); };
    auto same = [](Outcome o) { return o; };
    const OrderCase cases[] = {
        {"OK, OK", false,
         [](HWND, HWND d) {
             TapControl(d, IDOK);
             TapControl(d, IDOK);
         },
         {PRESET, {}}, same({PRESET, {}})},
        {"OK, Cancel", false,
         [](HWND, HWND d) {
             TapControl(d, IDOK);
             TapControl(d, IDCANCEL);
         },
         {PRESET, {}}, same({PRESET, {}})},
        {"Cancel, OK", false,
         [](HWND, HWND d) {
             TapControl(d, IDCANCEL);
             TapControl(d, IDOK);
         },
         {-1, {}}, same({-1, {}})},
        {"Cancel, Cancel", false,
         [](HWND, HWND d) {
             TapControl(d, IDCANCEL);
             TapControl(d, IDCANCEL);
         },
         {-1, {}}, same({-1, {}})},
        {"OK, then a minute row: the row changes nothing", false,
         [](HWND, HWND d) {
             TapControl(d, IDOK);
             TapRow(d, IDC_MIN_LIST, 7);
         },
         {PRESET, {}}, same({PRESET, {}})},
        {"OK, then Esc", false,
         [](HWND, HWND d) {
             TapControl(d, IDOK);
             PressKey(VK_ESCAPE);
         },
         {PRESET, {}}, same({PRESET, {}})},
        {"Enter, then Esc", false,
         [](HWND, HWND) {
             PressKey(VK_RETURN);
             PressKey(VK_ESCAPE);
         },
         {PRESET, {}}, same({PRESET, {}})},
        // OK finds the application's quit waiting and posts none of its own.
        {"a quit 7 from the application, then OK", false,
         [](HWND, HWND d) {
             PostQuitMessage(7);
             TapControl(d, IDOK);
         },
         {-1, {7}}, same({-1, {7}})},
        {"after an OK run, a quit 1 from the application, then OK", true,
         [](HWND, HWND d) {
             PostQuitMessage(1);
             TapControl(d, IDOK);
         },
         {-1, {1}}, same({-1, {1}})},
        {"after an OK run, a quit 1 from the application, then Cancel", true,
         [](HWND, HWND d) {
             PostQuitMessage(1);
             TapControl(d, IDCANCEL);
         },
         {-1, {1}}, same({-1, {1}})},
        // A quit after OK: under one quit request it takes the place of OK's,
        // and OK's choice stands; in a queue of quits it waits behind OK's.
        {"OK, then a quit 7 from the application", false,
         [send](HWND, HWND d) {
             send(d, IDOK);
             PostQuitMessage(7);
         },
         {PRESET, {7}}, same({PRESET, {7}})},
        {"Cancel, then a quit 1 from the application is not OK", false,
         [send](HWND, HWND d) {
             send(d, IDCANCEL);
             PostQuitMessage(1);
         },
         {-1, {1}}, same({-1, {1}})},
        // Under one quit request, a quit with OK's own code right after OK's
        // is the same request: nothing can tell the two apart.
        {"OK, then a quit 1 from the application: one with OK's under one flag", false,
         [send](HWND, HWND d) {
             send(d, IDOK);
             PostQuitMessage(1);
         },
         {PRESET, {}}, {PRESET, {1}}},
        {"Cancel, then a quit 0 from the application: one with Cancel's under one flag", false,
         [send](HWND, HWND d) {
             send(d, IDCANCEL);
             PostQuitMessage(0);
         },
         {-1, {}}, {-1, {0}}},
        // The form closed takes the dialog with it: nothing is chosen, OK's or
        // Cancel's quit is taken back, the application's stays.
        {"OK, then the form closed", false,
         [send](HWND form, HWND d) {
             send(d, IDOK);
             PostMessageW(form, WM_CLOSE, 0, 0);
         },
         {-1, {}}, same({-1, {}}), true},
        {"the form closed, then OK", false,
         [](HWND form, HWND d) {
             PostMessageW(form, WM_CLOSE, 0, 0);
             TapControl(d, IDOK);
         },
         {-1, {}}, same({-1, {}}), true},
        {"Cancel, then the form closed", false,
         [send](HWND form, HWND d) {
             send(d, IDCANCEL);
             PostMessageW(form, WM_CLOSE, 0, 0);
         },
         {-1, {}}, same({-1, {}}), true},
        {"OK, OK, then the form closed", false,
         [send](HWND form, HWND d) {
             send(d, IDOK);
             send(d, IDOK);
             PostMessageW(form, WM_CLOSE, 0, 0);
         },
         {-1, {}}, same({-1, {}}), true},
        {"OK, a quit 4 from the application, then the form closed", false,
         [send](HWND form, HWND d) {
             send(d, IDOK);
             PostQuitMessage(4);
             PostMessageW(form, WM_CLOSE, 0, 0);
         },
         {-1, {4}}, same({-1, {4}}), true},
        {"OK, a quit 1 from the application, then the form closed: one with OK's under one flag",
         false,
         [send](HWND form, HWND d) {
             send(d, IDOK);
             PostQuitMessage(1);
             PostMessageW(form, WM_CLOSE, 0, 0);
         },
         {-1, {}}, {-1, {1}}, true},
        {"after an OK run, a quit 1 from the application, then the form closed", true,
         [](HWND form, HWND) {
             PostQuitMessage(1);
             PostMessageW(form, WM_CLOSE, 0, 0);
         },
         {-1, {1}}, same({-1, {1}}), true},
        {"after an OK run, a quit 1 from the application, then the dialog destroyed", true,
         [](HWND, HWND d) {
             PostQuitMessage(1);
             DestroyWindow(d);
         },
         {-1, {1}}, same({-1, {1}})},
        {"OK, then the dialog destroyed before its quit is read", false,
         [send](HWND, HWND d) {
             send(d, IDOK);
             DestroyWindow(d);
         },
         {-1, {}}, same({-1, {}})},
        {"Cancel and a quit 4 from the application, then the dialog destroyed", false,
         [send](HWND, HWND d) {
             send(d, IDCANCEL);
             PostQuitMessage(4);
             DestroyWindow(d);
         },
         {-1, {4}}, same({-1, {4}})},
    };
    const struct {
        const char* name;
        AutoQuitModel model;
    } models[] = {{"one quit request per thread", AutoQuitModel::ONE_FLAG},
                  {"a queue of quits", AutoQuitModel::QUEUED}};
    g_record.HMode = 0;
    g_record.MMode = 5;
    for (const auto& m : models) {
        SCOPED_TRACE(m.name);
        for (const OrderCase& c : cases) {
            SCOPED_TRACE(c.what);
            AutoSetQuitModel(m.model);
            if (c.afterOkRun) {
                g_inLoopRuns = 0;
                ASSERT_EQ(Run(1, 0, "Pick", [](HWND d) { TapControl(d, IDOK); }), 3600);
                ASSERT_TRUE(TakeQuits().empty());
            }
            HWND form = owner_;
            g_inLoopRuns = 0;
            const Outcome& want = m.model == AutoQuitModel::ONE_FLAG ? c.oneFlag : c.queued;
            EXPECT_EQ(Run(3, 10, "Pick", [&](HWND d) { c.act(form, d); }), want.result);
            EXPECT_EQ(TakeQuits(), want.quits) << "the application's quits left waiting";
            EXPECT_EQ(PickerIsOpen(), 0);
            EXPECT_FALSE(IsWindow(dialog_)) << "the dialog is gone";
            EXPECT_EQ(IsWindow(form) == 0, c.formCloses) << "the form closed";
            if (c.formCloses) {
                owner_ = CreateWindowExW(0, u"PickerTestOwner", u"Form", WS_POPUP | WS_VISIBLE, 0,
                                         0, 240, 268, nullptr, nullptr, nullptr, nullptr);
                ASSERT_NE(owner_, nullptr);
            } else {
                ExpectCleanEnd();
            }
            DrainQueue();
        }
    }
    AutoSetQuitModel(AutoQuitModel::ONE_FLAG);
}


TEST_F(RunPickerTest, OkWithoutASelectionIsNothingChosen) {
    struct Case {
        const char* what;
        int32_t minuteMode;
        int cleared;  // the list whose selection is cleared before OK
    };
    const Case cases[] = {
        {"the minute list in steps of 15", 15, IDC_MIN_LIST},
        {"the hour list", 0, IDC_HOUR_LIST},
        {"the tens list", 0, IDC_MIN_LIST},
        {"the units list", 0, IDC_MINUNIT_LIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_record.MMode = c.minuteMode;
        g_inLoopRuns = 0;
        // Preset 4:30: with a selection missing, no arithmetic on the others
        // may come out as a time.
        EXPECT_EQ(Run(4, 30, "Pick",
                      [&](HWND d) {
                          SendMessageW(GetDlgItem(d, c.cleared), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                          TapControl(d, IDOK);
                      }),
                  -1);
        ExpectCleanEnd();
        DrainQueue();
    }
}


TEST_F(RunPickerTest, MinuteModeIsTheOneReadBeforeTheDialogOpened) {
    g_record.MMode = 15;
    EXPECT_EQ(Run(0, 0, "Pick",
                  [](HWND d) {
                      TapRow(d, IDC_MIN_LIST, 3);
                      g_record.MMode = 5;  // a script's change while the picker is up
                      TapControl(d, IDOK);
                  }),
              45 * 60);
    ExpectCleanEnd();
}


struct PresetCase {
    const char* what;
    int32_t hourMode, minuteMode;
    int32_t hour, minute;
    int32_t initHour, initMinute;  // as the dialog was preset
};

TEST_F(RunPickerTest, PresetsAreLimitedToTheModes) {
    const PresetCase cases[] = {
        {"below 0 and above 59", 0, 0, -5, 75, 0, 59},
        {"hour 30 in a day", 0, 0, 30, 10, 23, 10},
        {"hour 24 in a day", 0, 0, 24, 10, 23, 10},
        {"hour 23 in a day stays", 0, 0, 23, 10, 23, 10},
        {"hour 25, duration 24: one over the mode", 24, 0, 25, 10, 24, 10},
        {"hour 30, duration 24", 24, 0, 30, 10, 24, 10},
        {"hour 30, duration 100", 100, 0, 30, 10, 30, 10},
        {"minute -1", 0, 5, 7, -1, 7, 0},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_record.HMode = c.hourMode;
        g_record.MMode = c.minuteMode;
        g_inLoopRuns = 0;
        int hourSel = -2, minSel = -2;
        EXPECT_EQ(Run(c.hour, c.minute, "Pick",
                      [&](HWND d) {
                          hourSel = ListGetSel(d, IDC_HOUR_LIST);
                          minSel = ListGetSel(d, IDC_MIN_LIST);
                          PressKey(VK_ESCAPE);
                      }),
                  -1);
        EXPECT_EQ(g_globals.InitHour, c.initHour);
        EXPECT_EQ(g_globals.InitMinute, c.initMinute);
        EXPECT_EQ(hourSel, c.initHour) << "hour row selected";
        int minuteStep = c.minuteMode ? c.minuteMode : 10;
        EXPECT_EQ(minSel, c.initMinute / minuteStep) << "minute row selected";
        ExpectCleanEnd();
        DrainQueue();
    }
}


struct ValueCase {
    const char* what;
    int32_t hourMode;
    TimeValue value;
    int32_t initHour, initMinute;
};

TEST_F(RunPickerTest, TimeValuesPresetByHourMode) {
    const ValueCase cases[] = {
        {"21:05 in a day", 0, 75900, 21, 5},
        {"1:30, duration 10", 10, 5400, 1, 30},
        {"30:15, duration 8: the hour of the day", 8, 108900, 6, 15},
        {"30:15, duration 24: limited to 24", 24, 108900, 24, 15},
        {"30:15, duration 48: whole hours", 48, 108900, 30, 15},
        {"36:00, duration 48: a whole hour", 48, 129600, 36, 0},
        {"2^31 seconds, duration 48: negative hours give 0", 48, 0x80000000u, 0, 14},
        {"2^31 + 1 day + 3 h 7 min, duration 100", 100, 0x80000000u + 86400u + 3 * 3600u + 7 * 60u,
         0, (0x80000000u + 86400u + 3 * 3600u + 7 * 60u) / 60 % 60},
        {"a later day in a day's mode", 0, 3 * 86400u + 8 * 3600u + 59 * 60u + 59u, 8, 59},
        {"30:15, duration 23: the hour of the day", 23, 108900, 6, 15},
        // -1, what a cancelled pick hands back, is 4294967295 seconds: 6:28:15
        // of a day, and whole hours far above any duration mode.
        {"-1 in a day: 6:28", 0, 0xFFFFFFFFu, 6, 28},
        {"-1, duration 8: 6:28", 8, 0xFFFFFFFFu, 6, 28},
        {"-1, duration 48: negative hours give 0", 48, 0xFFFFFFFFu, 0, 28},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_record.HMode = c.hourMode;
        g_record.MMode = 0;
        g_inLoopRuns = 0;
        EXPECT_EQ(RunValue(c.value, [](HWND) { PressKey(VK_ESCAPE); }), -1);
        EXPECT_EQ(g_globals.InitHour, c.initHour);
        EXPECT_EQ(g_globals.InitMinute, c.initMinute);
        EXPECT_EQ(g_inLoopRuns, 1);
        EXPECT_TRUE(IsWindowEnabled(owner_));
        DrainQueue();
    }
}


TEST_F(RunPickerTest, TitleBecomesTheCaptionCutAt32Characters) {
    struct Case {
        const char* what;
        std::string title;
        std::string caption;
    };
    const std::string thirtyTwo = "Start of the shift (hh:mm) 12345";
    ASSERT_EQ(thirtyTwo.size(), 32u);
    const Case cases[] = {
        {"short", "Start", "Start"},
        {"empty", "", ""},
        {"exactly 32 characters", thirtyTwo, thirtyTwo},
        {"40 characters", thirtyTwo + "ABCDEFGH", thirtyTwo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string shown = "(not seen)";
        g_inLoopRuns = 0;
        Run(0, 0, c.title.c_str(), [&](HWND d) {
            shown = ItemText(d);
            PressKey(VK_ESCAPE);
        });
        EXPECT_EQ(shown, c.caption);
        ExpectCleanEnd();
        DrainQueue();
    }
}


TEST_F(RunPickerTest, RendersTheOpenPicker) {
    g_record.MMode = 15;
    std::string picture;
    Run(2, 30, "Start", [&](HWND d) {
        picture = AutoRender(d);
        PressKey(VK_ESCAPE);
    });
    EXPECT_NE(picture.find("Start"), std::string::npos) << picture;
    EXPECT_NE(picture.find("12 AM"), std::string::npos) << picture;
    EXPECT_NE(picture.find("Cancel"), std::string::npos) << picture;
    EXPECT_NE(picture.find("45"), std::string::npos) << picture;
    EXPECT_NE(picture.find("> 2"), std::string::npos) << "hour 2 selected\n" << picture;
    EXPECT_NE(picture.find(">30"), std::string::npos) << "minute 30 selected\n" << picture;
    ExpectCleanEnd();
}


TEST_F(RunPickerTest, WithoutRecordOrGlobalsNothingOpens) {
    for (const MissingHostData& c : MISSING_HOST_DATA) {
        SCOPED_TRACE(c.what);
        OfferHostData(c.record, c.globals);
        g_globals.InitHour = 77;
        g_inLoopRuns = 0;
        EXPECT_EQ(RunPicker(9, 30, "Pick"), -1);
        EXPECT_EQ(PickFromTimeValue(75900, "Pick"), -1);
        EXPECT_EQ(g_globals.InitHour, 77) << "no preset stored";
        EXPECT_EQ(GetActiveWindow(), owner_) << "no dialog opened";
        EXPECT_TRUE(IsWindowEnabled(owner_));
        OfferHostData(true, true);
    }
}


// The dialog manager gives the focus to the first tab stop, OK, as the
// dialog is made: the procedure's WM_INITDIALOG lets it, before the dialog
// is shown (showing it would put the focus there too, and hide the fault).
TEST_F(RunPickerTest, TheNewDialogHasItsFocusOnTheFirstTabStop) {
    SetFocus(owner_);
    HWND owner = nullptr;
    HWND dialog = CreatePickerDialog(PICKER_MODULE_NAME, &owner, IDD_PICKER, "Pick", PickerDialogProc);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowVisible(dialog)) << "made hidden";
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
    DestroyWindow(dialog);
}


TEST_F(RunPickerTest, WithoutTheModuleFileNoDialogAndTheOwnerStaysEnabled) {
    HWND owner = nullptr;
    EXPECT_EQ(CreatePickerDialog("ztk_other.sfx", &owner, IDD_PICKER, "Pick", PickerDialogProc),
              nullptr);
    EXPECT_EQ(owner, owner_) << "the owner is reported also without a dialog";
    EXPECT_EQ(CreatePickerDialog(PICKER_MODULE_NAME, &owner, 102, "Pick", PickerDialogProc), nullptr)
        << "no template 102";

    ASSERT_TRUE(CloseModuleFile(module_));
    module_ = nullptr;
    bool unloaded = GetModuleHandleW(u"ztk_hourdial.sfx") == nullptr;
    if (unloaded) {
        PostMessageW(owner_, WM_APP, 0, 0);
        EXPECT_EQ(RunPicker(9, 30, "Pick"), -1);
        EXPECT_TRUE(IsWindowEnabled(owner_)) << "the owner is never disabled";
        EXPECT_EQ(g_inLoopRuns, 0) << "no modal loop ran";
        EXPECT_EQ(GetActiveWindow(), owner_);
    }
    module_ = OpenModuleFile();
    ASSERT_NE(module_, nullptr);
    if (!unloaded) GTEST_SKIP() << "the module file stays loaded after it was closed";
    // The run that made no dialog left no picker open: the next one opens.
    DrainQueue();  // the message posted for the loop that never ran
    g_inLoopRuns = 0;
    EXPECT_EQ(Run(9, 30, "Pick", [](HWND) { PressKey(VK_ESCAPE); }), -1);
    ExpectCleanEnd();
}

}  // namespace
}  // namespace picker_test
