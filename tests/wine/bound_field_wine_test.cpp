// The picker opened by a click on the bound field of the host's running form,
// on the real Windows API: the host's message loop hands the click and the
// field's EN_SETFOCUS to the module's filter, the picker opens over the
// disabled form, and the chosen time is written back into the field: the
// bound-field cases of the layer's suite, played with real input, and what
// only the real Windows API shows.
#include "wine_fixture.h"
#include "quit_order_cases.h"

#include <gmock/gmock.h>

#include <algorithm>

using namespace winetest;
using ::testing::ElementsAre;

namespace {

using testscene::BOUND_FIELD;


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
                           std::vector<Step> steps) {
        properties["EDITCTRL"] = BOUND_FIELD;
        properties["FORMTITLE"] = "Start time";
        Begin(properties, fieldText);
        DialogSeen look = TapField(edit, "Start time", std::move(steps));
        EXPECT_TRUE(look.Opened) << "the picker opened";
        EXPECT_FALSE(look.OwnerEnabled) << "the form is disabled while the picker is up";
        EXPECT_TRUE(IsWindowEnabled(FormWindow())) << "and enabled again";
        return host().ControlText(edit);
    }
};


// The bound-field cases shared with the layer's suite, through SendInput:
// taps as clicks (the button-up queued with the button-down), and as a
// stylus gives them (the button-up only after the button-down was taken).
class BoundFieldCases : public WineScene, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { stylusTaps = GetParam(); }
};

TEST_P(BoundFieldCases, PathsThroughTheTrigger) { testscene::RunBoundFieldCases(*this, testscene::TriggerPaths()); }

TEST_P(BoundFieldCases, TimesAreWrittenInTheFormatOfTheControl) {
    testscene::RunBoundFieldCases(*this, testscene::WrittenFormats());
}

TEST_P(BoundFieldCases, DurationsAreWrittenAsHoursAndMinutes) {
    testscene::RunBoundFieldCases(*this, testscene::WrittenDurations());
}

INSTANTIATE_TEST_SUITE_P(Taps, BoundFieldCases, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Stylus" : "Click");
                         });


// The user's clicks and the application's quits queued together while the
// field's picker is up. The desktop keeps one quit request per thread and
// hands it out ahead of the input: the picker's quit ends its loop before
// the input behind OK, which the host's loop then takes.
class QuitOrders : public WineScene {
protected:
    void SetUp() override {
        stepsTogether = true;
        AppWindows::Make();
    }
    void TearDown() override {
        WineScene::TearDown();
        AppWindows::Destroy();
    }
    void BeginScene(const Properties& properties, const std::string& text) override {
        WineScene::BeginScene(properties, text);
        AppWindows::Form = FormWindow();
    }
    std::vector<int> QuitsLeft() {
        for (int i = 0; i < 20; i++) {
            Sleep(10);
            host().RunMessages();
        }
        return host().Quits();
    }
};

TEST_F(QuitOrders, OneRunLeavesOnlyTheApplicationsQuits) {
    testscene::RunQuitOrders(
        *this, testscene::QuitOrders(), [this] { return QuitsLeft(); },
        [this] { return IsWindow(FormWindow()) != 0; }, testscene::QuitReading::DESKTOP);
}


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
    trigger.resize(std::min<size_t>(trigger.size(), 18));
    EXPECT_THAT(trigger, ElementsAre(I, "GetFocusControl", I,
                                     "ControlKey " + sfxhost::Hex(edit) + " -1", I, I, I,
                                     "GetControlText " + sfxhost::Hex(edit),
                                     I, I, I,    // EmptyOnly, UseCurrTime, FormTitle
                                     I, I, I,    // HMode for the preset, HMode and MMode for the run
                                     I, I, I, I));  // the dialog filled: HMode, MMode,
                                                    // HourLabels, StartPos
}


// A push button on the running form clicks on a real click, with one picker
// on the form and with two: the filters leave the button-up to the button.
TEST_F(BoundField, AClickOnAButtonClicksItWithPickersOnTheForm) {
    for (int pickers : {1, 2}) {
        SCOPED_TRACE(std::to_string(pickers) + " pickers");
        Begin({{"EDITCTRL", BOUND_FIELD}});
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
        Properties properties = {{"EDITCTRL", BOUND_FIELD}, {"HMODE", "24"}, {"FORMTITLE", "Start time"}};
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
    wchar_t saved_[32] = {0};  // as long as a designator can be
    bool saved_ok_ = false, set_ = false;
};


// A time whose text would not fit the module's 31 units (the user's PM
// designator is long) is not written, cut or whole: the field keeps its
// text and the host is told of no change. One that fits is written, also
// past the 11 characters that once were the limit.
TEST_F(BoundField, ATimeTooLongForTheFieldIsNotWritten) {
    struct Case {
        std::wstring pm;
        const char* written;  // null: the field keeps its text
    };
    const std::string pm26 = "9:05 " + std::string(26, 'Z');
    for (const Case& c : {Case{std::wstring(27, L'Z'), nullptr}, Case{std::wstring(26, L'Z'), pm26.c_str()},
                          Case{L"PMPMPMPM", "9:05 PMPMPMPM"}}) {
        SCOPED_TRACE(c.written ? c.written : "too long");
        UserPm pm(c.pm.c_str());
        ASSERT_TRUE(pm.Set()) << "the user's PM designator could not be changed";
        std::string text = TapAndPick({{"TIMEFORMAT", "1"}}, "9:05 PM", {Press(VK_RETURN)});
        EXPECT_EQ(text, c.written ? c.written : "9:05 PM");
        EXPECT_EQ(CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT).size(), c.written ? 1u : 0u);
        EXPECT_EQ(host().TextChanges().size(), c.written ? 1u : 0u);
    }
}


// The system format of the shared cases is the one of the session's en-US
// locale, as the real GetTimeFormatW writes it.
TEST(WineLocale, TheSessionIsEnUsAndItsTimeFormatIsTheOneExpected) {
    WCHAR name[LOCALE_NAME_MAX_LENGTH] = {0};
    ASSERT_GT(GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH), 0);
    EXPECT_EQ(Narrow(name), "en-US");
    EXPECT_EQ(SystemTimeText(21, 5), "9:05:00 PM");
    EXPECT_EQ(SystemTimeText(0, 30), "12:30:00 AM");
}

}  // namespace
