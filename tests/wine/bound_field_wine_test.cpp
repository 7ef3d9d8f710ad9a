// The picker opened by a click on the bound field of the host's running form,
// on the real Windows API: the host's message loop hands the click and the
// field's EN_SETFOCUS to the module's filter, the picker opens over the
// disabled form, and the chosen time is written back into the field in each
// of the nine pictures and in the system's own format from GetTimeFormatW.
#include "wine_fixture.h"

#include <gmock/gmock.h>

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
    bool click = false, setfocus = false;
    for (const sfxhost::FilterCall& call : host().FilterCalls()) {
        EXPECT_EQ(call.Handled, 0) << "message 0x" << std::hex << call.Message;
        if (call.Message == WM_LBUTTONDOWN && call.Window == host().ControlWindow(edit)) click = true;
        if (call.Message == WM_COMMAND && HIWORD(call.WParam) == EN_SETFOCUS &&
            LOWORD(call.WParam) == 12)
            setfocus = true;
    }
    EXPECT_TRUE(click);
    EXPECT_TRUE(setfocus);
}


TEST_F(BoundField, EscapeLeavesTheFieldAsItWas) {
    EXPECT_EQ(TapAndPick({}, "9:05 PM", {Press(VK_ESCAPE)}), "9:05 PM");
    EXPECT_TRUE(CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT).empty());
    EXPECT_TRUE(host().TextChanges().empty());
    EXPECT_EQ(GetFocus(), nullptr);
}


// The field took the mouse capture with the button-down of the tap, and the
// filter took the button-up off the queue. Disabling the form sends it
// WM_CANCELMODE, whose default handling releases the capture on Windows, so
// the user's first click reaches the picker. Wine releases it only when the
// form itself holds it: there the field keeps the capture, and the first
// click goes to the field, which lets it go.
TEST_F(BoundField, ClickedRowsAndOkAreWrittenBack) {
    DialogSeen seen;
    std::vector<Step> steps = {ClickRow(IDC_HOUR_LIST, 16), ClickRow(IDC_MIN_LIST, 4),
                               ClickRow(IDC_MINUNIT_LIST, 2), ClickControl(IDOK)};
    if (RunningOnWine()) steps.insert(steps.begin(), ClickAt(200, 5));
    EXPECT_EQ(TapAndPick({{"TIMEFORMAT", "2"}}, "9:05 PM", steps, &seen), "16:42");
    EXPECT_EQ(CallsOf(sfxhost::SLOT_SET_CONTROL_TEXT).size(), 1u) << "one picker, one text";
    if (RunningOnWine())
        EXPECT_EQ(seen.Capture, host().ControlWindow(edit)) << "Wine: the field keeps the capture";
    else
        EXPECT_EQ(seen.Capture, nullptr) << "disabling the form released the capture";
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
