// quit_order_cases.h: the user's taps and the application's quits in every
// order that can meet in the queue before the picker's loop reads the quit,
// played on a bound field of the running form. Each case says what the
// field holds afterwards and which quits the application posted are left
// for the host's loop, under both readings of the device's PostQuitMessage:
// one quit request per thread (the last code wins) and a WM_QUIT of its own
// per call. The steps are queued together: the layer's automation turns
// them into messages as the loop reads, the real Windows API gets them in
// one go.
#ifndef TESTS_SUPPORT_QUIT_ORDER_CASES_H
#define TESTS_SUPPORT_QUIT_ORDER_CASES_H

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bound_field_cases.h"

namespace testscene {

struct QuitOrderCase {
    const char* what;
    PickerSteps steps;
    std::string written;             // the field's text afterwards; "" for unchanged
    std::vector<int> oneFlagQuits;   // left for the host's loop, one quit request
    std::vector<int> queuedQuits;    // left for the host's loop, a queue of quits
    bool formCloses = false;
};

// The bound field with its text "9:05 PM", written "21:05" on OK.
inline std::vector<QuitOrderCase> QuitOrders() {
    const PickerStep ok = PressButton(IDOK), cancel = PressButton(IDCANCEL);
    return {
        {"OK, OK", {ok, ok}, "21:05", {}, {}},
        {"OK, Cancel", {ok, cancel}, "21:05", {}, {}},
        {"Cancel, OK", {cancel, ok}, "", {}, {}},
        {"Cancel, Cancel", {cancel, cancel}, "", {}, {}},
        {"OK, then a minute row", {ok, ChooseRow(sfxhost::DIALOG_MINUTE_LIST, 3)}, "21:05", {}, {}},
        {"OK, then Esc", {ok, PressKey(VK_ESCAPE)}, "21:05", {}, {}},
        {"a quit 7 from the application, then OK", {AppQuit(7), ok}, "", {7}, {7}},
        {"a quit 1 from the application, then OK", {AppQuit(1), ok}, "", {1}, {1}},
        {"OK, then a quit 7 from the application", {ok, AppQuit(7)}, "21:05", {7}, {7}},
        // Under one quit request a quit with OK's code right after OK's is
        // the same request: nothing tells the two apart.
        {"OK, then a quit 1 from the application", {ok, AppQuit(1)}, "21:05", {}, {1}},
        {"Cancel, then a quit 1 from the application", {cancel, AppQuit(1)}, "", {1}, {1}},
        {"OK, then the form closed", {ok, AppClosesForm()}, "", {}, {}, true},
        {"OK, OK, then the form closed", {ok, ok, AppClosesForm()}, "", {}, {}, true},
        {"OK, a quit 4 from the application, then the form closed", {ok, AppQuit(4), AppClosesForm()},
         "", {4}, {4}, true},
    };
}


// Each case on a fresh scene of the driver, after the tap: quitsLeft runs
// the host's loop until its queue is dry and gives the codes of every
// WM_QUIT it took since the scene began; formOpen says whether the form is
// still open. queued: the quits expected are those of a queue of quits.
inline void RunQuitOrders(BoundFieldDriver& driver, const std::vector<QuitOrderCase>& cases,
                          const std::function<std::vector<int>()>& quitsLeft,
                          const std::function<bool()>& formOpen, bool queued) {
    for (const QuitOrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        Properties properties = Bound({{"TIMEFORMAT", "2"}, {"FORMTITLE", PICKER_TITLE}});
        driver.BeginScene(properties, "9:05 PM");
        if (::testing::Test::HasFatalFailure()) return;
        sfxhost::Host& host = driver.SceneHost();
        const SceneIds ids = driver.Ids();
        PickerSeen seen = driver.TapBoundField(c.steps);
        EXPECT_TRUE(seen.Opened) << "the picker opened";
        std::vector<int> quits = quitsLeft();
        EXPECT_EQ(quits, queued ? c.queuedQuits : c.oneFlagQuits) << "the application's quits, and no other";
        EXPECT_EQ(formOpen(), !c.formCloses) << "the form open";
        std::vector<std::string> writes = BriefsOf(host, sfxhost::SLOT_SET_CONTROL_TEXT);
        EXPECT_EQ(writes.size(), c.written.empty() ? 0u : 1u) << "one run, at most one text";
        EXPECT_EQ(host.TextChanges().size(), c.written.empty() ? 0u : 1u);
        if (c.formCloses) continue;
        EXPECT_EQ(host.ControlText(ids.edit), c.written.empty() ? "9:05 PM" : c.written);
        EXPECT_TRUE(IsWindowEnabled(host.FormWindow(ids.form))) << "the form enabled again";
        EXPECT_EQ(GetFocus(), nullptr) << "edits not allowed: the focus released";
    }
}

}  // namespace testscene

#endif
