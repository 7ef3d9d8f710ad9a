// trigger_test.cpp: a bound field tapped on a running form, path by path:
// when the picker opens and with which preset (the field's text read as a
// time, or the clock), what is written back in which format, what the host
// is told, where the focus goes and what LastFocus keeps.
#include <gmock/gmock.h>

#include "e2e_fixture.h"

namespace e2e {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using sfxhost::Hex;

const uint32_t EARLIER = 0x00ABCDEF;  // a LastFocus left by an earlier run

// The clock for the presets taken from the current time: 14:42:17.
SYSTEMTIME Afternoon() {
    SYSTEMTIME t;
    memset(&t, 0, sizeof t);
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDayOfWeek = 2;
    t.wDay = 5;
    t.wHour = 14;
    t.wMinute = 42;
    t.wSecond = 17;
    return t;
}

class Trigger : public Scene {
protected:
    std::string HitBrief() const {
        std::vector<sfxhost::ServiceCall> hits = CallsOf(sfxhost::SLOT_HIT_TEST_CONTROL);
        return hits.empty() ? std::string("no hit test") : hits[0].Brief();
    }
};


// Where the focus is after the tap: released (no window has it), or in the
// field: with edits allowed the form, active again when the picker closes,
// gives the focus back to the field, and the trigger leaves it there.
enum FocusAfter { RELEASED, IN_FIELD };
enum LastAfter { FIELD, KEPT, ZERO };

// One path through the trigger: the control's properties and the field's
// text before the tap, what the user does if the picker opens, and what is
// expected of it. Written as a name and the steps that set what differs from
// the most common path (text "9:05 PM", LastFocus EARLIER, the field's text
// read, left unchanged, the focus released, LastFocus naming the field).
struct PathCase {
    const char* what;
    Properties properties;
    std::string text = "9:05 PM";  // the field's text before the tap
    bool cameBack = false;         // LastFocus already names the field (else EARLIER)
    UserAction act;                // in the picker; none: the picker must not open
    int hour = -1, tens = -1, units = -1;  // the preset shown (-1: not checked)
    bool readsText = true;         // the field's text is read
    std::string written;           // the field's text afterwards; "" for unchanged
    FocusAfter focus = RELEASED;
    LastAfter last = FIELD;

    PathCase& Text(std::string before) {
        text = std::move(before);
        return *this;
    }
    PathCase& CameBack() {
        cameBack = true;
        return *this;
    }
    // The picker opens with this preset and the user does act.
    PathCase& Opens(UserAction action, int presetHour, int presetTens, int presetUnits) {
        act = std::move(action);
        hour = presetHour;
        tens = presetTens;
        units = presetUnits;
        return *this;
    }
    PathCase& StaysShut() {
        act = UserAction();
        hour = tens = units = -1;
        return *this;
    }
    PathCase& ReadsNoText() {
        readsText = false;
        return *this;
    }
    PathCase& Writes(std::string after) {
        written = std::move(after);
        return *this;
    }
    PathCase& FocusInField() {
        focus = IN_FIELD;
        return *this;
    }
    PathCase& Last(LastAfter after) {
        last = after;
        return *this;
    }
};

PathCase Path(const char* what, Properties properties) {
    PathCase c;
    c.what = what;
    c.properties = std::move(properties);
    return c;
}


TEST_F(Trigger, PathsThroughTheTrigger) {
    const Properties bound = {{"EDITCTRL", BOUND}, {"TIMEFORMAT", "2"}};
    auto with = [&](Properties more) {
        Properties p = bound;
        for (auto& kv : more) p[kv.first] = kv.second;
        return p;
    };
    const UserAction enter = [](HWND) { AutoKey(VK_RETURN); };
    const UserAction escape = [](HWND) { AutoKey(VK_ESCAPE); };
    const PathCase cases[] = {
        Path("edits not allowed, OK", bound).Opens(PressOk(), 21, 0, 5).Writes("21:05"),
        Path("edits not allowed, rows picked", bound).Opens(Pick(19, 1, 5), 21, 0, 5).Writes("19:15"),
        Path("Enter is OK", bound).Opens(enter, 21, 0, 5).Writes("21:05"),
        Path("edits allowed, OK", with({{"ALLOWEDITS", "1"}}))
            .Opens(PressOk(), 21, 0, 5)
            .Writes("21:05")
            .FocusInField(),
        Path("edits allowed, back to the field handled last", with({{"ALLOWEDITS", "1"}}))
            .CameBack()
            .StaysShut()
            .ReadsNoText()
            .FocusInField(),
        Path("edits not allowed, back to the field handled last: opens all the same", bound)
            .CameBack()
            .Opens(PressOk(), 21, 0, 5)
            .Writes("21:05"),
        Path("disabled", with({{"ENABLED", "0"}})).StaysShut().ReadsNoText(),
        Path("disabled, edits allowed", with({{"ENABLED", "0"}, {"ALLOWEDITS", "1"}}))
            .StaysShut()
            .ReadsNoText()
            .FocusInField(),
        Path("empty only, text present", with({{"EMPTYONLY", "1"}})).StaysShut(),
        Path("empty only, edits allowed, text present", with({{"EMPTYONLY", "1"}, {"ALLOWEDITS", "1"}}))
            .StaysShut()
            .FocusInField(),
        Path("empty only, empty field: preset 0:00", with({{"EMPTYONLY", "1"}}))
            .Text("")
            .Opens(PressOk(), 0, 0, 0)
            .Writes("0:00"),
        Path("current time over the text", with({{"USECURRTIME", "1"}}))
            .Opens(PressOk(), 14, 4, 2)
            .Writes("14:42"),
        Path("current time in an empty field", with({{"USECURRTIME", "1"}}))
            .Text("")
            .Opens(PressOk(), 14, 4, 2)
            .Writes("14:42"),
        Path("current time ignored in a duration mode", with({{"USECURRTIME", "1"}, {"HMODE", "8"}}))
            .Text("5:20")
            .Opens(PressOk(), 5, 2, 0)
            .Writes("5:20"),
        Path("current time and empty only, text present",
             with({{"USECURRTIME", "1"}, {"EMPTYONLY", "1"}}))
            .StaysShut(),
        Path("cancelled", bound).Opens(PressCancel(), 21, 0, 5).Last(KEPT),
        Path("cancelled with Esc", bound).Opens(escape, 21, 0, 5).Last(KEPT),
        Path("cancelled, edits allowed", with({{"ALLOWEDITS", "1"}}))
            .Opens(PressCancel(), 21, 0, 5)
            .FocusInField()
            .Last(KEPT),
        Path("nothing bound", {{"TIMEFORMAT", "2"}}).StaysShut().ReadsNoText().FocusInField().Last(ZERO),
        Path("bound to a control number the form lacks", {{"EDITCTRL", "%F001.C099"}})
            .StaysShut()
            .ReadsNoText()
            .FocusInField()
            .Last(ZERO),
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(c.properties, c.text);
        if (HasFatalFailure()) return;
        AutoSetFixedClock(Afternoon());
        Record()->LastFocus = c.cameBack ? host().FocusValue(edit) : EARLIER;
        WhenPickerOpens(c.act);
        TapField(edit);

        EXPECT_EQ(seen.Opened, (bool)c.act) << "the picker opened";
        if (seen.Opened && c.hour >= 0) {
            EXPECT_EQ(seen.HourSel, c.hour) << "preset hour";
            EXPECT_EQ(seen.MinSel, c.tens) << "preset minutes, first list";
            EXPECT_EQ(seen.UnitSel, seen.UnitsVisible ? c.units : -1) << "preset minutes, units";
            EXPECT_FALSE(seen.OwnerEnabled);
        }
        EXPECT_TRUE(IsWindowEnabled(host().FormWindow(form)));

        EXPECT_EQ(CallsOf(sfxhost::SLOT_GET_CONTROL_TEXT).size(), c.readsText ? 1u : 0u)
            << "the field's text read";
        std::string expectedText = c.written.empty() ? c.text : c.written;
        EXPECT_EQ(host().ControlText(edit), expectedText);
        if (c.written.empty()) {
            EXPECT_THAT(Calls(), Not(Contains(testing::StartsWith("SetControlText"))));
            EXPECT_THAT(Calls(), Not(Contains("QueryContext")));
            EXPECT_TRUE(host().TextChanges().empty());
        } else {
            EXPECT_THAT(Calls(), Contains(SetTextBrief(edit, c.written)));
            ASSERT_EQ(host().TextChanges().size(), 1u);
            EXPECT_EQ(host().TextChanges()[0].Context, host().LastContext());
        }

        if (c.focus == RELEASED) {
            EXPECT_EQ(GetFocus(), nullptr) << "focus released";
        } else {
            EXPECT_EQ(GetFocus(), host().ControlWindow(edit)) << "focus in the field";
            EXPECT_EQ(host().FocusControl(), edit) << "focus in the field";
        }
        uint32_t last = c.last == FIELD ? host().FocusValue(edit) : c.last == KEPT ? EARLIER : 0;
        EXPECT_EQ(Record()->LastFocus, last);
    }
}


TEST_F(Trigger, TheFieldHandledLastIsNotReadAgain) {
    Begin({{"EDITCTRL", BOUND}, {"ALLOWEDITS", "1"}}, "9:05 PM");
    Record()->LastFocus = host().FocusValue(edit);
    WhenPickerOpens();
    TapField(edit);
    EXPECT_FALSE(seen.Opened);
    EXPECT_THAT(Calls(), ElementsAre(HitBrief(), "GetFocusControl", "ControlKey " + Hex(edit) + " -1"));
}


TEST_F(Trigger, ACancelledPickerTellsTheHostNothing) {
    Begin({{"EDITCTRL", BOUND}}, "9:05 PM");
    WhenPickerOpens(PressCancel());
    TapField(edit);
    ASSERT_TRUE(seen.Opened);
    EXPECT_THAT(Calls(), ElementsAre(HitBrief(), "GetFocusControl", "ControlKey " + Hex(edit) + " -1",
                                     "GetControlText " + Hex(edit), "MemFree"));
    EXPECT_EQ(Record()->LastFocus, 0u) << "as it was before the tap";
    EXPECT_EQ(GetFocus(), nullptr);
}


TEST_F(Trigger, AFieldWithTextUnderEmptyOnlyIsReadAndGivenBack) {
    Begin({{"EDITCTRL", BOUND}, {"EMPTYONLY", "1"}}, "9:05 PM");
    WhenPickerOpens();
    TapField(edit);
    EXPECT_FALSE(seen.Opened);
    EXPECT_THAT(Calls(), ElementsAre(HitBrief(), "GetFocusControl", "ControlKey " + Hex(edit) + " -1",
                                     "GetControlText " + Hex(edit), "MemFree"));
}


// ---- What is written back -------------------------------------------------------

struct FormatCase {
    const char* format;  // the TIMEFORMAT property; null: none given
    const char* locale;
    bool designators;    // the user changed AM and PM to "am" and "pm"
    bool userFormat;     // the user changed the time format to "HH:mm"
    std::string text;    // the field, picked as it is with OK
    std::string written;
};

TEST_F(Trigger, TimesAreWrittenInTheFormatOfTheControl) {
    const FormatCase cases[] = {
        {"0", "en-US", false, false, "9:30 PM", "9:30"},
        {"1", "en-US", false, false, "9:30 PM", "9:30 PM"},
        {"2", "en-US", false, false, "9:30 PM", "21:30"},
        {"3", "en-US", false, false, "9:30 PM", "9.30"},
        {"4", "en-US", false, false, "9:30 PM", "9.30 PM"},
        {"5", "en-US", false, false, "9:30 PM", "21.30"},
        {"6", "en-US", false, false, "9:30 PM", "9 PM"},
        {"7", "en-US", false, false, "9:30 PM", "21"},
        {"8", "en-US", false, false, "9:30 PM", "21,30"},
        {"0", "en-US", false, false, "12:30 AM", "12:30"},
        {"1", "en-US", false, false, "12:30 AM", "12:30 AM"},
        {"2", "en-US", false, false, "12:30 AM", "0:30"},
        {"6", "en-US", false, false, "12:30 AM", "12 AM"},
        {"7", "en-US", false, false, "12:30 AM", "0"},
        {"8", "en-US", false, false, "12:30 AM", "0,30"},
        {nullptr, "en-US", false, false, "9:30 PM", "9:30:00 PM"},
        {nullptr, "en-US", false, false, "12:30 AM", "12:30:00 AM"},
        {"9", "en-US", false, false, "9:30 PM", "9:30:00 PM"},
        {"-1", "en-US", false, false, "9:30 PM", "9:30:00 PM"},
        {"abc", "en-US", false, false, "9:30 PM", "9:30"},
        {nullptr, "de-DE", false, false, "9:30 PM", "21:30:00"},
        {nullptr, "en-GB", false, false, "7:05", "07:05:00"},
        {nullptr, "ja-JP", false, false, "9:30 PM", "21:30:00"},
        {"1", "en-US", true, false, "9:30 PM", "9:30 pm"},
        {"6", "en-US", true, false, "12:30 AM", "12 am"},
        {nullptr, "en-US", true, false, "9:30 PM", "9:30:00 PM"},
        {nullptr, "en-US", false, true, "9:30 PM", "9:30:00 PM"},
        {"2", "en-US", false, true, "9:30 PM", "21:30"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string("format ") + (c.format ? c.format : "(none)") + ", " + c.locale +
                     (c.designators ? ", user designators" : "") +
                     (c.userFormat ? ", user time format" : "") + ", " + c.text);
        Properties p = {{"EDITCTRL", BOUND}};
        if (c.format) p["TIMEFORMAT"] = c.format;
        Begin(p, c.text);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(AutoSetLocale(c.locale));
        if (c.designators) AutoSetUserDesignators(u"am", u"pm");
        if (c.userFormat) AutoSetUserTimeFormat(u"HH:mm");
        WhenPickerOpens(PressOk());
        TapField(edit);
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(host().ControlText(edit), c.written);
        EXPECT_EQ(CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT).size(), 1u);
        EXPECT_THAT(Calls(), Contains(SetTextBrief(edit, c.written)));
        AutoResetTimeAndLocale();
    }
}


struct DurationCase {
    const char* what;
    Properties properties;
    std::string text;
    UserAction act;
    int hour, minuteRow;  // the preset shown
    std::string written;
};

TEST_F(Trigger, DurationsAreWrittenAsHoursAndMinutes) {
    const DurationCase cases[] = {
        {"1:30 in 24 hours", {{"HMODE", "24"}}, "1:30", PressOk(), 1, 3, "1:30"},
        {"99:59 in 100 hours", {{"HMODE", "100"}}, "99:59", PressOk(), 99, 5, "99:59"},
        {"30:15 in 8 hours: the hour of the day", {{"HMODE", "8"}}, "30:15", PressOk(), 6, 1, "6:15"},
        {"25:00 in 24 hours: limited", {{"HMODE", "24"}}, "25:00", PressOk(), 24, 0, "24:00"},
        {"empty in 1 hour", {{"HMODE", "1"}}, "", PressOk(), 0, 0, "0:00"},
        {"quarters", {{"HMODE", "10"}, {"MMODE", "15"}}, "2:45", PressOk(), 2, 3, "2:45"},
        {"tenths picked", {{"HMODE", "10"}, {"MMODE", "6"}}, "",
         [](HWND d) {
             TapRow(d, IDC_HOUR_LIST, 3);
             TapRow(d, IDC_MIN_LIST, 5);
             Tap(d, IDOK);
         },
         0, 0, "3:30"},
        {"the format property does not apply", {{"HMODE", "24"}, {"TIMEFORMAT", "1"}}, "1:30",
         PressOk(), 1, 3, "1:30"},
    };
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(c.what);
        Properties p = c.properties;
        p["EDITCTRL"] = BOUND;
        Begin(p, c.text);
        if (HasFatalFailure()) return;
        WhenPickerOpens(c.act);
        TapField(edit);
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.HourSel, c.hour);
        EXPECT_EQ(seen.MinSel, c.minuteRow);
        EXPECT_EQ(host().ControlText(edit), c.written);
        EXPECT_THAT(Calls(), Contains(SetTextBrief(edit, c.written)));
    }
}


TEST_F(Trigger, ADurationTextIsCopiedAndItsBlockGivenBack) {
    Begin({{"EDITCTRL", BOUND}, {"HMODE", "24"}}, "1:30");
    WhenPickerOpens(PressOk());
    TapField(edit);
    ASSERT_TRUE(seen.Opened);
    EXPECT_THAT(Calls(), ElementsAre(HitBrief(), "GetFocusControl", "ControlKey " + Hex(edit) + " -1",
                                     "GetControlText " + Hex(edit), "MemAlloc 7", "MemFree",
                                     SetTextBrief(edit, "1:30"), "QueryContext", AfterChangeBrief(),
                                     "MemFree"));
    std::vector<sfxhost::ServiceCall> allocs = CallsOf(sfxhost::SLOT_MEM_ALLOC);
    std::vector<sfxhost::ServiceCall> texts = CallsOf(sfxhost::SLOT_GET_CONTROL_TEXT);
    std::vector<sfxhost::ServiceCall> frees = CallsOf(sfxhost::SLOT_MEM_FREE);
    ASSERT_EQ(frees.size(), 2u);
    EXPECT_EQ(frees[0].Args[0], allocs[0].Result) << "the duration block first";
    EXPECT_EQ(frees[1].Args[0], texts[0].Result) << "then the field's text";
}


// ---- Typed texts as presets -------------------------------------------------------

struct TypedCase {
    std::string text;
    int hourMode;
    int hour, minute;  // the preset the picker shows
};

TEST_F(Trigger, TypedTextsBecomeThePickersPreset) {
    const TypedCase cases[] = {
        {"9:05 PM", 0, 21, 5},
        {"9:05:00 PM", 0, 21, 5},
        {"12:30 AM", 0, 0, 30},
        {"12:30 PM", 0, 12, 30},
        {"12:05 PM", 0, 12, 5},
        {"12:30", 0, 12, 30},
        {"12 AM", 0, 0, 0},
        {"12 PM", 0, 12, 0},
        {"12", 0, 12, 0},
        {"0:30 PM", 0, 12, 30},
        {"5 pm", 0, 17, 0},
        {"7.30 am", 0, 7, 30},
        {"9h05", 0, 9, 5},
        {"21,05", 0, 21, 5},
        {"13:45:20", 0, 13, 45},
        {"1:2:3", 0, 1, 2},
        {"10:5", 0, 10, 5},
        {"007:08", 0, 7, 8},
        {"23:59:59", 0, 23, 59},
        {"9:75", 0, 10, 15},
        {"12.30 a", 0, 12, 30},
        {"12:30 p", 0, 0, 30},    // the next day's 0:30
        {"17:30 PM", 0, 5, 30},   // the next day's 5:30
        {"", 0, 0, 0},
        {"2:15 " + std::string(290, 'x') + "p", 0, 2, 15},  // the p lies past the 40 characters read
        // 258 characters count as 2: the hour's digit run stops there.
        {"1234" + std::string(254, 'x'), 0, 12, 0},
        // Durations: the whole hours of the reading, up to the hour mode.
        {"1:30", 24, 1, 30},
        {"30:15", 48, 30, 15},
        {"30:15", 8, 6, 15},
        {"17:30 PM", 48, 29, 30},
        {"36:00", 48, 36, 0},
        {"9:05 PM", 100, 21, 5},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE("\"" + c.text.substr(0, 20) + (c.text.size() > 20 ? "...\"" : "\"") +
                     ", hour mode " + std::to_string(c.hourMode));
        Begin({{"EDITCTRL", BOUND}, {"HMODE", std::to_string(c.hourMode)}}, c.text);
        if (HasFatalFailure()) return;
        WhenPickerOpens(PressCancel());
        TapField(edit);
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.HourSel, c.hour);
        EXPECT_EQ(seen.MinSel, c.minute / 10);
        EXPECT_EQ(seen.UnitSel, c.minute % 10);
        EXPECT_EQ(host().ControlText(edit), c.text) << "cancelled: the field keeps its text";
    }
}


// ---- What the picker's end leaves to write ---------------------------------------

// A text longer than the field's 11 characters (the user's designators are
// long) is not cut and written: the field keeps its text and the host is
// told of no change. One that fits exactly is written whole.
TEST_F(Trigger, ATimeTooLongForTheFieldIsNotWritten) {
    struct Case {
        const char* format;
        const char16_t* pm;  // the user's PM designator
        std::string written; // "" for the field unchanged
    };
    const Case cases[] = {
        {"1", u"PMPMPMPM", ""},            // "9:05 PMPMPMPM" is 13
        {"4", u"PMPMPMPM", ""},            // "9.05 PMPMPMPM" is 13
        {"6", u"PMPMPMPM", "9 PMPMPMPM"},  // 10 fits
        {"1", u"PMPMPM", "9:05 PMPMPM"},   // 11 fits exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("format ") + c.format + ", written \"" + c.written + "\"");
        Begin({{"EDITCTRL", BOUND}, {"TIMEFORMAT", c.format}}, "9:05 PM");
        if (HasFatalFailure()) return;
        AutoSetUserDesignators(u"AM", c.pm);
        WhenPickerOpens(PressOk());
        TapField(edit);
        ASSERT_TRUE(seen.Opened);
        std::string expected = c.written.empty() ? "9:05 PM" : c.written;
        EXPECT_EQ(host().ControlText(edit), expected);
        if (c.written.empty()) {
            EXPECT_THAT(Calls(), ElementsAre(HitBrief(), "GetFocusControl",
                                             "ControlKey " + Hex(edit) + " -1",
                                             "GetControlText " + Hex(edit), "MemFree"));
            EXPECT_TRUE(host().TextChanges().empty());
        } else {
            EXPECT_THAT(Calls(), Contains(SetTextBrief(edit, c.written)));
            EXPECT_EQ(host().TextChanges().size(), 1u);
        }
        EXPECT_EQ(GetFocus(), nullptr) << "edits not allowed: the focus is released";
        EXPECT_EQ(Record()->LastFocus, host().FocusValue(edit));
        AutoResetTimeAndLocale();
    }
}


// The host closes the picker's form, or destroys the picker's instance, from
// inside the picker's loop: when the picker returns there is no record, and
// nothing is written into the field, a duration field here, nor told.
TEST_F(Trigger, NothingIsWrittenWhenTheInstanceIsGoneAfterThePicker) {
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
    };
    const Case cases[] = {
        {"the instance destroyed, then OK",
         [this](HWND d) {
             EXPECT_TRUE(host().DestroyInstance(picker));
             Tap(d, IDOK);
         }},
        {"the instance destroyed, then Cancel",
         [this](HWND d) {
             EXPECT_TRUE(host().DestroyInstance(picker));
             Tap(d, IDCANCEL);
         }},
        // The form's window is closed: the host closes the form, its
        // instances go, and the picker's dialog goes with its owner.
        {"the form closed", [this](HWND) { PostMessageW(host().FormWindow(form), WM_CLOSE, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin({{"EDITCTRL", BOUND}, {"HMODE", "24"}}, "1:30");
        if (HasFatalFailure()) return;
        WhenPickerOpens(c.act);
        TapField(edit);
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(host().InstanceData(picker), nullptr);
        EXPECT_EQ(host().ControlText(edit), "1:30");
        EXPECT_TRUE(CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT).empty());
        EXPECT_TRUE(CallsOf(sfxhost::SLOT_QUERY_CONTEXT).empty());
        EXPECT_TRUE(host().TextChanges().empty());
        EXPECT_EQ(CallsOf(sfxhost::SLOT_MEM_FREE).size(), 2u) << "the record and the field's text";
        EXPECT_EQ(AutoFindWindow("#32770", nullptr), nullptr) << "the picker is gone";
    }
}


// A quit that the application posts while the picker is up ends the picker
// as cancelled, and reaches the host's own loop with its code.
TEST_F(Trigger, AQuitWhileThePickerIsUpCancelsItAndReachesTheHostsLoop) {
    for (int code : {1, 0, 7}) {
        SCOPED_TRACE("WM_QUIT " + std::to_string(code));
        Begin({{"EDITCTRL", BOUND}, {"TIMEFORMAT", "2"}}, "9:05 PM");
        if (HasFatalFailure()) return;
        WhenPickerOpens([code](HWND) { PostQuitMessage(code); });
        TapField(edit);
        ASSERT_TRUE(seen.Opened);
        EXPECT_THAT(host().Quits(), ElementsAre(code)) << "the host's loop ended at the quit";
        EXPECT_EQ(host().ControlText(edit), "9:05 PM");
        EXPECT_THAT(Calls(), ElementsAre(HitBrief(), "GetFocusControl", "ControlKey " + Hex(edit) + " -1",
                                         "GetControlText " + Hex(edit), "MemFree"));
        EXPECT_TRUE(host().TextChanges().empty());
        EXPECT_TRUE(IsWindowEnabled(host().FormWindow(form)));
        EXPECT_EQ(AutoFindWindow("#32770", nullptr), nullptr) << "the picker is gone";
        EXPECT_EQ(GetFocus(), nullptr) << "edits not allowed: the focus is released";
        EXPECT_EQ(Record()->LastFocus, 0u) << "a cancelled picker leaves LastFocus";
        // The host's loop goes on when it is run again.
        EXPECT_GE(host().RunMessages(), 0);
        EXPECT_EQ(host().Quits().size(), 1u);
    }
}


// While a picker is up, the bound field's EN_SETFOCUS reaching the filter
// runs no trigger: nothing but the filter's own record look-up, no second
// picker, LastFocus untouched.
TEST_F(Trigger, NoTriggerRunsWhileAPickerIsUp) {
    Begin({{"EDITCTRL", BOUND}}, "9:05 PM");
    Record()->LastFocus = EARLIER;
    std::vector<std::string> during;
    HWND active = nullptr;
    WhenPickerOpens([&](HWND d) {
        host().ClearCalls();
        MSG m;
        memset(&m, 0, sizeof m);
        m.hwnd = host().FormWindow(form);
        m.message = WM_COMMAND;
        m.wParam = MAKEWPARAM(12, EN_SETFOCUS);
        m.lParam = (LPARAM)host().ControlWindow(edit);
        EXPECT_EQ(host().Filter(picker, m), 0);
        during = host().Briefs();
        active = GetActiveWindow();
        Tap(d, IDCANCEL);
    });
    sfxhost::MethodResult r = host().CallMethod(picker, 1, {sfxhost::Arg::Int(9), sfxhost::Arg::Int(30),
                                                            sfxhost::Arg::Str("Script")});
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(r.Number, -1);
    EXPECT_THAT(during, ElementsAre("GetInstanceData"));
    EXPECT_NE(active, host().FormWindow(form));
    EXPECT_EQ(Record()->LastFocus, EARLIER);
}

}  // namespace
}  // namespace e2e
