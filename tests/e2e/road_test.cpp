// road_test.cpp: one tap on a bound field, as a user does it, from the
// stylus going down to the new text in the field: the filter's hit test, the
// field's EN_SETFOCUS, the picker preset from the field's text, the rows
// tapped, the time written back and the host told, the focus released; on
// each of the devices' screens.
#include <gmock/gmock.h>

#include "e2e_fixture.h"

namespace e2e {
namespace {

using ::testing::ElementsAre;
using sfxhost::Hex;
using sfxhost::ServiceCall;

class Road : public Scene, public ::testing::WithParamInterface<screens::Screen> {
protected:
    void SetUp() override { screen_ = &GetParam(); }
};

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT WindowRect(HWND window) {
    RECT r{0, 0, 0, 0};
    GetWindowRect(window, &r);
    return r;
}


TEST_P(Road, ATapOnTheBoundFieldPicksAndWritesTheTime) {
    Begin({{"EDITCTRL", BOUND_FIELD},
           {"HMODE", "0"},
           {"MMODE", "0"},
           {"STARTPOS", "5"},
           {"ALLOWEDITS", "0"},
           {"TIMEFORMAT", "1"},
           {"FORMTITLE", "Departure"}},
          "9:05 PM");
    ASSERT_EQ(Record()->StartPos, 4);

    WhenPickerOpens(Pick(21, 3, 0));
    TapField(edit);

    // The picker as it opened: preset 21:05, hour 21 four rows below the top.
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(seen.Caption, "Departure");
    EXPECT_FALSE(seen.OwnerEnabled) << "the form is disabled while the picker is up";
    EXPECT_EQ(seen.HourItems, 24);
    EXPECT_EQ(seen.HourTop, 14) << "21 - 4 = 17, lowered to 14";
    EXPECT_EQ(seen.HourSel, 21);
    ASSERT_EQ(seen.HourLabels.size(), 24u);
    EXPECT_EQ(seen.HourLabels[21], " 9");
    EXPECT_EQ(seen.MinItems, 6);
    EXPECT_EQ(seen.MinSel, 0);
    EXPECT_TRUE(seen.UnitsVisible);
    EXPECT_EQ(seen.UnitSel, 5);
    EXPECT_EQ(seen.MinLabel, "Min");

    // Where it stood: below the screen's top, as wide as the form's client
    // area (sfxhost's form is 240 x 320 on every screen), over the field,
    // and on the screen, with each control the user tapped. At 192 DPI the
    // dialog keeps its own caption and frame, 54 pixels, and is 335 + 54
    // pixels high.
    const RECT screen{0, 0, GetParam().width, GetParam().height};
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), GetParam().width);
    RECT formClient{0, 0, 0, 0};
    GetClientRect(host().FormWindow(form), &formClient);
    EXPECT_EQ(seen.Window.left, 0);
    EXPECT_EQ(seen.Window.top, 27);
    EXPECT_EQ(seen.Window.right, formClient.right);
    EXPECT_EQ(seen.Window.bottom, GetParam().highResolution ? 27 + 335 + 54 : 221);
    EXPECT_TRUE(Inside(seen.Window, screen)) << "the picker is on the screen";
    EXPECT_TRUE(Overlap(seen.Window, WindowRect(host().ControlWindow(edit))))
        << "the picker covers the field near the form's top";
    EXPECT_EQ(Inside(WindowRect(host().FormWindow(form)), screen), GetParam().height >= 320)
        << "the form runs off a screen lower than itself";

    // What the field and the host hold afterwards.
    EXPECT_EQ(host().ControlText(edit), "9:30 PM");
    EXPECT_TRUE(IsWindowEnabled(host().FormWindow(form)));
    EXPECT_EQ(GetFocus(), nullptr) << "edits are not allowed: the focus is released";
    EXPECT_EQ(host().FocusControl(), 0u);
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(Record()->LastFocus, host().FocusValue(edit));
    ASSERT_EQ(host().TextChanges().size(), 1u);

    // Every host call in order, each record look-up included: the record is
    // asked for anew at every access to one of its fields, and the bound
    // control too before each use. The hit test is of the button-up queued
    // behind the button-down, inside the field.
    std::vector<ServiceCall> hits = CallsOf(sfxhost::SLOT_HIT_TEST_CONTROL);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Args[0], edit);
    EXPECT_EQ(hits[0].Result & 0xFF, 1u) << "the tap lies inside the field";
    const std::string I = "GetInstanceData";
    EXPECT_THAT(host().Briefs(),
                ElementsAre(
                    // The button-down: the filter's look-up, EditCtrl for the hit test.
                    I, I, hits[0].Brief(),
                    // EN_SETFOCUS: the filter's look-up; the trigger reads EditCtrl
                    // before each of the three calls that name the control.
                    I, I, "GetFocusControl", I, "ControlKey " + Hex(edit) + " -1",
                    I, I,  // AllowEdits, Enabled
                    I, "GetControlText " + Hex(edit),
                    I, I, I,  // EmptyOnly, UseCurrTime, FormTitle
                    I, I, I,  // the picker: HMode for the preset, HMode and MMode for the run
                    I, I, I, I,  // the dialog filled: HMode, MMode, HourLabels, StartPos
                    // The filter's look-ups for the field's EN_KILLFOCUS as the form
                    // is disabled, and for its EN_SETFOCUS as the form, active
                    // again, hands the focus back: the trigger does nothing while
                    // the picker is still up.
                    I, I,
                    I, I, I,  // after the picker: the record still there, HMode, TimeFormat
                    I,        // the filter's look-up for EN_CHANGE, inside SetControlText
                    SetTextBrief(edit, "9:30 PM"), "QueryContext", AfterChangeBrief(), "MemFree",
                    I,     // AllowEdits, before the focus is released
                    I,     // the filter's look-up for EN_KILLFOCUS
                    I));   // LastFocus written

    // The text freed is the one GetControlText handed over.
    std::vector<ServiceCall> texts = CallsOf(sfxhost::SLOT_GET_CONTROL_TEXT);
    std::vector<ServiceCall> frees = CallsOf(sfxhost::SLOT_MEM_FREE);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(texts[0].Text, "9:05 PM");
    EXPECT_EQ(frees[0].Args[0], texts[0].Result);
    std::vector<ServiceCall> contexts = CallsOf(sfxhost::SLOT_QUERY_CONTEXT);
    ASSERT_EQ(contexts.size(), 1u);
    EXPECT_EQ(host().TextChanges()[0].Context, contexts[0].Result);

    // The filter saw the button-down and the field's EN_SETFOCUS, and left 0
    // in the handled flag of each.
    bool down = false, setfocus = false;
    for (const sfxhost::FilterCall& call : host().FilterCalls()) {
        EXPECT_EQ(call.Handled, 0) << "message 0x" << std::hex << call.Message;
        if (call.Message == WM_LBUTTONDOWN) down = true;
        if (call.Message == WM_COMMAND && HIWORD(call.WParam) == EN_SETFOCUS &&
            LOWORD(call.WParam) == 12) {
            EXPECT_TRUE(down) << "the button-down reached the filter first";
            setfocus = true;
        }
    }
    EXPECT_TRUE(down);
    EXPECT_TRUE(setfocus);
}


TEST_P(Road, TwoPickersOnOneFormEachServeTheirOwnField) {
    Begin({{"EDITCTRL", BOUND_FIELD}, {"TIMEFORMAT", "2"}, {"FORMTITLE", "Start"}}, "9:05 PM", false);
    uint32_t second = host().AddExtension(
        form, 4, {{"EDITCTRL", "%F001.C013"}, {"HMODE", "24"}, {"FORMTITLE", "Duration"}});
    host().SetText(other, "1:30");
    ASSERT_TRUE(host().OpenForm(form));
    FormFillsAHighResolutionScreen();
    host().RunMessages();
    host().Record(true);

    struct Step {
        const char* what;
        uint32_t field;
        UserAction act;
        const char* caption;
        std::string firstText, secondText;
        uint32_t firstLast, secondLast;  // the field whose focus value LastFocus holds; 0: none
    };
    const Step steps[] = {
        // The second control's filter sees the EN_SETFOCUS after the first
        // control's trigger has released the focus: no control has it then.
        {"the first field", edit, Pick(19, 1, 5), "Start", "19:15", "1:30", edit, 0},
        {"the second field", other,
         [](HWND d) {
             Act(d, ChooseRow(sfxhost::DIALOG_HOUR_LIST, 2));
             Act(d, PressButton(IDOK));
         },
         "Duration", "19:15", "2:30", other, other},
        {"the first field again, cancelled", edit, PressCancel(), "Start", "19:15", "2:30", other, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        WhenPickerOpens(s.act);
        TapField(s.field);
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(seen.Caption, s.caption);
        EXPECT_EQ(host().ControlText(edit), s.firstText);
        EXPECT_EQ(host().ControlText(other), s.secondText);
        auto last = [&](uint32_t control) {
            const sfxhost::PickerRecordView* r = Record(control);
            return r ? r->LastFocus : 0xFFFFFFFFu;
        };
        EXPECT_EQ(last(picker), host().FocusValue(s.firstLast));
        EXPECT_EQ(last(second), host().FocusValue(s.secondLast));
    }
    // One picker ran per tap: each field was written by its own control
    // (a time of day into the first, a duration into the second).
    EXPECT_EQ(host().TextChanges().size(), 2u);
    EXPECT_EQ(CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT).size(), 2u);
}


INSTANTIATE_TEST_SUITE_P(Screens, Road, ::testing::ValuesIn(screens::SCREENS), screens::ScreenName());

}  // namespace
}  // namespace e2e
