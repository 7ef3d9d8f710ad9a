// cli_runners.cpp: the runners of the step table's rows, one a row: each
// acts its step out in a session through its public surface.
#include "cli_runners.h"

#include "cli_driver.h"
#include "cli_encoding.h"

namespace cli {

using sfxhost::MethodResult;

namespace {

std::string Items(const std::vector<std::string>& items, UINT code_page) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : " ") + Quote(FromHostText(item, code_page));
    return text.empty() ? "(none)" : text;
}


std::string Row(int row) {
    return row < 0 ? "none" : std::to_string(row);
}


// The row a tap or select step names, found in the shown list; false
// (failed) when the list is hidden or has no such row.
bool FindRow(Session& s, const Step& step, HWND list, int* found) {
    if (!list || !IsWindowVisible(list)) {
        s.Fail(step, std::string(step.List->What) + " is not shown in this picker");
        return false;
    }
    ListState state = ReadList(list);
    int row = step.Row;
    if (row < 0) {
        for (size_t i = 0; i < state.Items.size() && row < 0; ++i)
            if (state.Items[i] == step.RowText) row = (int)i;
        if (row < 0) {
            s.Fail(step, std::string(step.List->What) + " has no row " + Quote(s.Shown(step.RowText)) +
                             " (its rows: " + Items(state.Items, s.CodePage()) + ")");
            return false;
        }
    }
    if (row >= (int)state.Items.size()) {
        // A row number that is a row's text: the step likely meant that row.
        std::string meant;
        for (size_t i = 0; i < state.Items.size() && meant.empty(); ++i) {
            long label = -1;
            if (ParseRange(s.Shown(state.Items[i]), 0, 100000, &label) && label == row)
                meant = ": the row whose text is " + Quote(s.Shown(state.Items[i])) + " is row " + std::to_string(i) +
                        " (write " + step.Entry->Keyword + " " + step.List->Name + " " +
                        Quote(s.Shown(state.Items[i])) + ", or " + step.Entry->Keyword + " " + step.List->Name +
                        " " + std::to_string(i) + ")";
        }
        s.Fail(step, std::string(step.List->What) + " has " + std::to_string(state.Items.size()) +
                         " rows; there is no row " + std::to_string(row) + meant);
        return false;
    }
    *found = row;
    return true;
}

}  // namespace


bool RunClock(Session& s, const Step& step, HWND) {
    std::string why;
    bool done = step.Kind == StepKind::CLOCK_REAL ? UseRealClock(&why) : SetFixedClock(step.Clock, &why);
    if (!done) s.Say("    skipped: " + why + "\n");
    return false;
}


bool RunLocale(Session& s, const Step& step, HWND) {
    std::string why;
    if (!SetLocale(step.Text, &why)) {
        if (CanRender()) s.Fail(step, why);
        else s.Say("    skipped: " + why + "\n");
    } else {
        s.UseLocale(step.Text);
        std::string problem = CodePageProblem(s.CodePage());
        if (!problem.empty()) s.Say("    note: " + problem + "\n");
    }
    return false;
}


bool RunShow(Session& s, const Step&, HWND) {
    if (CanRender()) s.Say(Indent(RenderScreen(), "    | "));
    else s.Say(std::string("    (") + NoRenderReason() + ")\n");
    return false;
}


bool RunTap(Session& s, const Step& step, HWND) {
    if (step.Kind == StepKind::TAP_FIELD) TapWindow(s.FieldWindow(step.Field));
    else TapClientPoint(s.FormWindow(), step.X, step.Y);
    s.Host().RunMessages();
    return false;
}


bool RunType(Session& s, const Step& step, HWND) {
    TypeText(s.Shown(step.Text));
    s.Host().RunMessages();
    return false;
}


bool RunKey(Session& s, const Step& step, HWND) {
    for (const KeyPress& key : step.Keys) PressKey(key.Code, key.Shift);
    s.Host().RunMessages();
    return false;
}


bool RunCall(Session& s, const Step& step, HWND) {
    s.Called(s.Host().CallMethod(s.PickerHandle(step.Control), step.Method, step.Args));
    s.Host().RunMessages();  // what the script's call left queued
    return false;
}


bool RunExpectText(Session& s, const Step& step, HWND) {
    std::string text = s.Host().ControlText(s.FieldHandle(step.Field));
    bool held = step.Contains ? s.Shown(text).find(s.Shown(step.Text)) != std::string::npos : text == step.Text;
    s.Expect(step, held,
             "field " + std::to_string(step.Field) + ": expected " + (step.Contains ? "a text containing " : "") +
                 Quote(s.Shown(step.Text)) + ", got " + Quote(s.Shown(text)));
    return false;
}


bool RunExpectFocus(Session& s, const Step& step, HWND) {
    uint16_t focus = s.FocusField();
    auto name = [](uint16_t f) { return f ? "field " + std::to_string(f) : std::string("no field"); };
    s.Expect(step, focus == step.Field, "expected the focus in " + name(step.Field) + ", got " + name(focus));
    return false;
}


bool RunExpectResult(Session& s, const Step& step, HWND) {
    std::string want = step.ResultKind == MethodResult::INT      ? std::to_string(step.Number)
                       : step.ResultKind == MethodResult::STRING ? Quote(s.Shown(step.Text))
                                                                 : "none";
    if (!s.Last().Called) {
        s.Expect(step, false, "expected the result " + want + ", but no method was called before");
        return false;
    }
    const MethodResult& got = s.Last().Result;
    bool held = got.Result == step.ResultKind && (step.ResultKind != MethodResult::INT || got.Number == step.Number) &&
                (step.ResultKind != MethodResult::STRING || got.Text == step.Text);
    s.Expect(step, held, "expected the result " + want + ", got " + s.ResultText(got));
    return false;
}


bool RunExpectError(Session& s, const Step& step, HWND) {
    std::string got;
    for (const sfxhost::RaisedError& e : s.Last().Errors)
        got += (got.empty() ? "" : ", ") + Quote(s.Shown(e.Text)) + " " + std::to_string(e.Number);
    if (got.empty()) got = "none";
    if (step.NoneExpected) {
        s.Expect(step, s.Last().Errors.empty(), "expected no error, got " + got);
        return false;
    }
    bool held = false;
    for (const sfxhost::RaisedError& e : s.Last().Errors)
        if (e.Text == step.Text && (!step.HasNumber || e.Number == step.Number)) held = true;
    s.Expect(step, held,
            "expected the error " + Quote(s.Shown(step.Text)) +
                (step.HasNumber ? " " + std::to_string(step.Number) : "") + ", got " + got);
    return false;
}


bool RunExpectMessage(Session& s, const Step& step, HWND) {
    std::string got;
    for (const std::string& m : s.Last().Messages) got += (got.empty() ? "" : ", ") + Quote(s.Shown(m));
    if (got.empty()) got = "none";
    if (step.NoneExpected) {
        s.Expect(step, s.Last().Messages.empty(), "expected no message, got " + got);
        return false;
    }
    bool held = false;
    for (const std::string& m : s.Last().Messages)
        if (step.Contains ? s.Shown(m).find(s.Shown(step.Text)) != std::string::npos : m == step.Text) held = true;
    s.Expect(step, held,
            std::string("expected a message ") + (step.Contains ? "containing " : "") + Quote(s.Shown(step.Text)) +
                ", got " + got);
    return false;
}


bool RunDialogTap(Session& s, const Step& step, HWND dialog) {
    if (step.Kind == StepKind::DIALOG_TAP_ROW) return RunDialogSelect(s, step, dialog);
    if (step.Button->Id == 0) TapCloseBox(dialog);
    else TapWindow(GetDlgItem(dialog, step.Button->Id));
    return true;
}


bool RunDialogSelect(Session& s, const Step& step, HWND dialog) {
    HWND list = GetDlgItem(dialog, step.List->Id);
    int row = -1;
    if (!FindRow(s, step, list, &row)) return false;
    ListState state = ReadList(list);
    int last = state.Top + (state.Visible > 0 ? state.Visible : 1) - 1;
    bool in_view = row >= state.Top && row <= last;
    if (in_view && TapListRow(list, row)) return true;
    // Out of view: the row in view nearest to it, and the arrow keys from
    // there, which scroll the list as they go.
    int from = row < state.Top ? state.Top : last;
    const char* key = row < from ? "Up" : "Down";
    int presses = row < from ? from - row : row - from;
    if (step.Kind == StepKind::DIALOG_TAP_ROW) {
        s.Fail(step, "row " + std::to_string(row) + " of " + step.List->What +
                         " is not in view (the first row in view is " + std::to_string(state.Top) +
                         ", the last " + std::to_string(last) + "): tap row " + std::to_string(from) +
                         " and press " + key + " " + std::to_string(presses) +
                         (presses == 1 ? " time" : " times") + ", or write dialog select " +
                         step.List->Name + " " + std::to_string(row));
        return false;
    }
    if (!TapListRow(list, from)) {
        s.Fail(step, std::string(step.List->What) + " shows no row to tap");
        return false;
    }
    s.Say("    tapped row " + std::to_string(from) + ", then " + key + " " + std::to_string(presses) +
          (presses == 1 ? " time\n" : " times\n"));
    for (int i = 0; i < presses; ++i) PressKeyIn(list, row < from ? VK_UP : VK_DOWN);
    return true;
}


bool RunDialogKey(Session&, const Step& step, HWND) {
    for (const KeyPress& key : step.Keys) PressKey(key.Code, key.Shift);
    return true;
}


bool RunDialogShow(Session& s, const Step&, HWND dialog) {
    if (CanRender()) s.Say(Indent(RenderWindow(dialog), "    | "));
    else s.Say(std::string("    (") + NoRenderReason() + ")\n");
    return false;
}


bool RunDialogCaption(Session& s, const Step& step, HWND dialog) {
    std::string caption = sfxhost::WindowText(dialog);
    s.Expect(step, caption == step.Text,
            "expected the caption " + Quote(s.Shown(step.Text)) + ", got " + Quote(s.Shown(caption)));
    return false;
}


bool RunDialogFocus(Session& s, const Step& step, HWND dialog) {
    const DialogItem* want = step.List ? step.List : step.Button;
    HWND focus = GetFocus();
    std::string got = focus ? "a window that is none of the dialog's controls" : "no window";
    for (const DialogItem* items : {DIALOG_LISTS, DIALOG_BUTTONS})
        for (size_t i = 0; i < 3; ++i)
            if (focus && items[i].Id != 0 && focus == GetDlgItem(dialog, items[i].Id)) got = items[i].What;
    s.Expect(step, focus && focus == GetDlgItem(dialog, want->Id),
             std::string("expected the focus on ") + want->What + ", got " + got);
    return false;
}


bool RunDialogClosed(Session& s, const Step& step, HWND) {
    s.Expect(step, false, "expected the picker to be closed; it is still open");
    return false;
}


bool RunDialogList(Session& s, const Step& step, HWND dialog) {
    HWND list = GetDlgItem(dialog, step.List->Id);
    ListState l = ReadList(list);
    bool shown = list && IsWindowVisible(list);
    const ListCheck& c = step.Check;
    const UINT code_page = s.CodePage();
    std::string wrong;
    if (c.Hidden) {
        if (l.Exists && shown) wrong = "expected it hidden; it is shown";
    } else if (!l.Exists || !shown) wrong = "it is not shown";
    else if (c.CheckItems && l.Items != c.Items)
        wrong = "expected the items " + Items(c.Items, code_page) + ", got " + Items(l.Items, code_page);
    else if (c.CheckCount && (int)l.Items.size() != c.Count)
        wrong = "expected " + std::to_string(c.Count) + " items, got " + std::to_string(l.Items.size());
    else if (c.CheckSelection && l.Selection != c.Selection)
        wrong = "expected the selection " + Row(c.Selection) + ", got " + Row(l.Selection);
    else if (c.CheckSelected &&
             (l.Selection < 0 || l.Selection >= (int)l.Items.size() || l.Items[l.Selection] != c.Selected))
        wrong = "expected the selected row " + Quote(s.Shown(c.Selected)) + ", got " +
                (l.Selection < 0 || l.Selection >= (int)l.Items.size() ? std::string("no selection")
                                                                       : Quote(s.Shown(l.Items[l.Selection])));
    else if (c.CheckTop && l.Top != c.Top)
        wrong = "expected the top row " + std::to_string(c.Top) + ", got " + std::to_string(l.Top);
    s.Expect(step, wrong.empty(), std::string(step.List->What) + ": " + wrong);
    return false;
}

}  // namespace cli
