// The picker opened by a click on the bound field of the host's running form,
// on the real Windows API: the host's message loop hands the click and the
// field's EN_SETFOCUS to the module's filter, the picker opens over the
// disabled form, and the chosen time is written back into the field in each
// of the nine pictures and in the system's own format from GetTimeFormatW.
#include "wine_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>

using namespace winetest;
using ::testing::ElementsAre;

namespace {

const char BOUND[] = "%F001.C012";


std::string SystemTimeText(WORD hour, WORD minute) {
    SYSTEMTIME time;
    memset(&time, 0, sizeof time);
    time.wYear = 1904;
    time.wMonth = 1;
    time.wDay = 1;
    time.wHour = hour;
    time.wMinute = minute;
    WCHAR text[32] = {0};
    GetTimeFormatW(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &time, nullptr, text, 32);
    return Narrow(text);
}


class BoundField : public WineScene {
protected:
    // The field's picker, with these properties and the field's text, tapped
    // and driven by these steps; the field's text afterwards.
    std::string TapAndPick(Properties properties, const std::string& fieldText,
                           std::vector<Step> steps, DialogSeen* seen = nullptr) {
        properties["EDITCTRL"] = BOUND;
        properties["FORMTITLE"] = "Start time";
        Begin(properties, fieldText);
        DialogSeen look = TapField(edit, "Start time", std::move(steps));
        if (seen) *seen = look;
        EXPECT_TRUE(look.Opened) << "the picker opened";
        EXPECT_FALSE(look.OwnerEnabled) << "the form is disabled while the picker is up";
        EXPECT_TRUE(IsWindowEnabled(FormWindow())) << "and enabled again";
        return host().ControlText(edit);
    }

    std::string SetTextBrief(const std::string& text) {
        return "SetControlText " + sfxhost::Hex(host().FocusValue(edit)) + " \"" + text + "\" " +
               std::to_string(text.size());
    }
};


TEST_F(BoundField, ATapOpensThePickerAndEnterWritesTheTime) {
    DialogSeen seen;
    std::string text = TapAndPick({{"TIMEFORMAT", "2"}}, "9:05 PM", {Press(VK_RETURN)}, &seen);
    EXPECT_EQ(text, "21:05");
    EXPECT_EQ(seen.Caption, "Start time");
    EXPECT_EQ(seen.Owner, FormWindow());
    EXPECT_EQ(seen.HourSel, 21);
    EXPECT_EQ(seen.HourTop, 14);
    EXPECT_EQ(seen.MinSel, 0);
    EXPECT_EQ(seen.UnitSel, 5);

    std::vector<std::string> writes;
    for (const sfxhost::ServiceCall& call : CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT))
        writes.push_back(call.Brief());
    EXPECT_THAT(writes, ElementsAre(SetTextBrief("21:05")));
    ASSERT_EQ(host().TextChanges().size(), 1u);
    EXPECT_EQ(host().TextChanges()[0].Context, host().LastContext());
    EXPECT_EQ(GetFocus(), nullptr) << "edits are not allowed: the focus is released";

    // The filter saw the click on the field and the field's EN_SETFOCUS.
    EXPECT_TRUE(testscene::FilterSawTheTap(host(), edit, 12));
}


TEST_F(BoundField, EscapeLeavesTheFieldAsItWas) {
    EXPECT_EQ(TapAndPick({}, "9:05 PM", {Press(VK_ESCAPE)}), "9:05 PM");
    EXPECT_TRUE(CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT).empty());
    EXPECT_TRUE(host().TextChanges().empty());
    EXPECT_EQ(GetFocus(), nullptr);
}


// The field takes the mouse capture with the button-down of the tap. The
// filter leaves the tap's button-up queued, so the field gets it (the
// picker's loop dispatches it) and lets the capture go: the user's first
// click reaches the picker, on Windows and under Wine alike.
TEST_F(BoundField, ClickedRowsAndOkAreWrittenBack) {
    DialogSeen seen;
    std::vector<Step> steps = {ClickRow(IDC_HOUR_LIST, 16), ClickRow(IDC_MIN_LIST, 4),
                               ClickRow(IDC_MINUNIT_LIST, 2), ClickControl(IDOK)};
    EXPECT_EQ(TapAndPick({{"TIMEFORMAT", "2"}}, "9:05 PM", steps, &seen), "16:42");
    EXPECT_EQ(CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT).size(), 1u) << "one picker, one text";
    EXPECT_EQ(seen.Capture, nullptr) << "the field had its button-up and let the capture go";
}


TEST_F(BoundField, ADurationFieldGetsHoursAndMinutes) {
    EXPECT_EQ(TapAndPick({{"HMODE", "24"}, {"MMODE", "15"}}, "1:30",
                         {Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_DOWN),
                          Press(VK_RETURN)}),
              "1:45");
}


// Each picture, and the system's own format, for the preset taken as it is
// (21:05) and for a time the user chose with the keys (00:30).
struct PictureCase {
    const char* name;
    const char* timeFormat;  // the TIMEFORMAT property; null: none
    const char* evening;     // 21:05
    const char* midnight;    // 00:30
};

class BoundFieldPictures : public BoundField, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(BoundFieldPictures, WriteTheChosenTime) {
    const PictureCase& c = GetParam();
    Properties properties;
    if (c.timeFormat) properties["TIMEFORMAT"] = c.timeFormat;
    EXPECT_EQ(TapAndPick(properties, "9:05 PM", {Press(VK_RETURN)}), c.evening);
    // From 12:31 AM: past OK, Cancel and the two lists to the units, one up.
    EXPECT_EQ(TapAndPick(properties, "12:31 AM",
                         {Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB),
                          Press(VK_UP), Press(VK_RETURN)}),
              c.midnight);
}

INSTANTIATE_TEST_SUITE_P(
    Wine, BoundFieldPictures,
    ::testing::Values(PictureCase{"Picture0", "0", "9:05", "12:30"},
                      PictureCase{"Picture1", "1", "9:05 PM", "12:30 AM"},
                      PictureCase{"Picture2", "2", "21:05", "0:30"},
                      PictureCase{"Picture3", "3", "9.05", "12.30"},
                      PictureCase{"Picture4", "4", "9.05 PM", "12.30 AM"},
                      PictureCase{"Picture5", "5", "21.05", "0.30"},
                      PictureCase{"Picture6", "6", "9 PM", "12 AM"},
                      PictureCase{"Picture7", "7", "21", "0"},
                      PictureCase{"Picture8", "8", "21,05", "0,30"},
                      PictureCase{"SystemByDefault", nullptr, "9:05:00 PM", "12:30:00 AM"},
                      PictureCase{"SystemFor9", "9", "9:05:00 PM", "12:30:00 AM"},
                      PictureCase{"SystemForMinus1", "-1", "9:05:00 PM", "12:30:00 AM"}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });


// ---- The road of one tap, and what the picker's end leaves -------------------

// The trigger asks the host for the record before every access to a field,
// the bound control included: before GetFocusControl, ControlKey and
// GetControlText, and for each setting the picker reads before its loop.
TEST_F(BoundField, TheRecordIsAskedForAnewBeforeEachAccess) {
    TapAndPick({{"TIMEFORMAT", "2"}}, "9:05 PM", {Press(VK_RETURN)});
    std::vector<std::string> briefs = host().Briefs();
    auto focus = std::find(briefs.begin(), briefs.end(), "GetFocusControl");
    ASSERT_NE(focus, briefs.end());
    ASSERT_NE(focus, briefs.begin());
    const std::string I = "GetInstanceData";
    std::vector<std::string> trigger(focus - 1, briefs.end());
    trigger.resize(std::min<size_t>(trigger.size(), 17));
    EXPECT_THAT(trigger, ElementsAre(I, "GetFocusControl", I,
                                     "ControlKey " + sfxhost::Hex(edit) + " -1", I, I, I,
                                     "GetControlText " + sfxhost::Hex(edit),
                                     I, I, I,    // EmptyOnly, UseCurrTime, FormTitle
                                     I, I, I,    // HMode for the preset, HMode and MMode for the run
                                     I, I, I));  // the dialog filled: HMode, MMode, StartPos
}


// A push button on the running form clicks on a real click, with one picker
// on the form and with two: the filters leave the button-up to the button.
TEST_F(BoundField, AClickOnAButtonClicksItWithPickersOnTheForm) {
    for (int pickers : {1, 2}) {
        SCOPED_TRACE(std::to_string(pickers) + " pickers");
        Begin({{"EDITCTRL", BOUND}});
        host().CloseForm(form);
        if (pickers == 2) host().AddExtension(form, 4, {{"EDITCTRL", "%F001.C013"}});
        uint32_t button = host().AddButton(form, 20, "Go", sfxhost::Rect{130, 100, 200, 130});
        ASSERT_TRUE(host().OpenForm(form));
        SetForegroundWindow(FormWindow());
        host().RunMessages();
        host().ClearCalls();
        Click(CenterOf(host().ControlWindow(button)));
        for (int i = 0; i < 100 && host().Clicks(button) == 0; i++) {
            Sleep(10);
            host().RunMessages();
        }
        EXPECT_EQ(host().Clicks(button), 1) << "the button clicked";
        EXPECT_EQ(CallsOf(sfxhost::SLOT_HIT_TEST_CONTROL).size(), (size_t)pickers)
            << "each picker tested the tap";
        EXPECT_EQ(FindWindowW(L"#32770", nullptr), nullptr) << "no picker opened";
    }
}


// A quit posted while the field's picker is up ends it as cancelled and
// reaches the host's loop with its code; the field keeps its text.
TEST_F(BoundField, AQuitWhileThePickerIsUpCancelsIt) {
    std::string text = TapAndPick({{"TIMEFORMAT", "2"}}, "9:05 PM", {[](HWND) { PostQuitMessage(7); }});
    EXPECT_EQ(text, "9:05 PM");
    EXPECT_THAT(host().Quits(), ElementsAre(7));
    EXPECT_TRUE(CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT).empty());
    EXPECT_TRUE(host().TextChanges().empty());
    EXPECT_EQ(FindWindowW(L"#32770", L"Start time"), nullptr) << "the picker is gone";
}


// The instance destroyed, or the form closed, from inside the picker's loop:
// nothing is written into the (duration) field, nothing told.
TEST_F(BoundField, NothingIsWrittenWhenTheInstanceIsGone) {
    struct Case {
        const char* what;
        bool closeForm;
    };
    for (const Case& c : {Case{"the instance destroyed, then Enter", false}, Case{"the form closed", true}}) {
        SCOPED_TRACE(c.what);
        Properties properties = {{"EDITCTRL", BOUND}, {"HMODE", "24"}, {"FORMTITLE", "Start time"}};
        Begin(properties, "1:30");
        std::vector<Step> steps;
        if (c.closeForm) {
            steps.push_back([this](HWND) { PostMessageW(FormWindow(), WM_CLOSE, 0, 0); });
        } else {
            steps.push_back([this](HWND) { EXPECT_TRUE(host().DestroyInstance(picker)); });
            steps.push_back(Press(VK_RETURN));
        }
        DialogSeen seen = TapField(edit, "Start time", steps);
        for (int i = 0; i < 200 && FindWindowW(L"#32770", L"Start time"); i++) {
            Sleep(10);
            host().RunMessages();
        }
        EXPECT_TRUE(seen.Opened);
        EXPECT_EQ(FindWindowW(L"#32770", L"Start time"), nullptr) << "the picker is gone";
        EXPECT_EQ(host().InstanceData(picker), nullptr);
        EXPECT_EQ(host().ControlText(edit), "1:30");
        EXPECT_TRUE(CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT).empty());
        EXPECT_TRUE(host().TextChanges().empty());
    }
}


// The user's PM designator, changed for the length of one test and put back.
class UserPm {
public:
    explicit UserPm(const wchar_t* pm) {
        saved_ok_ = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, saved_, 32) > 0;
        set_ = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, pm) != 0;
    }
    ~UserPm() {
        if (set_ && saved_ok_) SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S2359, saved_);
    }
    bool Set() const { return set_ && saved_ok_; }

private:
    wchar_t saved_[32] = {0};
    bool saved_ok_ = false, set_ = false;
};


// A time whose text would not fit the field's 11 characters (the user's PM
// designator is long) is not written, cut or whole: the field keeps its
// text and the host is told of no change. One that fits is written.
TEST_F(BoundField, ATimeTooLongForTheFieldIsNotWritten) {
    struct Case {
        const wchar_t* pm;
        const char* written;  // null: the field keeps its text
    };
    for (const Case& c : {Case{L"PMPMPMPM", nullptr}, Case{L"PMPMPM", "9:05 PMPMPM"}}) {
        SCOPED_TRACE(c.written ? c.written : "too long");
        UserPm pm(c.pm);
        ASSERT_TRUE(pm.Set()) << "the user's PM designator could not be changed";
        std::string text = TapAndPick({{"TIMEFORMAT", "1"}}, "9:05 PM", {Press(VK_RETURN)});
        EXPECT_EQ(text, c.written ? c.written : "9:05 PM");
        EXPECT_EQ(CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT).size(), c.written ? 1u : 0u);
        EXPECT_EQ(host().TextChanges().size(), c.written ? 1u : 0u);
    }
}


// With edits allowed the focus is in the field after picking (the form,
// active again, gives it back and the trigger leaves it); without, no
// window has it.
TEST_F(BoundField, TheFocusAfterPicking) {
    for (bool allow : {true, false}) {
        SCOPED_TRACE(allow ? "edits allowed" : "edits not allowed");
        std::string text = TapAndPick({{"TIMEFORMAT", "2"}, {"ALLOWEDITS", allow ? "1" : "0"}},
                                      "9:05 PM", {Press(VK_RETURN)});
        EXPECT_EQ(text, "21:05");
        if (allow) {
            EXPECT_EQ(GetFocus(), host().ControlWindow(edit));
            EXPECT_EQ(host().FocusControl(), edit);
        } else {
            EXPECT_EQ(GetFocus(), nullptr);
        }
        EXPECT_EQ(CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT).size(), 1u) << "one picker, one text";
    }
}


// The system format above is the one of the session's en-US locale, as the
// real GetTimeFormatW writes it.
TEST(WineLocale, TheSessionIsEnUsAndItsTimeFormatIsTheOneExpected) {
    WCHAR name[LOCALE_NAME_MAX_LENGTH] = {0};
    ASSERT_GT(GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH), 0);
    EXPECT_EQ(Narrow(name), "en-US");
    EXPECT_EQ(SystemTimeText(21, 5), "9:05:00 PM");
    EXPECT_EQ(SystemTimeText(0, 30), "12:30:00 AM");
}

}  // namespace
