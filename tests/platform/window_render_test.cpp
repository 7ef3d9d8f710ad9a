// Rendering windows as text: the caption bar, labels, list rows with the
// selection and scroll marks, buttons with the default one marked, edit
// fields with their text and the focus.
#include <sstream>

#include "window_test_support.h"

namespace layertest {
namespace {

class RenderTest : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        form_ = Popup(nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 240, 300);
        SetActiveWindow(form_);
        DialogTemplate t = PickerShape(true);
        dialog_ = CreateDialogIndirectParamW(nullptr, t.Get(), form_, QuittingDialogProc, 0);
        ASSERT_NE(dialog_, nullptr);
        SetWindowTextW(dialog_, u"Start");
        list_ = GetDlgItem(dialog_, kHourList);
        const char16_t* hours[] = {u"12 AM", u" 1", u" 2", u" 3", u" 4", u" 5", u" 6 AM", u" 7",
                                   u" 8",    u" 9", u"10", u"11", u"12 PM", u" 1", u" 2", u" 3",
                                   u" 4",    u" 5", u" 6 PM", u" 7", u" 8", u" 9", u"10", u"11"};
        for (const char16_t* h : hours) SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(h));
    }
    std::vector<std::string> Render() {
        std::vector<std::string> out;
        std::istringstream in(AutoRender(dialog_));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // The list's rows as drawn: the text between its border columns.
    std::vector<std::string> ListRows() {
        std::vector<std::string> rows;
        for (const auto& line : Render()) {
            if (line.size() < 14 || line[1] != '|') continue;
            rows.push_back(line.substr(2, 11));
        }
        return rows;
    }
    HWND form_ = nullptr;
    HWND dialog_ = nullptr;
    HWND list_ = nullptr;
};


TEST_F(RenderTest, TheWholeDialogAtAGlance) {
    SendMessageW(list_, LB_SETTOPINDEX, 14, 0);
    SendMessageW(list_, LB_SETCURSEL, 21, 0);
    const char* expected =
        "+----------------------------------------------+\n"
        "|Start                                      X  |\n"
        "| Hour                                         |\n"
        "||  2       ^                                  |\n"
        "||  3       :                                  |\n"
        "||  4       :    [12       ]                   |\n"
        "||  5       :                                  |\n"
        "||  6 PM    :                                  |\n"
        "||  7       :                                  |\n"
        "||  8       :                 [Cancel]         |\n"
        "||> 9       :                                  |\n"
        "|| 10       :                                  |\n"
        "|| 11       :                *[[OK]]           |\n"
        "|                                              |\n"
        "+----------------------------------------------+\n";
    EXPECT_EQ(AutoRender(dialog_), expected);
}


TEST_F(RenderTest, ScrollMarksFollowTheTopRow) {
    struct Case {
        int top;
        const char* first;  // first row in view
        char firstMark;
        char lastMark;
    } cases[] = {
        {0, " 12 AM", ':', 'v'},
        {5, "  5", '^', 'v'},
        {14, "  2", '^', ':'},
    };
    for (const auto& c : cases) {
        SendMessageW(list_, LB_SETTOPINDEX, WPARAM(c.top), 0);
        auto rows = ListRows();
        ASSERT_EQ(rows.size(), 10u) << "top " << c.top;
        EXPECT_EQ(rows.front().substr(0, std::string(c.first).size()), c.first) << "top " << c.top;
        EXPECT_EQ(rows.front().back(), c.firstMark) << "top " << c.top;
        EXPECT_EQ(rows.back().back(), c.lastMark) << "top " << c.top;
    }
}


TEST_F(RenderTest, FocusCaretAndTheDefaultButtonMoveWithTheUser) {
    HWND edit = GetDlgItem(dialog_, kEditId);
    SendMessageW(edit, WM_LBUTTONDOWN, 1, 0);  // focus, caret after the text
    SendMessageW(edit, WM_LBUTTONUP, 0, 0);
    SendMessageW(edit, WM_CHAR, '3', 1);
    std::string text = AutoRender(dialog_);
    EXPECT_NE(text.find("*[123_"), std::string::npos) << text;
    EXPECT_NE(text.find("[[OK]]"), std::string::npos) << text;
    EXPECT_EQ(text.find("*[[OK]]"), std::string::npos) << text;

    SetFocus(GetDlgItem(dialog_, IDOK));
    SendMessageW(dialog_, WM_NEXTDLGCTL, 0, 0);  // Tab to Cancel
    text = AutoRender(dialog_);
    EXPECT_NE(text.find("*[[Cancel]]"), std::string::npos) << text;
    EXPECT_NE(text.find(" [OK]"), std::string::npos) << text;
    EXPECT_NE(text.find(" [123 "), std::string::npos) << text;
    EXPECT_EQ(text.find("123_"), std::string::npos) << "no caret without the focus\n" << text;
}


TEST_F(RenderTest, HiddenControlsAndTheScreen) {
    ShowWindow(list_, SW_HIDE);
    EXPECT_EQ(AutoRender(dialog_).find("12 AM"), std::string::npos);
    std::string screen = AutoRenderScreen();
    EXPECT_EQ(screen.find("Start"), std::string::npos) << "the dialog is hidden";
    ShowWindow(dialog_, SW_SHOW);
    screen = AutoRenderScreen();
    EXPECT_NE(screen.find("Start"), std::string::npos) << screen;
    EXPECT_EQ(AutoRender(reinterpret_cast<HWND>(0x99)), "");
}


TEST_F(RenderTest, TheScreenShowsNothingOfAWindowBelowAnother) {
    // A field on the form where the dialog, shown over it, has no control;
    // the dialog at a corner of a cell (4 x 13 pixels), so that its own
    // rendering and the screen's share their cells.
    RECT box{};
    GetWindowRect(dialog_, &box);
    MoveWindow(dialog_, 20, 39, box.right - box.left, box.bottom - box.top, FALSE);
    GetWindowRect(dialog_, &box);
    HWND field = CreateWindowExW(0, u"EDIT", u"UNDER", WS_CHILD | WS_VISIBLE, box.left + 60,
                                 box.bottom - 20, 60, 14, form_, nullptr, nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_NE(AutoRenderScreen().find("UNDER"), std::string::npos) << "the dialog is hidden";
    ShowWindow(dialog_, SW_SHOW);
    std::string screen = AutoRenderScreen();
    EXPECT_NE(screen.find("Start"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("UNDER"), std::string::npos) << screen;
    // Where the dialog is, the screen shows the dialog's own rendering, cell
    // for cell, and not an edge of the field.
    std::vector<std::string> own = Render(), lines;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    size_t col = size_t(box.left / 4), row = size_t(box.top / 13);
    ASSERT_GE(lines.size(), row + own.size()) << screen;
    for (size_t i = 0; i < own.size(); ++i) {
        std::string drawn = lines[row + i].size() > col ? lines[row + i].substr(col, own[i].size()) : "";
        EXPECT_EQ(drawn, own[i]) << "row " << i << " of the dialog\n" << screen;
    }
}


TEST_F(RenderTest, TheScreenPlacesAWindowAtTheCellOfItsCornerAndEndsBelowTheLast) {
    // A dialog whose corner is inside a cell (not at a multiple of 4 x 13
    // pixels): the screen shows its own rendering cell for cell from the
    // cell that holds the corner, and no line below the lowest window.
    ShowWindow(form_, SW_HIDE);
    RECT box{};
    GetWindowRect(dialog_, &box);
    MoveWindow(dialog_, 22, 45, box.right - box.left, box.bottom - box.top, FALSE);
    ShowWindow(dialog_, SW_SHOW);
    GetWindowRect(dialog_, &box);
    std::vector<std::string> own = Render(), lines;
    std::istringstream in(AutoRenderScreen());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    size_t col = size_t(box.left / 4), row = size_t(box.top / 13);
    ASSERT_EQ(lines.size(), row + own.size()) << "the lines run to the dialog's last row";
    for (size_t i = 0; i < row; ++i) EXPECT_EQ(lines[i], "") << "row " << i << " above the dialog";
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(lines[row + i], std::string(col, ' ') + own[i]) << "row " << i << " of the dialog";

    ShowWindow(dialog_, SW_HIDE);
    EXPECT_EQ(AutoRenderScreen(), "") << "no window shown, no line";
}

}  // namespace
}  // namespace layertest
