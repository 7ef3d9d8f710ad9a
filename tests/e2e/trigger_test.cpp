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


// The paths with the clock as the preset; the other paths through the
// trigger are the bound-field cases the Wine suite runs too.
TEST_F(Trigger, PathsWithTheCurrentTimeAsThePreset) {
    using testscene::Bound;
    using testscene::Ok;
    using testscene::Tap;
    AutoSetFixedClock(Afternoon());
    const std::vector<testscene::BoundFieldCase> cases = {
        Tap("current time over the text", Bound({{"TIMEFORMAT", "2"}, {"USECURRTIME", "1"}}))
            .Opens(Ok())
            .Preset(14, 4, 2)
            .Writes("14:42"),
        Tap("current time in an empty field", Bound({{"TIMEFORMAT", "2"}, {"USECURRTIME", "1"}}))
            .Text("")
            .Opens(Ok())
            .Preset(14, 4, 2)
            .Writes("14:42"),
        Tap("current time ignored in a duration mode",
            Bound({{"TIMEFORMAT", "2"}, {"USECURRTIME", "1"}, {"HMODE", "8"}}))
            .Text("5:20")
            .Opens(Ok())
            .Preset(5, 2, 0)
            .Writes("5:20"),
        Tap("current time and empty only, text present",
            Bound({{"TIMEFORMAT", "2"}, {"USECURRTIME", "1"}, {"EMPTYONLY", "1"}})),
    };
    testscene::RunBoundFieldCases(*this, cases);
}


TEST_F(Trigger, TheFieldHandledLastIsNotReadAgain) {
    Begin({{"EDITCTRL", BOUND_FIELD}, {"ALLOWEDITS", "1"}}, "9:05 PM");
    Record()->LastFocus = host().FocusValue(edit);
    WhenPickerOpens();
    TapField(edit);
    EXPECT_FALSE(seen.Opened);
    EXPECT_THAT(Calls(), ElementsAre(HitBrief(), "GetFocusControl", "ControlKey " + Hex(edit) + " -1"));
}


TEST_F(Trigger, ACancelledPickerTellsTheHostNothing) {
    Begin({{"EDITCTRL", BOUND_FIELD}}, "9:05 PM");
    WhenPickerOpens(PressCancel());
    TapField(edit);
    ASSERT_TRUE(seen.Opened);
    EXPECT_THAT(Calls(), ElementsAre(HitBrief(), "GetFocusControl", "ControlKey " + Hex(edit) + " -1",
                                     "GetControlText " + Hex(edit), "MemFree"));
    EXPECT_EQ(Record()->LastFocus, 0u) << "as it was before the tap";
    EXPECT_EQ(GetFocus(), nullptr);
}


TEST_F(Trigger, AFieldWithTextUnderEmptyOnlyIsReadAndGivenBack) {
    Begin({{"EDITCTRL", BOUND_FIELD}, {"EMPTYONLY", "1"}}, "9:05 PM");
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

// The locale's format and the user's changes to it; each picture and the
// system format of en-US are in the shared bound-field cases.
TEST_F(Trigger, TheLocaleAndTheUsersSettingsShapeTheWrittenTime) {
    const FormatCase cases[] = {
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
        Properties p = {{"EDITCTRL", BOUND_FIELD}};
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


TEST_F(Trigger, ADurationTextIsCopiedAndItsBlockGivenBack) {
    Begin({{"EDITCTRL", BOUND_FIELD}, {"HMODE", "24"}}, "1:30");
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
        Begin({{"EDITCTRL", BOUND_FIELD}, {"HMODE", std::to_string(c.hourMode)}}, c.text);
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

// A text longer than the module's 31 units (the user's designators are
// long) is not cut and written: the field keeps its text and the host is
// told of no change. One that fits exactly is written whole.
TEST_F(Trigger, ATimeTooLongForTheFieldIsNotWritten) {
    struct Case {
        const char* format;
        std::u16string pm;   // the user's PM designator
        std::string written; // "" for the field unchanged
    };
    const Case cases[] = {
        {"1", std::u16string(27, u'Z'), ""},                          // "9:05 ZZ..." is 32
        {"4", std::u16string(27, u'Z'), ""},                          // "9.05 ZZ..." is 32
        {"6", std::u16string(27, u'Z'), "9 " + std::string(27, 'Z')},  // 29 fits
        {"1", std::u16string(26, u'Z'), "9:05 " + std::string(26, 'Z')},  // 31 fits exactly
        {"1", u"PMPMPMPM", "9:05 PMPMPMPM"},  // 13: longer than the texts of old
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("format ") + c.format + ", written \"" + c.written + "\"");
        Begin({{"EDITCTRL", BOUND_FIELD}, {"TIMEFORMAT", c.format}}, "9:05 PM");
        if (HasFatalFailure()) return;
        AutoSetUserDesignators(u"AM", c.pm.c_str());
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
        bool formStays;  // the form and its field are still there
    };
    // With the instance destroyed from inside the picker, the record reads
    // and filter calls made from then on are counted.
    size_t readsBefore = 0, filterCallsBefore = 0;
    auto destroy = [&] {
        EXPECT_TRUE(host().DestroyInstance(picker));
        readsBefore = CallsOf(sfxhost::SLOT_GET_INSTANCE_DATA).size();
        filterCallsBefore = host().FilterCalls().size();
    };
    const Case cases[] = {
        {"the instance destroyed, then OK",
         [&](HWND d) {
             destroy();
             Act(d, PressButton(IDOK));
         },
         true},
        {"the instance destroyed, then Cancel",
         [&](HWND d) {
             destroy();
             Act(d, PressButton(IDCANCEL));
         },
         true},
        // The form's window is closed: the host closes the form, its
        // instances go, and the picker's dialog goes with its owner.
        {"the form closed", [this](HWND) { PostMessageW(host().FormWindow(form), WM_CLOSE, 0, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Begin({{"EDITCTRL", BOUND_FIELD}, {"HMODE", "24"}}, "1:30");
        if (HasFatalFailure()) return;
        WhenPickerOpens(c.act);
        TapField(edit);
        ASSERT_TRUE(seen.Opened);
        if (c.formStays) {
            // The trigger asked once whether the record was still there, and
            // nothing more; every later read is one later filter call's own.
            // The filter call that ran the trigger is noted as it returns.
            size_t reads = CallsOf(sfxhost::SLOT_GET_INSTANCE_DATA).size() - readsBefore;
            size_t laterFilterCalls = host().FilterCalls().size() - filterCallsBefore - 1;
            EXPECT_EQ(reads, 1 + laterFilterCalls) << "no record read after the picker returned";
            EXPECT_EQ(GetFocus(), host().ControlWindow(edit)) << "no focus released: it stays in the field";
        }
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
        Begin({{"EDITCTRL", BOUND_FIELD}, {"TIMEFORMAT", "2"}}, "9:05 PM");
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
    Begin({{"EDITCTRL", BOUND_FIELD}}, "9:05 PM");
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
        Act(d, PressButton(IDCANCEL));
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
