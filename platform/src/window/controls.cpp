// controls.cpp: the predefined controls a dialog uses: push buttons,
// statics, list boxes (single selection, fixed row height) and single-line
// edit fields. Each tells its parent what happens with WM_COMMAND, as the
// Windows controls do.
#include <algorithm>
#include <cstring>

#include "window_internal.h"

namespace coredll {

namespace {

constexpr DWORD kButtonTypeMask = 0x0000000F;  // BS_* type bits of a button style


void Notify(HWND control, WORD code) {
    auto w = Find(control);
    if (!w) return;
    HWND parent = (w->style & WS_CHILD) ? w->parent : w->owner;
    if (!parent) return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(w->id), code),
                 reinterpret_cast<LPARAM>(control));
}


bool InsideClient(HWND window, LPARAM lParam) {
    RECT c;
    if (!GetClientRect(window, &c)) return false;
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

/* ---- List box ----------------------------------------------------------- */

int ClientHeight(const Window& w) {
    RECT n = NonClientInsets(w);
    return std::max(0, int(w.rect.bottom - w.rect.top) - n.top - n.bottom);
}


int MaxTop(const Window& w) {
    return std::max(0, int(ListOf(w).items.size()) - ListVisibleRows(w));
}


void SetTop(Window& w, int index) {
    ListOf(w).top = std::clamp(index, 0, MaxTop(w));
}


// Scrolls so that an item is in view: to the top when above, so that it
// is the last whole row when below.
void MakeVisible(Window& w, int index) {
    if (index < 0) return;
    int rows = ListVisibleRows(w);
    int top = ListOf(w).top;
    if (index <= top) SetTop(w, index);
    else if (index >= top + rows) SetTop(w, index - rows + 1);
}


// Selects an item, moves the caret to it and scrolls it into view.
void SelectItem(Window& w, int index) {
    ListBoxRecord& l = ListOf(w);
    l.caret = index;
    l.curSel = index;
    MakeVisible(w, index);
}


char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }


bool SortsBefore(const std::u16string& a, const std::u16string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (Fold(a[i]) != Fold(b[i])) return Fold(a[i]) < Fold(b[i]);
    return a.size() < b.size();
}


LRESULT InsertItem(Window& w, int index, LPCWSTR text) {
    ListBoxRecord& l = ListOf(w);
    if (index < 0) index = int(l.items.size());
    if (index > int(l.items.size())) return LB_ERR;
    l.items.insert(l.items.begin() + index, FromWide(text));
    if (l.curSel >= index) ++l.curSel;
    if (l.caret >= index && int(l.items.size()) > 1) ++l.caret;
    return index;
}


bool HasItem(const ListBoxRecord& l, WPARAM index) {
    return int(index) >= 0 && int(index) < int(l.items.size());
}


// One function for each message a list box handles itself; each takes the
// list, its window and the message's parameters.
using ListHandler = LRESULT (*)(HWND list, Window& w, WPARAM wParam, LPARAM lParam);


LRESULT ListCreate(HWND list, Window&, WPARAM, LPARAM) {
    ListUpdateSize(list);
    return 0;
}


LRESULT ListAddString(HWND, Window& w, WPARAM, LPARAM lParam) {
    const ListBoxRecord& l = ListOf(w);
    auto text = reinterpret_cast<LPCWSTR>(lParam);
    int index = int(l.items.size());
    if (w.style & LBS_SORT) {
        std::u16string s = FromWide(text);
        index = 0;
        while (index < int(l.items.size()) && !SortsBefore(s, l.items[size_t(index)])) ++index;
    }
    return InsertItem(w, index, text);
}


LRESULT ListInsertString(HWND, Window& w, WPARAM wParam, LPARAM lParam) {
    return InsertItem(w, int(wParam), reinterpret_cast<LPCWSTR>(lParam));
}


LRESULT ListDeleteString(HWND, Window& w, WPARAM wParam, LPARAM) {
    ListBoxRecord& l = ListOf(w);
    int index = int(wParam);
    if (!HasItem(l, wParam)) return LB_ERR;
    l.items.erase(l.items.begin() + index);
    if (l.curSel == index) l.curSel = -1;
    else if (l.curSel > index) --l.curSel;
    if (l.caret > index) --l.caret;
    l.caret = std::clamp(l.caret, 0, std::max(0, int(l.items.size()) - 1));
    SetTop(w, l.top);
    return LRESULT(l.items.size());
}


LRESULT ListResetContent(HWND, Window& w, WPARAM, LPARAM) {
    ListBoxRecord& l = ListOf(w);
    l.items.clear();
    l.curSel = -1;
    l.caret = 0;
    l.top = 0;
    return 0;
}


LRESULT ListGetCount(HWND, Window& w, WPARAM, LPARAM) { return LRESULT(ListOf(w).items.size()); }


LRESULT ListGetText(HWND, Window& w, WPARAM wParam, LPARAM lParam) {
    const ListBoxRecord& l = ListOf(w);
    auto* out = reinterpret_cast<WCHAR*>(lParam);
    if (!HasItem(l, wParam) || !out) return LB_ERR;
    const auto& s = l.items[size_t(wParam)];
    std::memcpy(out, s.data(), s.size() * sizeof(WCHAR));
    out[s.size()] = 0;
    return LRESULT(s.size());
}


LRESULT ListGetTextLen(HWND, Window& w, WPARAM wParam, LPARAM) {
    const ListBoxRecord& l = ListOf(w);
    return HasItem(l, wParam) ? LRESULT(l.items[size_t(wParam)].size()) : LB_ERR;
}


LRESULT ListGetCurSel(HWND, Window& w, WPARAM, LPARAM) { return ListOf(w).curSel; }


// -1 takes the selection away (and answers LB_ERR, as Windows does).
LRESULT ListSetCurSel(HWND, Window& w, WPARAM wParam, LPARAM) {
    ListBoxRecord& l = ListOf(w);
    int i = int(wParam);
    if (i < -1 || i >= int(l.items.size())) return LB_ERR;
    l.curSel = i;
    if (i < 0) return LB_ERR;
    SelectItem(w, i);
    return i;
}


LRESULT ListGetTopIndex(HWND, Window& w, WPARAM, LPARAM) { return ListOf(w).top; }


// An index past the last item is refused; any other is limited to count -
// rows in view, so the last page stays full.
LRESULT ListSetTopIndex(HWND, Window& w, WPARAM wParam, LPARAM) {
    const ListBoxRecord& l = ListOf(w);
    if (wParam >= WPARAM(l.items.size()) && !l.items.empty()) return LB_ERR;
    SetTop(w, int(wParam));
    return LB_OKAY;
}


LRESULT ListGetItemHeight(HWND, Window& w, WPARAM, LPARAM) { return ListOf(w).itemHeight; }


LRESULT ListSetItemHeight(HWND, Window& w, WPARAM, LPARAM lParam) {
    int h = LOWORD(lParam);
    if (h == 0 || h > kMaxListItemHeight) return LB_ERR;
    ListOf(w).itemHeight = h;
    SetTop(w, ListOf(w).top);
    return LB_OKAY;
}


LRESULT ListGetItemRect(HWND list, Window& w, WPARAM wParam, LPARAM lParam) {
    const ListBoxRecord& l = ListOf(w);
    auto* r = reinterpret_cast<RECT*>(lParam);
    if (!r) return LB_ERR;
    if (!HasItem(l, wParam)) {
        *r = RECT{0, 0, 0, 0};
        return LB_ERR;
    }
    RECT c;
    GetClientRect(list, &c);
    r->left = 0;
    r->right = c.right;
    r->top = (int(wParam) - l.top) * l.itemHeight;
    r->bottom = r->top + l.itemHeight;
    return 1;
}


LRESULT ListGetDlgCode(HWND, Window&, WPARAM, LPARAM) { return DLGC_WANTARROWS | DLGC_WANTCHARS; }


LRESULT ListSetFocus(HWND list, Window& w, WPARAM, LPARAM) {
    if (w.style & LBS_NOTIFY) Notify(list, LBN_SETFOCUS);
    return 0;
}


LRESULT ListKillFocus(HWND list, Window& w, WPARAM, LPARAM) {
    ListOf(w).captured = false;
    if (w.style & LBS_NOTIFY) Notify(list, LBN_KILLFOCUS);
    return 0;
}


// A tap takes the focus and selects the row under it; the parent hears of
// the change when the pointer comes up.
LRESULT ListLButtonDown(HWND list, Window&, WPARAM, LPARAM lParam) {
    if (GetFocus() != list) SetFocus(list);
    auto w = Find(list);  // the focus change may have destroyed it
    if (!w || ListOf(*w).items.empty()) return 0;
    ListBoxRecord& l = ListOf(*w);
    int y = GET_Y_LPARAM(lParam);
    if (y < 0) return 0;
    int i = l.top + y / std::max(1, l.itemHeight);
    if (i >= int(l.items.size())) return 0;
    SelectItem(*w, i);
    l.captured = true;
    return 0;
}


LRESULT ListLButtonUp(HWND list, Window& w, WPARAM, LPARAM) {
    ListBoxRecord& l = ListOf(w);
    if (l.captured) {
        l.captured = false;
        if ((w.style & LBS_NOTIFY) && !l.items.empty()) Notify(list, LBN_SELCHANGE);
    }
    return 0;
}


// The keyboard moves the selection and keeps it in view; each key that
// moves tells the parent with LBN_SELCHANGE.
LRESULT ListKeyDown(HWND list, Window& w, WPARAM wParam, LPARAM) {
    const ListBoxRecord& l = ListOf(w);
    int count = int(l.items.size());
    if (count == 0) return 0;
    int rows = std::min(ListVisibleRows(w), count - l.top);
    int caret = l.caret;
    switch (UINT(wParam)) {
    case VK_UP: caret = std::max(0, caret - 1); break;
    case VK_DOWN: caret = std::min(count - 1, caret + 1); break;
    case VK_PRIOR: caret = std::max(0, caret - std::max(1, rows) + 1); break;
    case VK_NEXT: caret = std::min(count - 1, caret + std::max(1, rows) - 1); break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = count - 1; break;
    default: return 0;
    }
    SelectItem(w, caret);
    if (w.style & LBS_NOTIFY) Notify(list, LBN_SELCHANGE);
    return 0;
}


// A character selects the next item that begins with it.
LRESULT ListChar(HWND list, Window& w, WPARAM wParam, LPARAM) {
    const ListBoxRecord& l = ListOf(w);
    WCHAR c = WCHAR(wParam);
    int count = int(l.items.size());
    if (count == 0 || c < 0x20) return 0;
    for (int step = 1; step <= count; ++step) {
        int i = (l.caret + step) % count;
        if (!l.items[size_t(i)].empty() && Fold(l.items[size_t(i)][0]) == Fold(c)) {
            SelectItem(w, i);
            if (w.style & LBS_NOTIFY) Notify(list, LBN_SELCHANGE);
            return 0;
        }
    }
    return 0;
}


const struct {
    UINT message;
    ListHandler handle;
} LIST_HANDLERS[] = {
    {WM_CREATE, ListCreate},
    {LB_ADDSTRING, ListAddString},
    {LB_INSERTSTRING, ListInsertString},
    {LB_DELETESTRING, ListDeleteString},
    {LB_RESETCONTENT, ListResetContent},
    {LB_GETCOUNT, ListGetCount},
    {LB_GETTEXT, ListGetText},
    {LB_GETTEXTLEN, ListGetTextLen},
    {LB_GETCURSEL, ListGetCurSel},
    {LB_SETCURSEL, ListSetCurSel},
    {LB_GETTOPINDEX, ListGetTopIndex},
    {LB_SETTOPINDEX, ListSetTopIndex},
    {LB_GETITEMHEIGHT, ListGetItemHeight},
    {LB_SETITEMHEIGHT, ListSetItemHeight},
    {LB_GETITEMRECT, ListGetItemRect},
    {WM_GETDLGCODE, ListGetDlgCode},
    {WM_SETFOCUS, ListSetFocus},
    {WM_KILLFOCUS, ListKillFocus},
    {WM_LBUTTONDOWN, ListLButtonDown},
    {WM_LBUTTONUP, ListLButtonUp},
    {WM_KEYDOWN, ListKeyDown},
    {WM_CHAR, ListChar},
};

/* ---- Edit --------------------------------------------------------------- */

void EditReplaceSelection(HWND edit, const std::u16string& with) {
    auto w = Find(edit);
    EditRecord& e = EditOf(*w);
    size_t a = std::min(e.selStart, e.selEnd), b = std::max(e.selStart, e.selEnd);
    a = std::min(a, w->text.size());
    b = std::min(b, w->text.size());
    std::u16string insert = with;
    size_t room = e.limit > w->text.size() - (b - a) ? e.limit - (w->text.size() - (b - a)) : 0;
    if (insert.size() > room) insert.resize(room);
    if (a == b && insert.empty()) return;
    w->text.replace(a, b - a, insert);
    e.selStart = e.selEnd = a + insert.size();
    Notify(edit, EN_CHANGE);
}

}  // namespace


int ListVisibleRows(const Window& w) {
    return std::max(1, ClientHeight(w) / std::max(1, ListOf(w).itemHeight));
}


// Shrinks a list box without LBS_NOINTEGRALHEIGHT to whole rows.
void ListUpdateSize(HWND list) {
    auto w = Find(list);
    if (!w) return;
    int itemHeight = ListOf(*w).itemHeight;
    if (!(w->style & LBS_NOINTEGRALHEIGHT)) {
        int h = ClientHeight(*w);
        int rest = h % std::max(1, itemHeight);
        if (h > itemHeight && rest) w->rect.bottom -= rest;
    }
    SetTop(*w, ListOf(*w).top);
}


LRESULT CALLBACK ListBoxProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(list);
    if (!w) return 0;
    for (const auto& h : LIST_HANDLERS)
        if (h.message == message) return h.handle(list, *w, wParam, lParam);
    return DefWindowProcW(list, message, wParam, lParam);
}


namespace {

// One function for each message a button or an edit handles itself, as the
// list box's: each takes the control, its window and the message's
// parameters.
using ControlHandler = LRESULT (*)(HWND control, Window& w, WPARAM wParam, LPARAM lParam);
struct ControlMessage {
    UINT message;
    ControlHandler handle;
};


LRESULT ButtonGetDlgCode(HWND, Window& w, WPARAM, LPARAM) {
    DWORD type = w.style & kButtonTypeMask;
    if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    return DLGC_BUTTON;
}


LRESULT ButtonSetStyle(HWND, Window& w, WPARAM wParam, LPARAM) {
    w.style = (w.style & 0xFFFF0000u) | (DWORD(wParam) & 0xFFFFu);
    return 0;
}


LRESULT ButtonClick(HWND button, Window&, WPARAM, LPARAM) {
    SendMessageW(button, WM_LBUTTONDOWN, 0, 0);
    SendMessageW(button, WM_LBUTTONUP, 0, 0);
    return 0;
}


LRESULT ButtonLButtonDown(HWND button, Window&, WPARAM, LPARAM) {
    SetFocus(button);
    if (auto w = Find(button)) ButtonOf(*w).pushed = true;
    return 0;
}


LRESULT ButtonLButtonUp(HWND button, Window& w, WPARAM, LPARAM lParam) {
    ButtonRecord& b = ButtonOf(w);
    if (b.pushed) {
        b.pushed = false;
        if (InsideClient(button, lParam)) Notify(button, BN_CLICKED);
    }
    return 0;
}


LRESULT ButtonKeyDown(HWND, Window& w, WPARAM wParam, LPARAM) {
    if (wParam == VK_SPACE) ButtonOf(w).pushed = true;
    return 0;
}


LRESULT ButtonKeyUp(HWND button, Window& w, WPARAM wParam, LPARAM) {
    ButtonRecord& b = ButtonOf(w);
    if (wParam == VK_SPACE && b.pushed) {
        b.pushed = false;
        Notify(button, BN_CLICKED);
    }
    return 0;
}


LRESULT ButtonKillFocus(HWND, Window& w, WPARAM, LPARAM) {
    ButtonOf(w).pushed = false;
    return 0;
}


const ControlMessage BUTTON_HANDLERS[] = {
    {WM_GETDLGCODE, ButtonGetDlgCode}, {BM_SETSTYLE, ButtonSetStyle},   {BM_CLICK, ButtonClick},
    {WM_LBUTTONDOWN, ButtonLButtonDown}, {WM_LBUTTONUP, ButtonLButtonUp}, {WM_KEYDOWN, ButtonKeyDown},
    {WM_KEYUP, ButtonKeyUp},           {WM_KILLFOCUS, ButtonKillFocus},
};


LRESULT EditCreate(HWND edit, Window& w, WPARAM wParam, LPARAM lParam) {
    // An edit draws a WS_BORDER itself, inside its client area, as the
    // system's edit does: the style bit goes and the client area is the
    // whole window.
    w.style &= ~WS_BORDER;
    return DefWindowProcW(edit, WM_CREATE, wParam, lParam);
}


LRESULT EditGetDlgCode(HWND, Window&, WPARAM, LPARAM) {
    return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
}


LRESULT EditSetText(HWND edit, Window& w, WPARAM wParam, LPARAM lParam) {
    EditRecord& e = EditOf(w);
    DefWindowProcW(edit, WM_SETTEXT, wParam, lParam);
    if (w.text.size() > e.limit) w.text.resize(e.limit);
    e.selStart = e.selEnd = 0;
    Notify(edit, EN_CHANGE);
    return TRUE;
}


LRESULT EditSetFocus(HWND edit, Window&, WPARAM, LPARAM) {
    Notify(edit, EN_SETFOCUS);
    return 0;
}


LRESULT EditKillFocus(HWND edit, Window&, WPARAM, LPARAM) {
    Notify(edit, EN_KILLFOCUS);
    return 0;
}


LRESULT EditLButtonDown(HWND edit, Window&, WPARAM, LPARAM) {
    if (GetFocus() != edit) SetFocus(edit);
    if (auto w = Find(edit)) EditOf(*w).selStart = EditOf(*w).selEnd = w->text.size();
    return 0;
}


LRESULT EditChar(HWND edit, Window& w, WPARAM wParam, LPARAM) {
    EditRecord& e = EditOf(w);
    WCHAR c = WCHAR(wParam);
    if (c == 0x08) {
        if (e.selStart == e.selEnd) {
            if (e.selEnd == 0) return 0;
            e.selStart = std::min(e.selEnd, w.text.size()) - 1;
        }
        EditReplaceSelection(edit, std::u16string());
    } else if (c >= 0x20 && c != 0x7F) {
        EditReplaceSelection(edit, std::u16string(1, c));
    }
    return 0;
}


LRESULT EditKeyDown(HWND, Window& w, WPARAM wParam, LPARAM) {
    EditRecord& e = EditOf(w);
    size_t caret = std::min(e.selEnd, w.text.size());
    if (wParam == VK_LEFT && caret > 0) --caret;
    else if (wParam == VK_RIGHT && caret < w.text.size()) ++caret;
    else if (wParam == VK_HOME) caret = 0;
    else if (wParam == VK_END) caret = w.text.size();
    else return 0;
    e.selStart = e.selEnd = caret;
    return 0;
}


LRESULT EditSetSel(HWND, Window& w, WPARAM wParam, LPARAM lParam) {
    EditRecord& e = EditOf(w);
    long start = long(LONG(wParam)), end = long(LONG(lParam));
    size_t n = w.text.size();
    if (start < 0) {
        e.selStart = e.selEnd;
        return 0;
    }
    size_t a = std::min(size_t(start), n);
    size_t b = end < 0 ? n : std::min(size_t(end), n);
    e.selStart = std::min(a, b);
    e.selEnd = std::max(a, b);
    return 0;
}


LRESULT EditLimitText(HWND, Window& w, WPARAM wParam, LPARAM) {
    EditOf(w).limit = wParam ? size_t(wParam) : 0x7FFFFFFE;
    return 0;
}


const ControlMessage EDIT_HANDLERS[] = {
    {WM_CREATE, EditCreate},       {WM_GETDLGCODE, EditGetDlgCode},   {WM_SETTEXT, EditSetText},
    {WM_SETFOCUS, EditSetFocus},   {WM_KILLFOCUS, EditKillFocus},     {WM_LBUTTONDOWN, EditLButtonDown},
    {WM_CHAR, EditChar},           {WM_KEYDOWN, EditKeyDown},         {EM_SETSEL, EditSetSel},
    {EM_LIMITTEXT, EditLimitText},
};


// The handler of the message from the table, or the default handling.
template <size_t N>
LRESULT Dispatch(const ControlMessage (&table)[N], HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(control);
    if (!w) return 0;
    for (const ControlMessage& h : table)
        if (h.message == message) return h.handle(control, *w, wParam, lParam);
    return DefWindowProcW(control, message, wParam, lParam);
}

}  // namespace


LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    return Dispatch(BUTTON_HANDLERS, button, message, wParam, lParam);
}


LRESULT CALLBACK StaticProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) return DLGC_STATIC;
    return DefWindowProcW(label, message, wParam, lParam);
}


LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    return Dispatch(EDIT_HANDLERS, edit, message, wParam, lParam);
}

}  // namespace coredll
