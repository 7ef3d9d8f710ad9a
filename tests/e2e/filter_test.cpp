// filter_test.cpp: the message filter of a picker control on a running form,
// message by message: what it does to LastFocus, the handled flag it leaves,
// the pending pointer message whose point it hit-tests (and leaves queued).
#include <algorithm>

#include <gmock/gmock.h>

#include "e2e_fixture.h"

namespace e2e {
namespace {

using ::testing::ElementsAre;
using sfxhost::Hex;

const uint32_t EARLIER = 0x00ABCDEF;  // a LastFocus left by an earlier run

class Filter : public Scene {
protected:
    MSG Message(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        MSG m;
        memset(&m, 0, sizeof m);
        m.hwnd = host().FormWindow(form);
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        return m;
    }

    // The pointer messages still queued for the thread, taken off.
    int DrainPointer() {
        int count = 0;
        MSG m;
        while (PeekMessageW(&m, nullptr, WM_MOUSEMOVE, WM_LBUTTONUP, PM_REMOVE)) ++count;
        return count;
    }
};


enum Pending { NO_POINTER, POINTER_UP, POINTER_MOVE };

struct FilterCase {
    const char* what;
    bool bound;
    UINT message;
    WPARAM wParam;
    Pending pending;    // a pointer message queued behind the message
    int x, y;           // the message's point and the pending one's, client coordinates of the form
    uint32_t lastFocus; // afterwards, from EARLIER
    std::vector<std::string> calls;  // host calls besides the record look-ups; "HIT x y" for a hit test
    int downX = -1, downY = -1;      // the button-down's own point where it differs; -1: x, y
};


// A tap's button-up is queued behind its button-down when the tap comes at
// once; from a stylus it comes only after the down was handled, so nothing
// is pending while the filter sees the down. Each tap with its button-up
// pending is also run the stylus's way: the same point is tested.
TEST_F(Filter, LastFocusMessageByMessage) {
    const FilterCase cases[] = {
        {"up arrow", true, WM_KEYDOWN, VK_UP, NO_POINTER, 0, 0, 0, {}},
        {"down arrow", true, WM_KEYDOWN, VK_DOWN, NO_POINTER, 0, 0, 0, {}},
        {"up arrow, high bits of wParam set", true, WM_KEYDOWN, 0x12340000 | VK_UP, NO_POINTER, 0, 0,
         0, {}},
        {"left arrow", true, WM_KEYDOWN, VK_LEFT, NO_POINTER, 0, 0, EARLIER, {}},
        {"the up arrow released", true, WM_KEYUP, VK_UP, NO_POINTER, 0, 0, EARLIER, {}},
        {"arrow keys clear it when nothing is bound", false, WM_KEYDOWN, VK_DOWN, NO_POINTER, 0, 0, 0,
         {}},
        {"tap, nothing bound: nothing is hit-tested", false, WM_LBUTTONDOWN, 0, POINTER_UP,
         50, 30, EARLIER, {}},
        {"tap outside the field", true, WM_LBUTTONDOWN, 0, POINTER_UP, 200, 200, 0, {"HIT 200 200"}},
        {"tap inside the field", true, WM_LBUTTONDOWN, 0, POINTER_UP, 50, 30, EARLIER, {"HIT 50 30"}},
        {"tap at the field's top left corner", true, WM_LBUTTONDOWN, 0, POINTER_UP, 10, 20, EARLIER,
         {"HIT 10 20"}},
        {"tap just past the field's right edge", true, WM_LBUTTONDOWN, 0, POINTER_UP, 110, 30, 0, {"HIT 110 30"}},
        {"a pointer move queued behind the tap is the one looked at", true, WM_LBUTTONDOWN, 0,
         POINTER_MOVE, 60, 35, EARLIER, {"HIT 60 35"}, 200, 200},
        {"a move out of the field queued behind a tap inside", true, WM_LBUTTONDOWN, 0,
         POINTER_MOVE, 200, 200, 0, {"HIT 200 200"}, 50, 30},
        {"a tap at 0, 0 with nothing pending", true, WM_LBUTTONDOWN, 0, NO_POINTER, 0, 0, 0,
         {"HIT 0 0"}},
        {"negative coordinates reach the host as 16-bit patterns", true, WM_LBUTTONDOWN, 0,
         POINTER_UP, -1, -3, 0, {"HIT 65535 65533"}},
        {"a button-up is not a tap", true, WM_LBUTTONUP, 0, POINTER_UP, 200, 200, EARLIER, {}},
        {"EN_SETFOCUS, nothing bound", false, WM_COMMAND, MAKEWPARAM(12, EN_SETFOCUS), NO_POINTER, 0,
         0, 0, {}},
        {"EN_SETFOCUS, no control focused", true, WM_COMMAND, MAKEWPARAM(12, EN_SETFOCUS), NO_POINTER,
         0, 0, 0, {"GetFocusControl"}},
        {"another notification", true, WM_COMMAND, MAKEWPARAM(12, EN_CHANGE), NO_POINTER, 0, 0,
         EARLIER, {}},
        {"any other message", true, WM_PAINT, 0, NO_POINTER, 0, 0, EARLIER, {}},
    };
    // Each case with the host's flag, and with a null handled pointer (a
    // host that keeps no flag), which the filter must not write through.
    for (const FilterCase& c : cases) {
        bool tap = c.message == WM_LBUTTONDOWN && c.pending == POINTER_UP;
        for (bool stylus : tap ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
            for (bool flag : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (stylus ? ", the stylus still down" : "") +
                             (flag ? "" : ", null handled pointer"));
                Begin(c.bound ? Properties{{"EDITCTRL", BOUND_FIELD}} : Properties{});
                if (HasFatalFailure()) return;
                ASSERT_EQ(host().FocusControl(), 0u) << "no field has the focus";
                Record()->LastFocus = EARLIER;
                Pending pending = stylus ? NO_POINTER : c.pending;
                if (pending != NO_POINTER) {
                    ASSERT_TRUE(PostMessageW(host().FormWindow(form),
                                             pending == POINTER_UP ? WM_LBUTTONUP : WM_MOUSEMOVE, 0,
                                             MAKELPARAM((WORD)c.x, (WORD)c.y)));
                }
                host().ClearCalls();

                int downX = c.downX >= 0 ? c.downX : c.x, downY = c.downY >= 0 ? c.downY : c.y;
                MSG message = Message(c.message, c.wParam, MAKELPARAM((WORD)downX, (WORD)downY));
                if (flag) {
                    uint8_t handled = host().Filter(picker, message);
                    EXPECT_EQ(handled, 0) << "the handled flag";
                } else {
                    host().FilterWithoutFlag(picker, message);
                }
                EXPECT_EQ(Record()->LastFocus, c.lastFocus);
                int left = DrainPointer();
                EXPECT_EQ(left, pending != NO_POINTER ? 1 : 0)
                    << "the pointer message stays queued for its window";

                std::vector<std::string> expected;
                for (const std::string& call : c.calls)
                    expected.push_back(call.compare(0, 4, "HIT ") == 0
                                           ? "HitTestControl " + Hex(edit) + call.substr(3)
                                           : call);
                EXPECT_EQ(Calls(), expected);
            }
        }
    }
}


TEST_F(Filter, WithoutAnInstanceTheHandledFlagIsLeftAlone) {
    Begin({{"EDITCTRL", BOUND_FIELD}});
    uint32_t bare = host().AddExtension(form, 4, {{"EDITCTRL", BOUND_FIELD}});  // never created
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {"up arrow", WM_KEYDOWN, VK_UP},
        {"tap", WM_LBUTTONDOWN, 0},
        {"EN_SETFOCUS", WM_COMMAND, MAKEWPARAM(12, EN_SETFOCUS)},
        {"paint", WM_PAINT, 0},
    };
    for (uint32_t control : {0u, bare}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (control ? ", a control without a record" : ", no control"));
            Record()->LastFocus = EARLIER;
            ASSERT_TRUE(PostMessageW(host().FormWindow(form), WM_LBUTTONUP, 0, MAKELPARAM(200, 200)));
            host().ClearCalls();
            EXPECT_EQ(host().Filter(control, Message(c.message, c.wParam)), sfxhost::HANDLED_INITIAL);
            EXPECT_THAT(host().Briefs(), ElementsAre("GetInstanceData")) << "one look-up, nothing else";
            EXPECT_EQ(DrainPointer(), 1) << "the pointer message stays queued";
            EXPECT_EQ(Record()->LastFocus, EARLIER) << "the other control's record is untouched";
        }
    }
}


TEST_F(Filter, EveryMessageOfARunningFormLeavesTheFlagAtZero) {
    Begin({{"EDITCTRL", BOUND_FIELD}, {"ALLOWEDITS", "1"}});
    WhenPickerOpens(PressOk());
    TapField(edit);
    // The dialog took the focus with it; the user taps the field to type.
    AutoTapWindow(host().ControlWindow(edit));
    AutoType("x");
    AutoKey(VK_LEFT);
    POINT background = {200, 150};
    ClientToScreen(host().FormWindow(form), &background);
    AutoTap(background.x, background.y);
    AutoTapWindow(host().ControlWindow(other));
    host().RunMessages();

    ASSERT_TRUE(seen.Opened);
    std::vector<UINT> kinds;
    for (const sfxhost::FilterCall& call : host().FilterCalls()) {
        EXPECT_EQ(call.Handled, 0) << "message 0x" << std::hex << call.Message;
        EXPECT_EQ(call.Control, picker);
        if (std::find(kinds.begin(), kinds.end(), call.Message) == kinds.end())
            kinds.push_back(call.Message);
    }
    for (UINT kind : {(UINT)WM_LBUTTONDOWN, (UINT)WM_COMMAND, (UINT)WM_KEYDOWN, (UINT)WM_CHAR})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end())
            << "message 0x" << std::hex << kind << " reached the filter";
}


TEST_F(Filter, FocusOnAnotherFieldIsRecordedWithoutAPicker) {
    Begin({{"EDITCTRL", BOUND_FIELD}});
    Record()->LastFocus = EARLIER;
    WhenPickerOpens();
    host().SetFocusControl(other);
    host().RunMessages();
    EXPECT_FALSE(seen.Opened);
    EXPECT_EQ(host().FocusControl(), other) << "the focus is not taken away";
    EXPECT_EQ(Record()->LastFocus, host().FocusValue(other));
    EXPECT_THAT(Calls(), ElementsAre("GetFocusControl", "ControlKey " + Hex(edit) + " -1"));
}


TEST_F(Filter, TapsOutsideAndArrowKeysLetThePickerOpenAgain) {
    // Edits allowed: after a pick the field can be typed into; coming back
    // to it does not reopen the picker until a tap outside the field or an
    // up or down arrow has cleared LastFocus, or another field had the focus.
    Begin({{"EDITCTRL", BOUND_FIELD}, {"ALLOWEDITS", "1"}, {"TIMEFORMAT", "2"}});
    WhenPickerOpens(PressOk());
    TapField(edit);
    ASSERT_TRUE(seen.Opened);
    EXPECT_EQ(host().ControlText(edit), "21:05");
    EXPECT_EQ(Record()->LastFocus, host().FocusValue(edit));

    struct Step {
        const char* what;
        std::function<void()> act;
        bool opens;
        bool fieldLast;  // LastFocus afterwards: the field's focus value, or 0
    };
    POINT background = {200, 150};
    ClientToScreen(host().FormWindow(form), &background);
    auto tapField = [&] { AutoTapWindow(host().ControlWindow(edit)); };
    auto releaseThenTap = [&] {
        EXPECT_EQ(host().CallMethod(picker, 25, {}).Number, 1);
        tapField();
    };
    auto tapThen = [&](UINT key) {
        return [&, key] {
            tapField();
            AutoKey(key);
        };
    };
    const Step steps[] = {
        {"a tap on the field to type into it", tapField, false, true},
        {"a tap inside the focused field", tapField, false, true},
        {"typing", [] { AutoType("5"); }, false, true},
        {"the left arrow", [] { AutoKey(VK_LEFT); }, false, true},
        {"the focus released by a script, then a tap on the field", releaseThenTap, false, true},
        {"a tap on the form outside the field", [&] { AutoTap(background.x, background.y); }, false,
         false},
        {"the focus released, then a tap on the field", releaseThenTap, true, true},
        {"a tap on the field, then the down arrow", tapThen(VK_DOWN), false, false},
        {"the focus released, then a tap on the field again", releaseThenTap, true, true},
        {"a tap on the field, then the up arrow", tapThen(VK_UP), false, false},
        {"a tap on the other field, then on this one",
         [&] {
             AutoTapWindow(host().ControlWindow(other));
             tapField();
         },
         true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        WhenPickerOpens(PressOk());
        s.act();
        host().RunMessages();
        EXPECT_EQ(seen.Opened, s.opens);
        EXPECT_EQ(Record()->LastFocus, s.fieldLast ? host().FocusValue(edit) : 0u);
        if (!s.opens) {
            EXPECT_EQ(host().FocusControl(), edit) << "edits allowed: the focus stays in the field";
        }
    }
}


// A push button on a form with pickers: a quick tap clicks it. Each picker's
// filter looks at the tap's button-up without taking it, so the button gets
// it, and every picker tests the same point.
TEST_F(Filter, AQuickTapOnAButtonClicksItWhateverThePickersOnTheForm) {
    for (int pickers : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(pickers) + " pickers on the form");
        Begin(pickers ? Properties{{"EDITCTRL", BOUND_FIELD}} : Properties{}, "9:05 PM", false);
        if (HasFatalFailure()) return;
        uint32_t second = pickers == 2 ? host().AddExtension(form, 4, {{"EDITCTRL", "%F001.C013"}}) : 0;
        uint32_t button = host().AddButton(form, 20, "Go", sfxhost::Rect{130, 100, 200, 130});
        ASSERT_TRUE(host().OpenForm(form));
        host().RunMessages();
        if (pickers == 0) {
            ASSERT_TRUE(host().DestroyInstance(picker));
        }
        for (uint32_t p : {picker, second})
            if (p && host().InstanceData(p)) Record(p)->LastFocus = EARLIER;
        host().Record(true);

        WhenPickerOpens();  // ends a picker that should not open
        ASSERT_TRUE(AutoTapWindow(host().ControlWindow(button)));
        host().RunMessages();

        EXPECT_FALSE(seen.Opened);
        EXPECT_EQ(host().Clicks(button), 1) << "the button clicked";
        std::vector<sfxhost::ServiceCall> hits = CallsOf(sfxhost::SLOT_HIT_TEST_CONTROL);
        ASSERT_EQ(hits.size(), (size_t)pickers) << "one hit test per picker";
        RECT r;
        GetClientRect(host().ControlWindow(button), &r);
        for (const sfxhost::ServiceCall& hit : hits) {
            EXPECT_EQ(hit.Args[1], (uintptr_t)(r.right / 2)) << "the tap's point, in the button";
            EXPECT_EQ(hit.Args[2], (uintptr_t)(r.bottom / 2)) << "the tap's point, in the button";
            EXPECT_EQ(hit.Result & 0xFF, 0u) << "outside the bound fields";
        }
        if (pickers >= 1) {
            EXPECT_EQ(Record(picker)->LastFocus, 0u) << "a tap outside the field";
        }
        if (pickers == 2) {
            EXPECT_EQ(hits[0].Args[0], edit);
            EXPECT_EQ(hits[1].Args[0], other);
            EXPECT_EQ(Record(second)->LastFocus, 0u) << "a tap outside the field";
        }
    }
}

// Edits allowed: a pick, the focus moved on to the form's button (where
// Tab would take it: no edit field, so LastFocus keeps the field), then a
// tap back into the field. The tap lies inside the field whether the stylus
// lifts while the button-down is handled or later, so the user types into
// the field and no picker opens.
TEST_F(Filter, AfterAPickWithEditsAllowedATapBackIntoTheFieldTypes) {
    for (AutoTapDelivery delivery :
         {AutoTapDelivery::STYLUS, AutoTapDelivery::STYLUS_MOVING, AutoTapDelivery::ATOMIC}) {
        SCOPED_TRACE(delivery == AutoTapDelivery::STYLUS          ? "stylus"
                     : delivery == AutoTapDelivery::STYLUS_MOVING ? "stylus with moves"
                                                                  : "tap at once");
        Begin({{"EDITCTRL", BOUND_FIELD}, {"ALLOWEDITS", "1"}, {"TIMEFORMAT", "2"}}, "9:05 PM", false);
        if (HasFatalFailure()) return;
        uint32_t button = host().AddButton(form, 20, "Go", sfxhost::Rect{130, 100, 200, 130});
        ASSERT_TRUE(host().OpenForm(form));
        host().RunMessages();
        host().Record(true);
        AutoSetTapDelivery(delivery);

        WhenPickerOpens(PressOk());
        TapField(edit);
        ASSERT_TRUE(seen.Opened);
        EXPECT_EQ(host().ControlText(edit), "21:05");
        ASSERT_EQ(Record()->LastFocus, host().FocusValue(edit));

        host().SetFocusControl(button);
        host().RunMessages();
        ASSERT_EQ(GetFocus(), host().ControlWindow(button));
        EXPECT_EQ(Record()->LastFocus, host().FocusValue(edit)) << "the button is no edit field";

        host().ClearCalls();
        WhenPickerOpens();  // ends a picker that should not open
        ASSERT_TRUE(AutoTapWindow(host().ControlWindow(edit)));
        AutoType("7");
        host().RunMessages();

        EXPECT_FALSE(seen.Opened) << "no picker";
        EXPECT_EQ(host().FocusControl(), edit) << "the focus in the field";
        EXPECT_EQ(Record()->LastFocus, host().FocusValue(edit));
        EXPECT_NE(host().ControlText(edit).find('7'), std::string::npos)
            << "typed into the field: " << host().ControlText(edit);
        RECT r;
        GetClientRect(host().ControlWindow(edit), &r);
        std::vector<sfxhost::ServiceCall> hits = CallsOf(sfxhost::SLOT_HIT_TEST_CONTROL);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].Args[1], (uintptr_t)(r.right / 2)) << "the tap's own point";
        EXPECT_EQ(hits[0].Args[2], (uintptr_t)(r.bottom / 2)) << "the tap's own point";
        EXPECT_EQ(hits[0].Result & 0xFF, 1u) << "inside the field";
    }
}

}  // namespace
}  // namespace e2e
