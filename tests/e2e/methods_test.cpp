// methods_test.cpp: the script methods of a picker control on a running
// form, called through the host with typed arguments: what each fetches, in
// which order, what it hands back, what it changes in the control's record,
// and the picker it shows.
#include <limits.h>

#include <gmock/gmock.h>

#include "e2e_fixture.h"

namespace e2e {
namespace {

using ::testing::ElementsAre;
using sfxhost::Arg;
using sfxhost::MethodResult;
using sfxhost::PickerRecordView;
using sfxhost::ServiceCall;

const char UNKNOWN_TEXT[] = "Internal error: Unknown method called - ";

class Methods : public Scene {
protected:
    // A script runs on behalf of the form the user works in, which is the
    // active window when the call begins (the picker's owner).
    MethodResult Call(int32_t number, const std::vector<Arg>& args = {}) {
        SetActiveWindow(host().FormWindow(form));
        host().ClearCalls();
        return host().CallMethod(picker, number, args);
    }

    // Every call, record look-ups included.
    std::vector<std::string> AllCalls() { return host().Briefs(); }
};


std::string Describe(const MethodResult& r) {
    switch (r.Result) {
    case MethodResult::INT: return "int " + std::to_string(r.Number);
    case MethodResult::STRING: return "string \"" + r.Text + "\"";
    default: return "none";
    }
}


TEST_F(Methods, NumbersWithoutAMethodRaiseTheErrorAndFetchNothing) {
    Begin({});
    for (int32_t number : {3, 4, 9, 16, 18, 19, 26, 99, INT_MAX}) {
        SCOPED_TRACE("method " + std::to_string(number));
        MethodResult r = Call(number, {Arg::Int(1), Arg::Int(2), Arg::Str("x")});
        EXPECT_EQ(Describe(r), "none");
        EXPECT_EQ(r.Fetched, 0);
        EXPECT_THAT(AllCalls(), ElementsAre("RaiseError \"" + std::string(UNKNOWN_TEXT) + "\" " +
                                            std::to_string(number)));
        ASSERT_FALSE(host().Errors().empty());
        EXPECT_EQ(host().Errors().back().Text, UNKNOWN_TEXT);
        EXPECT_EQ(host().Errors().back().Number, number);
    }
    EXPECT_EQ(host().Errors().size(), 9u);
}


TEST_F(Methods, NegativeNumbersOnlyAskForTheContext) {
    Begin({});
    for (int32_t number : {-1, -2, -100, INT_MIN}) {
        SCOPED_TRACE("method " + std::to_string(number));
        MethodResult r = Call(number, {Arg::Int(5), Arg::Str("x")});
        EXPECT_EQ(Describe(r), "none");
        EXPECT_EQ(r.Fetched, 0);
        EXPECT_THAT(AllCalls(), ElementsAre("QueryContext"));
    }
    EXPECT_TRUE(host().Errors().empty());
}


// A byte field of the record, by the method that sets it.
uint8_t* FlagField(PickerRecordView* r, int32_t method) {
    switch (method) {
    case 10: return &r->AllowEdits;
    case 11: return &r->EmptyOnly;
    case 12: return &r->Enabled;
    case 13: return &r->UseCurrTime;
    }
    return nullptr;
}


TEST_F(Methods, FlagSettersStoreOneForAnyNonzeroValue) {
    struct Case {
        int32_t method, value;
        uint8_t before, after;
    };
    const Case cases[] = {
        {10, 2, 0, 1},  {10, -1, 0, 1}, {10, 0, 1, 0},       {10, 1, 0, 1},
        {11, 2, 0, 1},  {11, -1, 0, 1}, {11, 0, 1, 0},       {11, INT_MIN, 0, 1},
        {12, 2, 0, 1},  {12, -1, 0, 1}, {12, 0, 1, 0},       {12, 256, 0, 1},
        {13, 2, 0, 1},  {13, -1, 0, 1}, {13, 0, 1, 0},       {13, 0x100, 0, 1},
    };
    Begin({});
    for (const Case& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method) + " with " + std::to_string(c.value));
        PickerRecordView* record = Record();
        ASSERT_NE(record, nullptr);
        *FlagField(record, c.method) = c.before;
        PickerRecordView before = *record;
        MethodResult r = Call(c.method, {Arg::Int(c.value)});
        EXPECT_EQ(Describe(r), "none");
        EXPECT_EQ(r.Fetched, 1);
        EXPECT_EQ(*FlagField(Record(), c.method), c.after);
        // Nothing else in the record moved.
        PickerRecordView after = *Record();
        *FlagField(&after, c.method) = c.before;
        EXPECT_EQ(memcmp(&after, &before, sizeof after), 0);
    }
}


TEST_F(Methods, StartPositionsSaturateAsUnsignedNumbers) {
    struct Case {
        int32_t position;
        uint8_t stored;
    };
    const Case cases[] = {{1, 0}, {5, 4}, {10, 9}, {11, 9}, {0, 9}, {-5, 9}, {INT_MIN, 9}, {INT_MAX, 9}};
    Begin({});
    for (const Case& c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.position));
        Record()->StartPos = 7;
        MethodResult r = Call(14, {Arg::Int(c.position)});
        EXPECT_EQ(Describe(r), "none");
        EXPECT_EQ(Record()->StartPos, c.stored);
    }
}


TEST_F(Methods, TheFormTitleTakesAtMost31Characters) {
    const std::string thirtyOne = "Start of the shift, hour:minute";
    ASSERT_EQ(thirtyOne.size(), 31u);
    struct Case {
        const char* what;
        std::string given, stored;
    };
    const Case cases[] = {
        {"31 characters, whole", thirtyOne, thirtyOne},
        {"a shorter one after it", "End", "End"},
        {"40 characters, cut by the host", thirtyOne + "123456789", thirtyOne},
        {"empty", "", ""},
    };
    Begin({{"FORMTITLE", "Designer's title"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MethodResult r = Call(15, {Arg::Str(c.given)});
        EXPECT_EQ(Describe(r), "none");
        std::vector<ServiceCall> fetches = CallsOf(sfxhost::SLOT_NEXT_STRING_ARG);
        std::vector<ServiceCall> frees = CallsOf(sfxhost::SLOT_MEM_FREE);
        ASSERT_EQ(fetches.size(), 1u);
        EXPECT_EQ(fetches[0].Brief(), "NextStringArg 31");
        ASSERT_EQ(frees.size(), 1u) << "the argument is given back";
        EXPECT_EQ(frees[0].Args[0], fetches[0].Result);
        EXPECT_EQ(std::string(Record()->FormTitle), c.stored);
    }
}


TEST_F(Methods, ModeSettersReportWhetherTheyStored) {
    struct Case {
        int32_t method, value;
        int32_t result;
        int32_t stored;  // the mode afterwards, from a start of 7 (hours) or 10 (minutes)
    };
    const Case cases[] = {
        {20, 100, 1, 100}, {20, 0, 1, 0},  {20, 24, 1, 24}, {20, 101, 0, 7}, {20, -1, 0, 7},
        {20, INT_MIN, 0, 7}, {21, 15, 1, 15}, {21, 0, 1, 0}, {21, 5, 1, 5},   {21, 6, 1, 6},
        {21, 7, 0, 10},    {21, 1, 0, 10}, {21, 30, 0, 10}, {21, -5, 0, 10},
    };
    Begin({});
    for (const Case& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method) + " with " + std::to_string(c.value));
        Record()->HMode = 7;
        Record()->MMode = 10;
        MethodResult r = Call(c.method, {Arg::Int(c.value)});
        EXPECT_EQ(Describe(r), "int " + std::to_string(c.result));
        EXPECT_EQ(c.method == 20 ? Record()->HMode : Record()->MMode, c.stored);
        EXPECT_EQ(c.method == 20 ? Record()->MMode : Record()->HMode, c.method == 20 ? 10 : 7);
    }
}


// Method 17 takes the three values of HOURLABELS and refuses every other,
// as the mode setters do; the record keeps the value XOR 12, so that its
// zero fill means 12. Only the setting's byte moves.
TEST_F(Methods, HourLabelsStoreTheirThreeValuesAndRefuseTheRest) {
    struct Case {
        int32_t value;
        int32_t result;
        uint8_t stored;  // afterwards, from a start of 24 ^ 12
    };
    const Case cases[] = {
        {12, 1, 0},          {24, 1, 24 ^ 12},    {0, 1, 0 ^ 12},      {1, 0, 24 ^ 12},
        {-12, 0, 24 ^ 12},   {23, 0, 24 ^ 12},    {25, 0, 24 ^ 12},    {268, 0, 24 ^ 12},
        {256, 0, 24 ^ 12},   {INT_MIN, 0, 24 ^ 12}, {INT_MAX, 0, 24 ^ 12}, {36, 0, 24 ^ 12},
    };
    Begin({});
    for (const Case& c : cases) {
        SCOPED_TRACE("method 17 with " + std::to_string(c.value));
        Record()->HourLabels = 24 ^ 12;
        PickerRecordView before = *Record();
        MethodResult r = Call(17, {Arg::Int(c.value)});
        EXPECT_EQ(Describe(r), "int " + std::to_string(c.result));
        EXPECT_EQ(r.Fetched, 1);
        EXPECT_EQ(Record()->HourLabels, c.stored);
        PickerRecordView after = *Record();
        after.HourLabels = before.HourLabels;
        EXPECT_EQ(memcmp(&after, &before, sizeof after), 0) << "nothing else in the record moved";
        // The dispatcher's look-up, the argument, the setter's look-up when
        // the value is one of the three, the result.
        std::vector<std::string> calls = {"GetInstanceData", "NextIntArg"};
        if (c.result) calls.push_back("GetInstanceData");
        calls.push_back("ReturnInt " + std::to_string(c.result));
        EXPECT_THAT(AllCalls(), ::testing::ElementsAreArray(calls));
    }
}


TEST_F(Methods, SumsAndDifferencesWrapAt32Bits) {
    struct Case {
        int32_t method, a, b, result;
    };
    const Case cases[] = {
        {22, 3600, 1800, 5400},       {23, 3600, 5400, -1800},     {23, 5400, 3600, 1800},
        {22, INT_MAX, 1, INT_MIN},    {23, INT_MIN, 1, INT_MAX},   {22, INT_MIN, -1, INT_MAX},
        {23, 0, INT_MIN, INT_MIN},    {22, -3600, -1800, -5400},
    };
    Begin({});
    for (const Case& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method) + " with " + std::to_string(c.a) + ", " +
                     std::to_string(c.b));
        MethodResult r = Call(c.method, {Arg::Int(c.a), Arg::Int(c.b)});
        EXPECT_EQ(Describe(r), "int " + std::to_string(c.result));
        EXPECT_EQ(r.Fetched, 2);
    }
}


TEST_F(Methods, DurationTextIsHandedToTheHost) {
    struct Case {
        int32_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {5400, "1:30"},       {360000, "100:00"},   {0, "0:00"},        {59, "0:00"},
        {7740, "2:09"},       {3596399, "998:59"},  {3596400, "0:00"},  {INT_MAX, "120:14"},
        // Negative counts: a minus sign and the magnitude, held to the block.
        {-5400, "-1:30"},     {-59, "0:00"},        {-60, "-0:01"},     {-360000, "-99:59"},
        {INT_MIN, "-99:59"},
    };
    Begin({});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " seconds");
        MethodResult r = Call(24, {Arg::Int(c.seconds)});
        EXPECT_EQ(Describe(r), std::string("string \"") + c.text + "\"");
        EXPECT_THAT(Calls(), ElementsAre("NextIntArg", "MemAlloc 7",
                                         std::string("ReturnString \"") + c.text + "\""));
    }
}


TEST_F(Methods, ReleasingTheFocusLeavesNoWindowWithIt) {
    Begin({});
    host().SetFocusControl(other);
    host().RunMessages();
    ASSERT_EQ(GetFocus(), host().ControlWindow(other));
    MethodResult r = Call(25);
    EXPECT_EQ(Describe(r), "int 1");
    EXPECT_EQ(r.Fetched, 0);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(host().FocusControl(), 0u);
}


// A script's picker leaves the focus where it was as the picker opened,
// whatever the form's window would hand it back to as the dialog goes: the
// field the user left last, here the bound field after its own picker.
TEST_F(Methods, APickLeavesTheFocusWhereItWas) {
    struct Case {
        const char* what;
        int method;
        bool ok;
    };
    const Case cases[] = {
        {"method 1, OK", 1, true},
        {"method 1, Cancel", 1, false},
        {"method 2, OK", 2, true},
        {"method 2, Cancel", 2, false},
    };
    enum Where { NONE, OTHER_FIELD, BUTTON };
    const char* names[] = {"no control", "the other field", "a push button"};
    for (const Case& c : cases) {
        for (Where where : {NONE, OTHER_FIELD, BUTTON}) {
            SCOPED_TRACE(std::string(c.what) + ", the focus on " + names[where]);
            Begin({{"EDITCTRL", BOUND_FIELD}, {"TIMEFORMAT", "2"}}, "9:05 PM", false);
            if (HasFatalFailure()) return;
            uint32_t button = host().AddButton(form, 30, "Pick", sfxhost::Rect{120, 20, 200, 40});
            RunForm();
            if (HasFatalFailure()) return;
            // The bound field's own picker first, so that the form's window
            // has the bound field as the control it saw focused last.
            WhenPickerOpens(PressCancel());
            TapField(edit);
            ASSERT_TRUE(seen.Opened);
            ASSERT_EQ(GetFocus(), nullptr) << "edits not allowed: the focus released";
            HWND before = where == OTHER_FIELD ? host().ControlWindow(other)
                          : where == BUTTON    ? host().ControlWindow(button)
                                               : nullptr;
            if (before) {
                SetFocus(before);
                host().RunMessages();
            }
            ASSERT_EQ(GetFocus(), before);
            WhenPickerOpens(c.ok ? PressOk() : PressCancel());
            std::vector<Arg> args = c.method == 1
                                        ? std::vector<Arg>{Arg::Int(9), Arg::Int(30), Arg::Str("Script")}
                                        : std::vector<Arg>{Arg::Int(34200), Arg::Str("Script")};
            MethodResult r = Call(c.method, args);
            ASSERT_TRUE(seen.Opened);
            EXPECT_EQ(r.Number, c.ok ? 34200 : -1);
            EXPECT_EQ(GetFocus(), before) << "the focus where it was";
            host().RunMessages();
            EXPECT_EQ(GetFocus(), before) << "and there once the form's messages are handled";
            EXPECT_EQ(host().ControlText(edit), "9:05 PM") << "nothing written into the bound field";
        }
    }
}


TEST_F(Methods, TheAboutTextIsOneMessage) {
    Begin({});
    MethodResult r = Call(0, {Arg::Int(1)});
    EXPECT_EQ(Describe(r), "none");
    EXPECT_EQ(r.Fetched, 0);
    ASSERT_EQ(host().Messages().size(), 1u);
    const std::string& text = host().Messages()[0];
    EXPECT_EQ(text,
              "ZTK_HourDial V3.00\n"
              "Hour and minute picker for forms\n"
              "Opens on a bound edit field or from a script\n"
              "Writes times of day and durations as text\n")
        << "the banner and every credit line";
    EXPECT_LE(text.size(), 255u);
    EXPECT_THAT(Calls(), ElementsAre("ShowMessage \"" + text + "\""));
}


TEST_F(Methods, WithoutAnInstanceTheInstanceMethodsDoNothing) {
    Begin({});
    // Added after the form opened: a control the host never created.
    uint32_t bare = host().AddExtension(form, 4, {});
    ASSERT_EQ(host().InstanceData(bare), nullptr);
    struct Case {
        int32_t method;
        std::vector<Arg> args;
    };
    const Case cases[] = {
        {1, {Arg::Int(9), Arg::Int(30), Arg::Str("Title")}},
        {2, {Arg::Int(5400), Arg::Str("Title")}},
        {10, {Arg::Int(1)}}, {11, {Arg::Int(1)}}, {12, {Arg::Int(0)}}, {13, {Arg::Int(1)}},
        {14, {Arg::Int(3)}}, {15, {Arg::Str("Title")}}, {17, {Arg::Int(24)}}, {20, {Arg::Int(24)}},
        {21, {Arg::Int(15)}},
    };
    WhenPickerOpens();  // ends a picker that should not open
    for (const Case& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method));
        host().ClearCalls();
        MethodResult r = host().CallMethod(bare, c.method, c.args);
        EXPECT_EQ(Describe(r), "none");
        EXPECT_EQ(r.Fetched, 0);
        EXPECT_THAT(Calls(), ElementsAre()) << "nothing but the record look-up";
    }
    EXPECT_FALSE(seen.Opened);

    // The methods that need no record still serve.
    EXPECT_EQ(Describe(host().CallMethod(bare, 22, {Arg::Int(1), Arg::Int(2)})), "int 3");
    EXPECT_EQ(Describe(host().CallMethod(bare, 24, {Arg::Int(90)})), "string \"0:01\"");
    EXPECT_EQ(Describe(host().CallMethod(bare, 25, {})), "int 1");
    host().CallMethod(bare, 0, {});
    EXPECT_EQ(host().Messages().size(), 1u);
}


// ---- The picker from a script ---------------------------------------------------

TEST_F(Methods, PickTimeShowsTheTitleAndThePreset) {
    struct Case {
        const char* what;
        int32_t hour, minute;
        std::string title;
        UserAction act;
        int32_t result;
        std::string caption;
        int hourSel, tens, units;  // the preset as shown
    };
    const std::string thirtyTwo = "Start of the shift (hh:mm) 12345";
    ASSERT_EQ(thirtyTwo.size(), 32u);
    const Case cases[] = {
        {"9:30, Cancel", 9, 30, "Shift start", PressCancel(), -1, "Shift start", 9, 3, 0},
        {"9:30, OK", 9, 30, "Shift start", PressOk(), 9 * 3600 + 30 * 60, "Shift start", 9, 3, 0},
        {"9:30, 14:45 picked", 9, 30, "Shift start", Pick(14, 4, 5), 14 * 3600 + 45 * 60,
         "Shift start", 9, 3, 0},
        {"12 AM and minutes 0 is a time too", 0, 0, "Midnight", PressOk(), 0, "Midnight", 0, 0, 0},
        {"out of range: limited to 23:59", 30, 75, "Late", PressOk(), 23 * 3600 + 59 * 60, "Late",
         23, 5, 9},
        {"below range: limited to 0:00", -5, -1, "Early", PressCancel(), -1, "Early", 0, 0, 0},
        {"a title of 32 characters, whole", 1, 2, thirtyTwo, PressCancel(), -1, thirtyTwo, 1, 0, 2},
        {"a longer title, cut to 32", 1, 2, thirtyTwo + " and more", PressCancel(), -1, thirtyTwo, 1,
         0, 2},
        {"an empty title", 1, 2, "", PressCancel(), -1, "", 1, 0, 2},
    };
    Begin({{"FORMTITLE", "Designer's title"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WhenPickerOpens(c.act);
        MethodResult r = Call(1, {Arg::Int(c.hour), Arg::Int(c.minute), Arg::Str(c.title)});
        EXPECT_EQ(Describe(r), "int " + std::to_string(c.result));
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.Caption, c.caption);
        EXPECT_EQ(seen.HourSel, c.hourSel);
        EXPECT_EQ(seen.MinSel, c.tens);
        EXPECT_EQ(seen.UnitSel, c.units);
        EXPECT_FALSE(seen.OwnerEnabled) << "the form is disabled while the picker is up";
        EXPECT_TRUE(IsWindowEnabled(host().FormWindow(form))) << "and enabled after";

        // Arguments in order, the result, then the title given back.
        std::vector<ServiceCall> fetches = CallsOf(sfxhost::SLOT_NEXT_STRING_ARG);
        ASSERT_EQ(fetches.size(), 1u);
        EXPECT_EQ(fetches[0].Text, c.title);
        EXPECT_THAT(Calls(), ElementsAre("NextIntArg", "NextIntArg", "NextStringArg 0",
                                         "ReturnInt " + std::to_string(c.result), "MemFree"));
        std::vector<ServiceCall> frees = CallsOf(sfxhost::SLOT_MEM_FREE);
        ASSERT_EQ(frees.size(), 1u);
        EXPECT_EQ(frees[0].Args[0], fetches[0].Result);
    }
    EXPECT_EQ(std::string(Record()->FormTitle), "Designer's title") << "a script's title is not kept";
}


TEST_F(Methods, PickTimeInTheModesOfTheRecord) {
    Begin({{"HMODE", "10"}, {"MMODE", "15"}});
    WhenPickerOpens([](HWND d) {
        Act(d, ChooseRow(sfxhost::DIALOG_HOUR_LIST, 2));
        Act(d, ChooseRow(sfxhost::DIALOG_MINUTE_LIST, 3));
        Act(d, PressButton(IDOK));
    });
    MethodResult r = Call(1, {Arg::Int(30), Arg::Int(20), Arg::Str("Duration")});
    EXPECT_EQ(Describe(r), "int 9900");
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.HourItems, 11) << "hours 0 to 10";
    EXPECT_EQ(seen.HourSel, 10) << "30 limited to the hour mode";
    EXPECT_EQ(seen.MinItems, 4);
    EXPECT_EQ(seen.MinSel, 1) << "20 minutes in steps of 15";
    EXPECT_FALSE(seen.UnitsVisible);
}


TEST_F(Methods, PickFromValuePresetsByHourMode) {
    struct Case {
        const char* what;
        int32_t hourMode;
        int32_t value;
        int hourSel, tens, units;
    };
    const Case cases[] = {
        {"30:15, duration 8: the hour of the day", 8, 108900, 6, 1, 5},
        {"30:15, duration 24: limited to 24", 24, 108900, 24, 1, 5},
        {"30:15, duration 48: whole hours", 48, 108900, 30, 1, 5},
        {"30:15 in a day's mode: the hour of the day", 0, 108900, 6, 1, 5},
        {"21:05 in a day's mode", 0, 75900, 21, 0, 5},
        {"a negative value, duration 48: hour 0", 48, -3600, 0, 2, 8},
    };
    Begin({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Describe(Call(20, {Arg::Int(c.hourMode)})), "int 1");
        WhenPickerOpens(PressCancel());
        MethodResult r = Call(2, {Arg::Int(c.value), Arg::Str("From a value")});
        EXPECT_EQ(Describe(r), "int -1");
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.Caption, "From a value");
        EXPECT_EQ(seen.HourSel, c.hourSel);
        EXPECT_EQ(seen.MinSel, c.tens);
        EXPECT_EQ(seen.UnitSel, c.units);
        EXPECT_FALSE(seen.OwnerEnabled);
        EXPECT_TRUE(IsWindowEnabled(host().FormWindow(form)));
        EXPECT_THAT(Calls(), ElementsAre("NextIntArg", "NextStringArg 0", "ReturnInt -1", "MemFree"));
    }

    // OK on the preset of a duration gives the duration back.
    ASSERT_EQ(Describe(Call(20, {Arg::Int(10)})), "int 1");
    WhenPickerOpens(PressOk());
    EXPECT_EQ(Describe(Call(2, {Arg::Int(5400), Arg::Str("Again")})), "int 5400");
    EXPECT_EQ(seen.HourSel, 1);
}


TEST_F(Methods, SettingsChangedByScriptReachThePicker) {
    Begin({});
    EXPECT_EQ(Describe(Call(20, {Arg::Int(100)})), "int 1");
    EXPECT_EQ(Describe(Call(21, {Arg::Int(6)})), "int 1");
    EXPECT_EQ(Describe(Call(14, {Arg::Int(1)})), "none");
    WhenPickerOpens([](HWND d) {
        Act(d, ChooseRow(sfxhost::DIALOG_MINUTE_LIST, 5));
        Act(d, PressButton(IDOK));
    });
    MethodResult r = Call(1, {Arg::Int(60), Arg::Int(0), Arg::Str("Tenths")});
    EXPECT_EQ(Describe(r), "int " + std::to_string(60 * 3600 + 30 * 60));
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.HourItems, 101);
    EXPECT_EQ(seen.HourSel, 60);
    EXPECT_EQ(seen.MinItems, 10);
    EXPECT_EQ(seen.MinLabel, "");
}


// A host that has no string to give (NextStringArg yields null, as with no
// memory left): methods 1, 2 and 15 fetch what comes before it and stop
// there; no picker opens, nothing is handed back, nothing is freed.
TEST_F(Methods, WithoutTheStringArgumentNothingHappens) {
    struct Case {
        int32_t method;
        std::vector<Arg> args;
        std::vector<std::string> calls;  // besides the record look-ups
    };
    const Case cases[] = {
        {1, {Arg::Int(9), Arg::Int(30), Arg::Str("Title")}, {"NextIntArg", "NextIntArg"}},
        {2, {Arg::Int(5400), Arg::Str("Title")}, {"NextIntArg"}},
        {15, {Arg::Str("Title")}, {}},
    };
    Begin({{"FORMTITLE", "Designer's title"}});
    // The host's own table, but with a NextStringArg that has nothing to give.
    static int nullStrings = 0;
    sfxhost::ServiceTable table = *host().Services();
    table.Slot[sfxhost::SLOT_NEXT_STRING_ARG] =
        (sfxhost::ServiceSlot)(char* (*)(int32_t))[](int32_t) -> char* {
            ++nullStrings;
            return nullptr;
        };
    uintptr_t own = host().Linkage()->Entry[sfxhost::ENTRY_SERVICES];
    WhenPickerOpens();  // ends a picker that should not open
    for (const Case& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method));
        nullStrings = 0;
        host().Linkage()->Entry[sfxhost::ENTRY_SERVICES] = (uintptr_t)&table;
        MethodResult r = Call(c.method, c.args);
        host().Linkage()->Entry[sfxhost::ENTRY_SERVICES] = own;
        EXPECT_EQ(nullStrings, 1) << "the string fetched once";
        EXPECT_EQ(Describe(r), "none");
        EXPECT_EQ(Calls(), c.calls);
    }
    EXPECT_FALSE(seen.Opened);
    EXPECT_EQ(std::string(Record()->FormTitle), "Designer's title");
}


// A quit that the application posts while a script's picker is up: the
// script gets -1, the title is given back, and the quit reaches the host's
// loop with its code.
TEST_F(Methods, AQuitWhileThePickerIsUpGivesMinusOne) {
    Begin({});
    for (int32_t method : {1, 2}) {
        SCOPED_TRACE("method " + std::to_string(method));
        WhenPickerOpens([](HWND) { PostQuitMessage(1); });
        std::vector<Arg> args = method == 1 ? std::vector<Arg>{Arg::Int(9), Arg::Int(30), Arg::Str("T")}
                                            : std::vector<Arg>{Arg::Int(5400), Arg::Str("T")};
        MethodResult r = Call(method, args);
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(Describe(r), "int -1") << "the quit is not OK";
        EXPECT_TRUE(IsWindowEnabled(host().FormWindow(form)));
        EXPECT_EQ(AutoFindWindow("#32770", nullptr), nullptr) << "the picker is gone";
        std::vector<ServiceCall> frees = CallsOf(sfxhost::SLOT_MEM_FREE);
        EXPECT_EQ(frees.size(), 1u) << "the title given back";
        size_t before = host().Quits().size();
        host().RunMessages();
        ASSERT_EQ(host().Quits().size(), before + 1) << "the quit was posted again";
        EXPECT_EQ(host().Quits().back(), 1);
    }
}


// One picker at a time: methods 1 and 2 called while a picker is up give
// -1 at once, and no second dialog opens over the first.
TEST_F(Methods, NoSecondPickerWhileOneIsUp) {
    Begin({});
    std::vector<std::string> results;
    HWND first = nullptr, activeAfter = nullptr;
    WhenPickerOpens([&](HWND d) {
        first = d;
        results.push_back(Describe(host().CallMethod(picker, 1, {Arg::Int(1), Arg::Int(2), Arg::Str("B")})));
        results.push_back(Describe(host().CallMethod(picker, 2, {Arg::Int(5400), Arg::Str("C")})));
        activeAfter = GetActiveWindow();
        Act(d, PressButton(IDOK));
    });
    MethodResult r = Call(1, {Arg::Int(9), Arg::Int(30), Arg::Str("A")});
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.Caption, "A");
    EXPECT_EQ(Describe(r), "int " + std::to_string(9 * 3600 + 30 * 60)) << "the first picker serves on";
    EXPECT_THAT(results, ElementsAre("int -1", "int -1"));
    EXPECT_EQ(activeAfter, first) << "no second dialog";
    // Each call fetched its arguments, handed back -1 and gave its title back.
    EXPECT_EQ(CallsOf(sfxhost::SLOT_MEM_FREE).size(), 3u);
}

}  // namespace
}  // namespace e2e
