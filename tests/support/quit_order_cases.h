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
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bound_field_cases.h"

namespace testscene {

// How the system hands out WM_QUIT: the device's order (input before the
// quit) with one quit request per thread or with a queue of quits, or the
// desktop's (Wine's): one request, handed out ahead of the input.
enum class QuitReading { ONE_FLAG, QUEUED, DESKTOP };

struct QuitOrderCase {
    const char* what = "";
    PickerSteps steps;
    std::string written;             // the field's text afterwards; "" for unchanged
    std::vector<int> oneFlagQuits;   // left for the host's loop, one quit request
    std::vector<int> queuedQuits;    // left for the host's loop, a queue of quits
    bool formCloses = false;
    // On the desktop the picker's quit comes ahead of the input behind OK,
    // which the host's loop then takes: where that changes the outcome, the
    // text and the quits there.
    bool desktopDiffers = false;
    std::string desktopWritten;
    std::vector<int> desktopQuits;

    QuitOrderCase& OnTheDesktop(std::string text, std::vector<int> quits) {
        desktopDiffers = true;
        desktopWritten = std::move(text);
        desktopQuits = std::move(quits);
        return *this;
    }
};

inline QuitOrderCase Order(const char* what, PickerSteps steps, std::string written,
                           std::vector<int> oneFlagQuits, std::vector<int> queuedQuits,
                           bool formCloses = false) {
    QuitOrderCase c;
    c.what = what;
    c.steps = std::move(steps);
    c.written = std::move(written);
    c.oneFlagQuits = std::move(oneFlagQuits);
    c.queuedQuits = std::move(queuedQuits);
    c.formCloses = formCloses;
    return c;
}

// The bound field with its text "9:05 PM", written "21:05" on OK.
inline std::vector<QuitOrderCase> QuitOrders() {
    const PickerStep ok = PressButton(IDOK), cancel = PressButton(IDCANCEL);
    return {
        Order("OK, OK", {ok, ok}, "21:05", {}, {}),
        Order("OK, Cancel", {ok, cancel}, "21:05", {}, {}),
        Order("Cancel, OK", {cancel, ok}, "", {}, {}),
        Order("Cancel, Cancel", {cancel, cancel}, "", {}, {}),
        Order("OK, then a minute row", {ok, ChooseRow(sfxhost::DIALOG_MINUTE_LIST, 3)}, "21:05", {}, {}),
        Order("OK, then Esc", {ok, PressKey(VK_ESCAPE)}, "21:05", {}, {}),
        Order("a quit 7 from the application, then OK", {AppQuit(7), ok}, "", {7}, {7}),
        Order("a quit 1 from the application, then OK", {AppQuit(1), ok}, "", {1}, {1}),
        Order("OK, then a quit 7 from the application", {ok, AppQuit(7)}, "21:05", {7}, {7}),
        // Under one quit request a quit with OK's code right after OK's is
        // the same request: nothing tells the two apart. On the desktop the
        // picker has ended before the application's quit.
        Order("OK, then a quit 1 from the application", {ok, AppQuit(1)}, "21:05", {}, {1})
            .OnTheDesktop("21:05", {1}),
        Order("Cancel, then a quit 1 from the application", {cancel, AppQuit(1)}, "", {1}, {1}),
        // The form closed takes the picker with it; on the desktop OK's quit
        // ends the picker first, and the form closes after the text is written.
        Order("OK, then the form closed", {ok, AppClosesForm()}, "", {}, {}, true).OnTheDesktop("21:05", {}),
        Order("OK, OK, then the form closed", {ok, ok, AppClosesForm()}, "", {}, {}, true)
            .OnTheDesktop("21:05", {}),
        Order("OK, a quit 4 from the application, then the form closed", {ok, AppQuit(4), AppClosesForm()},
              "", {4}, {4}, true)
            .OnTheDesktop("21:05", {4}),
        Order("Cancel, then the form closed", {cancel, AppClosesForm()}, "", {}, {}, true),
    };
}


// Each case on a fresh scene of the driver, after the tap: quitsLeft runs
// the host's loop until its queue is dry and gives the codes of every
// WM_QUIT it took since the scene began; formOpen says whether the form is
// still open.
inline void RunQuitOrders(BoundFieldDriver& driver, const std::vector<QuitOrderCase>& cases,
                          const std::function<std::vector<int>()>& quitsLeft,
                          const std::function<bool()>& formOpen, QuitReading reading) {
    for (const QuitOrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        Properties properties = Bound({{"TIMEFORMAT", "2"}, {"FORMTITLE", PICKER_TITLE}});
        driver.BeginScene(properties, "9:05 PM");
        if (::testing::Test::HasFatalFailure()) return;
        sfxhost::Host& host = driver.SceneHost();
        const SceneIds ids = driver.Ids();
        PickerSeen seen = driver.TapBoundField(c.steps);
        EXPECT_TRUE(seen.Opened) << "the picker opened";
        const bool desktop = reading == QuitReading::DESKTOP && c.desktopDiffers;
        const std::string written = desktop ? c.desktopWritten : c.written;
        const std::vector<int>& want = desktop                            ? c.desktopQuits
                                       : reading == QuitReading::QUEUED ? c.queuedQuits
                                                                        : c.oneFlagQuits;
        std::vector<int> quits = quitsLeft();
        EXPECT_EQ(quits, want) << "the application's quits, and no other";
        EXPECT_EQ(formOpen(), !c.formCloses) << "the form open";
        std::vector<std::string> writes = BriefsOf(host, sfxhost::SLOT_SET_CONTROL_TEXT);
        EXPECT_EQ(writes.size(), written.empty() ? 0u : 1u) << "one run, at most one text";
        EXPECT_EQ(host.TextChanges().size(), written.empty() ? 0u : 1u);
        if (c.formCloses) continue;
        EXPECT_EQ(host.ControlText(ids.edit), written.empty() ? "9:05 PM" : written);
        EXPECT_TRUE(IsWindowEnabled(host.FormWindow(ids.form))) << "the form enabled again";
        EXPECT_EQ(GetFocus(), nullptr) << "edits not allowed: the focus released";
    }
}

}  // namespace testscene

#endif
