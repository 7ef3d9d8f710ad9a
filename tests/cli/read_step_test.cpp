// One scenario line at a time through ReadStep: the fields each line gives,
// or the reason it is refused, against a small form (fields 12 and 13,
// picker 3) and a list of locale names of the test's own.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "cli_scenario.h"

namespace {

using cli::Step;
using cli::StepKind;

cli::FormSpec SmallForm() {
    cli::FormSpec form;
    form.Path = "small.form";
    cli::EditSpec start, end;
    start.Number = 12, start.Left = 80, start.Top = 20, start.Right = 150, start.Bottom = 36;
    end.Number = 13, end.Left = 80, end.Top = 44, end.Right = 150, end.Bottom = 60;
    form.Edits = {start, end};
    cli::PickerSpec picker;
    picker.Number = 3;
    form.Pickers = {picker};
    return form;
}

const std::vector<std::string> LOCALES = {"en-US", "de-DE"};

struct Case {
    const char* Text;
    bool Lenient;      // play's command line
    bool DialogOpen;   // play, with the picker open
    const char* Why;   // null: read; else the start of the refusal
    std::function<void(const Step&)> Fields;
};

void NoFields(const Step&) {}

const Case CASES[] = {
    {"tap 12", false, false, nullptr,
     [](const Step& s) {
         EXPECT_EQ(s.Kind, StepKind::TAP_FIELD);
         EXPECT_EQ(s.Field, 12);
         EXPECT_TRUE(s.IsAction());
     }},
    {"tap 10 319", false, false, nullptr,
     [](const Step& s) {
         EXPECT_EQ(s.Kind, StepKind::TAP_POINT);
         EXPECT_EQ(s.X, 10);
         EXPECT_EQ(s.Y, 319);
     }},
    {"tap 240 0", false, false, "tap takes an edit field's number, or a point X Y of the form (0 to 239, 0 to 319)",
     NoFields},
    {"tap 99", false, false, "no edit field 99 on the form (its fields: 12, 13)", NoFields},
    {"key shift+Tab Enter", false, false, nullptr,
     [](const Step& s) {
         EXPECT_EQ(s.Kind, StepKind::KEY);
         ASSERT_EQ(s.Keys.size(), 2u);
         EXPECT_EQ(s.Keys[0].Code, (UINT)VK_TAB);
         EXPECT_TRUE(s.Keys[0].Shift);
         EXPECT_EQ(s.Keys[0].Name, "shift+Tab");
         EXPECT_EQ(s.Keys[1].Code, (UINT)VK_RETURN);
         EXPECT_FALSE(s.Keys[1].Shift);
     }},
    {"key Tab Frob", false, false, "unknown key 'Frob' (keys: Tab Enter", NoFields},
    {"type \"9:30\"", false, false, nullptr,
     [](const Step& s) {
         EXPECT_EQ(s.Kind, StepKind::TYPE);
         EXPECT_EQ(s.Text, "9:30");
     }},
    {"type 9:30", false, false, "write type \"TEXT\"", NoFields},
    {"type 9:30", true, false, nullptr, [](const Step& s) { EXPECT_EQ(s.Text, "9:30"); }},
    {"call 3 1 9 30 \"Start\"", false, false, nullptr,
     [](const Step& s) {
         EXPECT_EQ(s.Control, 3);
         EXPECT_EQ(s.Method, 1);
         ASSERT_EQ(s.Args.size(), 3u);
         EXPECT_EQ(s.Args[1].Number, 30);
         EXPECT_TRUE(s.Args[2].IsString);
         EXPECT_EQ(s.Args[2].Text, "Start");
     }},
    {"call 3 1 9 30 Start", false, false, "argument 3 of method 1 is a text: write it in double quotes", NoFields},
    {"call 4 1", false, false, "no picker control 4 on the form (its pickers: 3)", NoFields},
    // The weekday comes from the system's calendar: 2024-02-29 was a Thursday.
    {"clock 21:30:05 2024-02-29", false, false, nullptr,
     [](const Step& s) {
         EXPECT_EQ(s.Kind, StepKind::CLOCK);
         EXPECT_EQ(s.Clock.wYear, 2024);
         EXPECT_EQ(s.Clock.wMonth, 2);
         EXPECT_EQ(s.Clock.wDay, 29);
         EXPECT_EQ(s.Clock.wDayOfWeek, 4);
         EXPECT_EQ(s.Clock.wHour, 21);
         EXPECT_EQ(s.Clock.wMinute, 30);
         EXPECT_EQ(s.Clock.wSecond, 5);
     }},
    {"clock 2039-12-31 0:00", false, false, nullptr,
     [](const Step& s) {
         EXPECT_EQ(s.Clock.wDay, 31);
         EXPECT_EQ(s.Clock.wDayOfWeek, 6);  // a Saturday
     }},
    {"clock 8:00", false, false, nullptr,
     [](const Step& s) {
         EXPECT_EQ(s.Clock.wYear, 2024);
         EXPECT_EQ(s.Clock.wDay, 15);
         EXPECT_EQ(s.Clock.wDayOfWeek, 1);  // 2024-01-15, a Monday
     }},
    {"clock real", false, false, nullptr, [](const Step& s) { EXPECT_EQ(s.Kind, StepKind::CLOCK_REAL); }},
    {"clock 9:30 PM", false, false, "'PM': 12-hour times are not taken", NoFields},
    {"clock 12:00 15.01.2024", false, false, "'15.01.2024' is not a date of the form YYYY-MM-DD", NoFields},
    {"clock -1:00", false, false, "'-1:00' is not a time of day", NoFields},
    {"clock 2023-02-29 8:00", false, false, "the date 2023-02-29 does not exist: February 2023 has 28 days", NoFields},
    {"clock 8:00 9:00", false, false, "clock takes one time of day, not two", NoFields},
    {"locale de-DE", false, false, nullptr,
     [](const Step& s) {
         EXPECT_EQ(s.Kind, StepKind::LOCALE);
         EXPECT_EQ(s.Text, "de-DE");
     }},
    // The names the reader is handed, not the system's.
    {"locale ko-KR", false, false, "no locale 'ko-KR' (there are en-US, de-DE)", NoFields},
    {"expect text 12 contains \"PM\"", false, false, nullptr,
     [](const Step& s) {
         EXPECT_TRUE(s.Contains);
         EXPECT_EQ(s.Text, "PM");
         EXPECT_EQ(s.Field, 12);
     }},
    {"expect text 12 \"9:05 PM\"", false, false, nullptr, [](const Step& s) { EXPECT_FALSE(s.Contains); }},
    {"expect focus none", false, false, nullptr, [](const Step& s) { EXPECT_EQ(s.Field, 0); }},
    {"expect frob", false, false, "unknown expectation 'frob' (expect text, focus, result, error, message)",
     NoFields},
    {"dialog tap min \"45\"", false, false, nullptr,
     [](const Step& s) {
         EXPECT_EQ(s.Kind, StepKind::DIALOG_TAP_ROW);
         EXPECT_STREQ(s.List->Name, "min");
         EXPECT_EQ(s.Row, -1);
         EXPECT_EQ(s.RowText, "45");
         EXPECT_TRUE(s.InDialog());
     }},
    {"dialog expect focus cancel", false, false, nullptr,
     [](const Step& s) {
         ASSERT_NE(s.Button, nullptr);
         EXPECT_EQ(s.Button->Id, IDCANCEL);
         EXPECT_EQ(s.List, nullptr);
     }},
    {"dialog expect focus close", false, false, "dialog expect focus takes a control of the dialog", NoFields},
    {"dialog expect hour count 24 top 3", false, false, nullptr,
     [](const Step& s) {
         EXPECT_TRUE(s.Check.CheckCount);
         EXPECT_EQ(s.Check.Count, 24);
         EXPECT_TRUE(s.Check.CheckTop);
         EXPECT_EQ(s.Check.Top, 3);
         EXPECT_FALSE(s.Check.CheckSelection);
     }},
    // Play's command line while the picker is open: "dialog" may be left out.
    {"tap ok", true, true, nullptr,
     [](const Step& s) {
         ASSERT_NE(s.Button, nullptr);
         EXPECT_EQ(s.Button->Id, IDOK);
         EXPECT_TRUE(s.InDialog());
     }},
    {"tap ok", false, false, "'ok' is not a control number", NoFields},
    {"frob", false, false, "unknown step 'frob' (steps: clock, locale, tap", NoFields},
};

TEST(ReadStep, EachLineGivesItsFieldsOrTheReasonItIsRefused) {
    const cli::FormSpec form = SmallForm();
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.Text);
        cli::Line line;
        line.Where = cli::Place{"t.scn", 7};
        std::string why;
        ASSERT_TRUE(cli::SplitLine(c.Text, &line.Words, &why)) << why;
        Step step;
        bool read = cli::ReadStep(line, form, LOCALES, c.Lenient, c.DialogOpen, &step, &why);
        if (c.Why) {
            EXPECT_FALSE(read);
            EXPECT_EQ(why.compare(0, strlen(c.Why), c.Why), 0) << why;
            continue;
        }
        ASSERT_TRUE(read) << why;
        EXPECT_EQ(step.Where.Line, 7);
        EXPECT_EQ(step.Source, c.Text);
        c.Fields(step);
    }
}

}  // namespace
