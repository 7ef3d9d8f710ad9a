// bound_field_cases.h: a bound field tapped on the running form, as cases
// that hold whatever the input is: the picker control's settings and the
// field's text, what the user does in the picker if it opens, and what must
// hold afterwards (the preset shown, the text written back, what the host is
// told, where the focus is, what LastFocus keeps). A driver plays the user:
// the layer's automation on Linux and the device, SendInput on the real
// Windows API; both run the same tables.
#ifndef TESTS_SUPPORT_BOUND_FIELD_CASES_H
#define TESTS_SUPPORT_BOUND_FIELD_CASES_H

#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "form_scene.h"
#include "sfxhost/abi.h"  // the dialog's control ids
#include "sfxhost/host.h"

namespace testscene {

// The bound field's control reference (form 1, control 12).
const char BOUND_FIELD[] = "%F001.C012";
// The picker's caption, unless a case gives its own FORMTITLE.
const char PICKER_TITLE[] = "Start time";
// A LastFocus left by an earlier run.
const uint32_t EARLIER_FOCUS = 0x00ABCDEF;


// One thing the user does in the open picker, or in a window of the
// application beside it.
struct PickerStep {
    enum Kind { KEY, BUTTON, ROW, CLOSE_BOX, APP_QUIT, APP_CLOSES_FORM };
    Kind kind;
    int id;       // the virtual key, or the button's or the list's control id
                  // (CLOSE_BOX: the caption's close button, no id; APP_QUIT:
                  // the exit code)
    int row = -1; // the list's row
};
using PickerSteps = std::vector<PickerStep>;

inline PickerStep PressKey(int virtualKey) { return PickerStep{PickerStep::KEY, virtualKey}; }
inline PickerStep PressButton(int id) { return PickerStep{PickerStep::BUTTON, id}; }
inline PickerStep ChooseRow(int list, int row) { return PickerStep{PickerStep::ROW, list, row}; }
inline PickerStep PressCloseBox() { return PickerStep{PickerStep::CLOSE_BOX, 0}; }
// A tap on a window of the application's own, not owned by the form, that
// posts a quit with this code when it takes the tap: the application's quit,
// in its place among the user's input.
inline PickerStep AppQuit(int code) { return PickerStep{PickerStep::APP_QUIT, code}; }
// A tap on a window of the application's own that closes the form (WM_CLOSE
// posted to it) when it takes the tap.
inline PickerStep AppClosesForm() { return PickerStep{PickerStep::APP_CLOSES_FORM, 0}; }

inline PickerSteps Ok() { return {PressButton(IDOK)}; }
inline PickerSteps Cancel() { return {PressButton(IDCANCEL)}; }
inline PickerSteps Enter() { return {PressKey(VK_RETURN)}; }
inline PickerSteps Escape() { return {PressKey(VK_ESCAPE)}; }
inline PickerSteps CloseBox() { return {PressCloseBox()}; }


// The picker as the user saw it when it had opened; each driver's own record
// of the open picker extends it.
struct PickerSeen {
    bool Opened = false;
    std::string Caption;
    bool OwnerEnabled = true;  // the form window, while the picker was up
    int HourTop = -1, HourSel = -1, MinSel = -1, UnitSel = -1;
    bool UnitsVisible = false;
};


// The user at the running scene: a fresh scene per case, one tap on the
// bound field, and the steps in the picker if it opens (with no steps, a
// picker that opens is cancelled so that the case ends).
class BoundFieldDriver {
public:
    // A fresh scene, running and recording: the picker with these
    // properties, the bound field holding text. Fails fatally when the
    // scene cannot be built.
    virtual void BeginScene(const Properties& properties, const std::string& text) = 0;
    virtual sfxhost::Host& SceneHost() = 0;
    virtual const SceneIds& Ids() const = 0;
    // Field 12 tapped, the user's steps done, the host's loop run dry.
    virtual PickerSeen TapBoundField(const PickerSteps& steps) = 0;

protected:
    ~BoundFieldDriver() = default;
};


enum class FocusAfter { RELEASED, IN_FIELD };
enum class LastAfter { FIELD, KEPT, ZERO };

// One tap on the bound field. Written as a name and the steps that set what
// differs from the most common path: text "9:05 PM", LastFocus EARLIER_FOCUS,
// the field's text read, the picker shut, the text unchanged, the focus
// released, LastFocus naming the field.
struct BoundFieldCase {
    const char* what = "";
    Properties properties;         // EDITCTRL as given; FORMTITLE added unless given
    std::string text = "9:05 PM";  // the field's text before the tap
    bool cameBack = false;         // LastFocus already names the field
    bool opens = false;            // the picker opens (and the user does steps)
    PickerSteps steps;
    int hour = -1, tens = -1, units = -1;  // the preset shown; -1: not checked
    int hourTop = -1;                      // the hour list's first row in view; -1: not checked
    bool readsText = true;         // the field's text is read
    std::string written;           // the field's text afterwards; "" for unchanged
    FocusAfter focus = FocusAfter::RELEASED;
    LastAfter last = LastAfter::FIELD;

    BoundFieldCase& Text(std::string before) {
        text = std::move(before);
        return *this;
    }
    BoundFieldCase& CameBack() {
        cameBack = true;
        return *this;
    }
    // The picker opens and the user does these steps.
    BoundFieldCase& Opens(PickerSteps userSteps) {
        opens = true;
        steps = std::move(userSteps);
        return *this;
    }
    // ... showing this preset (units: -1 where the units list is hidden).
    BoundFieldCase& Preset(int presetHour, int presetTens, int presetUnits) {
        hour = presetHour;
        tens = presetTens;
        units = presetUnits;
        return *this;
    }
    BoundFieldCase& FirstHourInView(int row) {
        hourTop = row;
        return *this;
    }
    BoundFieldCase& ReadsNoText() {
        readsText = false;
        return *this;
    }
    BoundFieldCase& Writes(std::string after) {
        written = std::move(after);
        return *this;
    }
    BoundFieldCase& FocusInField() {
        focus = FocusAfter::IN_FIELD;
        return *this;
    }
    BoundFieldCase& Last(LastAfter after) {
        last = after;
        return *this;
    }
};

inline BoundFieldCase Tap(const char* what, Properties properties) {
    BoundFieldCase c;
    c.what = what;
    c.properties = std::move(properties);
    return c;
}

// Properties of a picker bound to field 12.
inline Properties Bound(Properties more = Properties()) {
    more.emplace("EDITCTRL", BOUND_FIELD);
    return more;
}


inline std::string SetTextBrief(const sfxhost::Host& host, uint32_t control, const std::string& text) {
    return "SetControlText " + sfxhost::Hex(host.FocusValue(control)) + " \"" + text + "\" " +
           std::to_string(text.size());
}

inline std::vector<std::string> BriefsOf(const sfxhost::Host& host, int slot) {
    std::vector<std::string> briefs;
    for (const sfxhost::ServiceCall& call : host.Calls())
        if (call.Slot == slot) briefs.push_back(call.Brief());
    return briefs;
}


// Each case on a fresh scene of the driver.
inline void RunBoundFieldCases(BoundFieldDriver& driver, const std::vector<BoundFieldCase>& cases) {
    for (const BoundFieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        Properties properties = c.properties;
        properties.emplace("FORMTITLE", PICKER_TITLE);
        driver.BeginScene(properties, c.text);
        if (::testing::Test::HasFatalFailure()) return;
        sfxhost::Host& host = driver.SceneHost();
        const SceneIds ids = driver.Ids();
        sfxhost::PickerRecordView* record = (sfxhost::PickerRecordView*)host.InstanceData(ids.picker);
        ASSERT_NE(record, nullptr);
        record->LastFocus = c.cameBack ? host.FocusValue(ids.edit) : EARLIER_FOCUS;

        PickerSeen seen = driver.TapBoundField(c.steps);

        EXPECT_EQ(seen.Opened, c.opens) << "the picker opened";
        if (seen.Opened) {
            EXPECT_EQ(seen.Caption, properties["FORMTITLE"]);
            EXPECT_FALSE(seen.OwnerEnabled) << "the form is the picker's disabled owner";
        }
        if (seen.Opened && c.hour >= 0) {
            EXPECT_EQ(seen.HourSel, c.hour) << "preset hour";
            EXPECT_EQ(seen.MinSel, c.tens) << "preset minutes, first list";
            EXPECT_EQ(seen.UnitSel, seen.UnitsVisible ? c.units : -1) << "preset minutes, units";
        }
        if (seen.Opened && c.hourTop >= 0) {
            EXPECT_EQ(seen.HourTop, c.hourTop) << "first hour in view";
        }
        EXPECT_TRUE(IsWindowEnabled(host.FormWindow(ids.form))) << "the form enabled again";
        EXPECT_TRUE(FilterSawTheTap(host, ids.edit, 12, ids.picker));

        EXPECT_EQ(BriefsOf(host, sfxhost::SLOT_GET_CONTROL_TEXT).size(), c.readsText ? 1u : 0u)
            << "the field's text read";
        EXPECT_EQ(host.ControlText(ids.edit), c.written.empty() ? c.text : c.written);
        std::vector<std::string> writes = BriefsOf(host, sfxhost::SLOT_SET_CONTROL_TEXT);
        if (c.written.empty()) {
            EXPECT_TRUE(writes.empty()) << "nothing written";
            EXPECT_TRUE(BriefsOf(host, sfxhost::SLOT_QUERY_CONTEXT).empty());
            EXPECT_TRUE(host.TextChanges().empty()) << "the host is told of no change";
        } else {
            EXPECT_EQ(writes, std::vector<std::string>{SetTextBrief(host, ids.edit, c.written)})
                << "one picker, one text";
            ASSERT_EQ(host.TextChanges().size(), 1u);
            EXPECT_EQ(host.TextChanges()[0].Context, host.LastContext());
        }

        if (c.focus == FocusAfter::RELEASED) {
            EXPECT_EQ(GetFocus(), nullptr) << "the focus released";
        } else {
            EXPECT_EQ(GetFocus(), host.ControlWindow(ids.edit)) << "the focus in the field";
            EXPECT_EQ(host.FocusControl(), ids.edit) << "the focus in the field";
        }
        record = (sfxhost::PickerRecordView*)host.InstanceData(ids.picker);
        ASSERT_NE(record, nullptr);
        uint32_t last = c.last == LastAfter::FIELD  ? host.FocusValue(ids.edit)
                        : c.last == LastAfter::KEPT ? EARLIER_FOCUS
                                                    : 0;
        EXPECT_EQ(record->LastFocus, last) << "LastFocus";
    }
}


// ---- The cases both drivers run ------------------------------------------------

// When the picker opens, with which preset, and where the focus and LastFocus
// end up.
inline std::vector<BoundFieldCase> TriggerPaths() {
    const Properties bound = Bound({{"TIMEFORMAT", "2"}});
    auto with = [&](Properties more) {
        Properties p = bound;
        for (auto& kv : more) p[kv.first] = kv.second;
        return p;
    };
    return {
        Tap("edits not allowed, OK", bound).Opens(Ok()).Preset(21, 0, 5).FirstHourInView(14).Writes("21:05"),
        Tap("edits not allowed, rows picked", bound)
            .Opens({ChooseRow(sfxhost::DIALOG_HOUR_LIST, 16), ChooseRow(sfxhost::DIALOG_MINUTE_LIST, 4),
                    ChooseRow(sfxhost::DIALOG_UNIT_LIST, 2), PressButton(IDOK)})
            .Preset(21, 0, 5)
            .Writes("16:42"),
        Tap("Enter is OK", bound).Opens(Enter()).Preset(21, 0, 5).FirstHourInView(14).Writes("21:05"),
        Tap("a FORMTITLE of 31 characters is the whole caption",
            with({{"FORMTITLE", "Start of the late shift (h:mm)X"}}))
            .Opens(Ok())
            .Writes("21:05"),
        Tap("edits allowed, OK", with({{"ALLOWEDITS", "1"}}))
            .Opens(Ok())
            .Preset(21, 0, 5)
            .Writes("21:05")
            .FocusInField(),
        Tap("edits allowed, Enter", with({{"ALLOWEDITS", "1"}})).Opens(Enter()).Writes("21:05").FocusInField(),
        Tap("edits allowed, back to the field handled last", with({{"ALLOWEDITS", "1"}}))
            .CameBack()
            .ReadsNoText()
            .FocusInField(),
        Tap("edits not allowed, back to the field handled last: opens all the same", bound)
            .CameBack()
            .Opens(Ok())
            .Preset(21, 0, 5)
            .Writes("21:05"),
        Tap("disabled", with({{"ENABLED", "0"}})).ReadsNoText(),
        Tap("disabled, edits allowed", with({{"ENABLED", "0"}, {"ALLOWEDITS", "1"}}))
            .ReadsNoText()
            .FocusInField(),
        Tap("empty only, text present", with({{"EMPTYONLY", "1"}})),
        Tap("empty only, edits allowed, text present", with({{"EMPTYONLY", "1"}, {"ALLOWEDITS", "1"}}))
            .FocusInField(),
        Tap("empty only, empty field: preset 0:00", with({{"EMPTYONLY", "1"}}))
            .Text("")
            .Opens(Ok())
            .Preset(0, 0, 0)
            .Writes("0:00"),
        Tap("cancelled", bound).Opens(Cancel()).Preset(21, 0, 5).Last(LastAfter::KEPT),
        Tap("cancelled with Esc", bound).Opens(Escape()).Preset(21, 0, 5).Last(LastAfter::KEPT),
        Tap("cancelled with the caption's close button", bound)
            .Opens(CloseBox())
            .Preset(21, 0, 5)
            .Last(LastAfter::KEPT),
        Tap("cancelled, edits allowed", with({{"ALLOWEDITS", "1"}}))
            .Opens(Cancel())
            .Preset(21, 0, 5)
            .FocusInField()
            .Last(LastAfter::KEPT),
        Tap("nothing bound", {{"TIMEFORMAT", "2"}})
            .ReadsNoText()
            .FocusInField()
            .Last(LastAfter::ZERO),
        Tap("bound to a control number the form lacks", {{"EDITCTRL", "%F001.C099"}})
            .ReadsNoText()
            .FocusInField()
            .Last(LastAfter::ZERO),
    };
}


// The chosen time written back in each picture and in the system's format
// (en-US: "h:mm:ss tt"): the preset 9:05 PM taken with Enter, and 12:31 AM
// moved one minute up with the keys (past OK, Cancel and the two lists to
// the units).
inline std::vector<BoundFieldCase> WrittenFormats() {
    struct Picture {
        const char* what;
        const char* format;  // TIMEFORMAT; null: none
        const char* evening;
        const char* midnight;
    };
    const Picture pictures[] = {
        {"picture 0", "0", "9:05", "12:30"},
        {"picture 1", "1", "9:05 PM", "12:30 AM"},
        {"picture 2", "2", "21:05", "0:30"},
        {"picture 3", "3", "9.05", "12.30"},
        {"picture 4", "4", "9.05 PM", "12.30 AM"},
        {"picture 5", "5", "21.05", "0.30"},
        {"picture 6", "6", "9 PM", "12 AM"},
        {"picture 7", "7", "21", "0"},
        {"picture 8", "8", "21,05", "0,30"},
        {"system format by default", nullptr, "9:05:00 PM", "12:30:00 AM"},
        {"system format for 9", "9", "9:05:00 PM", "12:30:00 AM"},
        {"system format for -1", "-1", "9:05:00 PM", "12:30:00 AM"},
    };
    std::vector<BoundFieldCase> cases;
    for (const Picture& p : pictures) {
        Properties properties = Bound();
        if (p.format) properties["TIMEFORMAT"] = p.format;
        cases.push_back(Tap(p.what, properties).Opens(Enter()).Writes(p.evening));
        cases.push_back(Tap(p.what, properties)
                            .Text("12:31 AM")
                            .Opens({PressKey(VK_TAB), PressKey(VK_TAB), PressKey(VK_TAB), PressKey(VK_TAB),
                                    PressKey(VK_UP), PressKey(VK_RETURN)})
                            .Preset(0, 3, 1)
                            .Writes(p.midnight));
    }
    // A format that is no number reads as 0.
    cases.push_back(Tap("format \"abc\"", Bound({{"TIMEFORMAT", "abc"}})).Opens(Enter()).Writes("9:05"));
    return cases;
}


// Durations: hours and minutes, whatever the format property says.
inline std::vector<BoundFieldCase> WrittenDurations() {
    return {
        Tap("1:30 in 24 hours", Bound({{"HMODE", "24"}})).Text("1:30").Opens(Ok()).Preset(1, 3, 0).Writes("1:30"),
        Tap("99:59 in 100 hours", Bound({{"HMODE", "100"}}))
            .Text("99:59")
            .Opens(Ok())
            .Preset(99, 5, 9)
            .Writes("99:59"),
        Tap("30:15 in 8 hours: the hour of the day", Bound({{"HMODE", "8"}}))
            .Text("30:15")
            .Opens(Ok())
            .Preset(6, 1, 5)
            .Writes("6:15"),
        Tap("25:00 in 24 hours: limited", Bound({{"HMODE", "24"}}))
            .Text("25:00")
            .Opens(Ok())
            .Preset(24, 0, 0)
            .Writes("24:00"),
        Tap("empty in 1 hour", Bound({{"HMODE", "1"}})).Text("").Opens(Ok()).Preset(0, 0, 0).Writes("0:00"),
        Tap("quarters", Bound({{"HMODE", "10"}, {"MMODE", "15"}}))
            .Text("2:45")
            .Opens(Ok())
            .Preset(2, 3, -1)
            .Writes("2:45"),
        Tap("quarters, one down with the keys", Bound({{"HMODE", "24"}, {"MMODE", "15"}}))
            .Text("1:30")
            .Opens({PressKey(VK_TAB), PressKey(VK_TAB), PressKey(VK_TAB), PressKey(VK_DOWN),
                    PressKey(VK_RETURN)})
            .Preset(1, 2, -1)
            .Writes("1:45"),
        Tap("tenths picked", Bound({{"HMODE", "10"}, {"MMODE", "6"}}))
            .Text("")
            .Opens({ChooseRow(sfxhost::DIALOG_HOUR_LIST, 3), ChooseRow(sfxhost::DIALOG_MINUTE_LIST, 5), PressButton(IDOK)})
            .Preset(0, 0, -1)
            .Writes("3:30"),
        Tap("the format property does not apply", Bound({{"HMODE", "24"}, {"TIMEFORMAT", "1"}}))
            .Text("1:30")
            .Opens(Ok())
            .Preset(1, 3, 0)
            .Writes("1:30"),
    };
}

}  // namespace testscene

#endif
