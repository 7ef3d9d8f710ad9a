// road_test.cpp: one tap on a bound field, as a user does it, from the
// stylus going down to the new text in the field: the filter's hit test, the
// field's EN_SETFOCUS, the picker preset from the field's text, the rows
// tapped, the time written back and the host told, the focus released.
#include <gmock/gmock.h>

#include "e2e_fixture.h"

namespace e2e {
namespace {

using ::testing::ElementsAre;
using sfxhost::Hex;
using sfxhost::ServiceCall;

class Road : public Scene {};


TEST_F(Road, ATapOnTheBoundFieldPicksAndWritesTheTime) {
    Begin({{"EDITCTRL", BOUND},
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

    // What the field and the host hold afterwards.
    EXPECT_EQ(host().ControlText(edit), "9:30 PM");
    EXPECT_TRUE(IsWindowEnabled(host().FormWindow(form)));
    EXPECT_EQ(GetFocus(), nullptr) << "edits are not allowed: the focus is released";
    EXPECT_EQ(host().FocusControl(), 0u);
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(Record()->LastFocus, host().FocusValue(edit));
    ASSERT_EQ(host().TextChanges().size(), 1u);

    // The order of host calls, record look-ups left out. The hit test is of
    // the button-up queued behind the button-down, inside the field.
    std::vector<ServiceCall> hits = CallsOf(sfxhost::SLOT_HIT_TEST_CONTROL);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Args[0], edit);
    EXPECT_EQ(hits[0].Result, 1u) << "the tap lies inside the field";
    EXPECT_THAT(Calls(), ElementsAre(hits[0].Brief(), "GetFocusControl",
                                     "ControlKey " + Hex(edit) + " -1", "GetControlText " + Hex(edit),
                                     SetTextBrief(edit, "9:30 PM"), "QueryContext",
                                     AfterChangeBrief(), "MemFree"));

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
    // in the handled flag of each; the button-up never reached it.
    bool down = false, setfocus = false;
    for (const sfxhost::FilterCall& call : host().FilterCalls()) {
        EXPECT_EQ(call.Handled, 0) << "message 0x" << std::hex << call.Message;
        EXPECT_NE(call.Message, (UINT)WM_LBUTTONUP) << "taken off the queue by the filter";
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

}  // namespace
}  // namespace e2e
