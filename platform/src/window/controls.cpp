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
    if (index <= ListOf(w).top) SetTop(w, index);
    else if (index >= ListOf(w).top + rows) SetTop(w, index - rows + 1);
}


char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c; }


bool SortsBefore(const std::u16string& a, const std::u16string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (Fold(a[i]) != Fold(b[i])) return Fold(a[i]) < Fold(b[i]);
    return a.size() < b.size();
}


LRESULT InsertItem(Window& w, int index, LPCWSTR text) {
    if (index < 0) index = int(ListOf(w).items.size());
    if (index > int(ListOf(w).items.size())) return LB_ERR;
    ListOf(w).items.insert(ListOf(w).items.begin() + index, FromWide(text));
    if (ListOf(w).curSel >= index) ++ListOf(w).curSel;
    if (ListOf(w).caret >= index && int(ListOf(w).items.size()) > 1) ++ListOf(w).caret;
    return index;
}


LRESULT DeleteItem(Window& w, int index) {
    if (index < 0 || index >= int(ListOf(w).items.size())) return LB_ERR;
    ListOf(w).items.erase(ListOf(w).items.begin() + index);
    if (ListOf(w).curSel == index) ListOf(w).curSel = -1;
    else if (ListOf(w).curSel > index) --ListOf(w).curSel;
    if (ListOf(w).caret > index) --ListOf(w).caret;
    ListOf(w).caret = std::clamp(ListOf(w).caret, 0, std::max(0, int(ListOf(w).items.size()) - 1));
    SetTop(w, ListOf(w).top);
    return LRESULT(ListOf(w).items.size());
}


// The keyboard moves the selection and keeps it in view; each key that
// moves tells the parent with LBN_SELCHANGE.
void ListKey(HWND list, UINT key) {
    auto w = Find(list);
    int count = int(ListOf(*w).items.size());
    if (count == 0) return;
    int rows = std::min(ListVisibleRows(*w), count - ListOf(*w).top);
    int caret = ListOf(*w).caret;
    switch (key) {
    case VK_UP: caret = std::max(0, caret - 1); break;
    case VK_DOWN: caret = std::min(count - 1, caret + 1); break;
    case VK_PRIOR: caret = std::max(0, caret - std::max(1, rows) + 1); break;
    case VK_NEXT: caret = std::min(count - 1, caret + std::max(1, rows) - 1); break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = count - 1; break;
    default: return;
    }
    ListOf(*w).caret = caret;
    ListOf(*w).curSel = caret;
    MakeVisible(*w, caret);
    if (w->style & LBS_NOTIFY) Notify(list, LBN_SELCHANGE);
}


// A character selects the next item that begins with it.
void ListChar(HWND list, WCHAR c) {
    auto w = Find(list);
    int count = int(ListOf(*w).items.size());
    if (count == 0 || c < 0x20) return;
    for (int step = 1; step <= count; ++step) {
        int i = (ListOf(*w).caret + step) % count;
        if (!ListOf(*w).items[size_t(i)].empty() && Fold(ListOf(*w).items[size_t(i)][0]) == Fold(c)) {
            ListOf(*w).caret = i;
            ListOf(*w).curSel = i;
            MakeVisible(*w, i);
            if (w->style & LBS_NOTIFY) Notify(list, LBN_SELCHANGE);
            return;
        }
    }
}

/* ---- Edit --------------------------------------------------------------- */

void EditReplaceSelection(HWND edit, const std::u16string& with) {
    auto w = Find(edit);
    size_t a = std::min(EditOf(*w).selStart, EditOf(*w).selEnd), b = std::max(EditOf(*w).selStart, EditOf(*w).selEnd);
    a = std::min(a, w->text.size());
    b = std::min(b, w->text.size());
    std::u16string insert = with;
    size_t room = EditOf(*w).limit > w->text.size() - (b - a) ? EditOf(*w).limit - (w->text.size() - (b - a)) : 0;
    if (insert.size() > room) insert.resize(room);
    if (a == b && insert.empty()) return;
    w->text.replace(a, b - a, insert);
    EditOf(*w).selStart = EditOf(*w).selEnd = a + insert.size();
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
    if (!(w->style & LBS_NOINTEGRALHEIGHT)) {
        int h = ClientHeight(*w);
        int rest = h % std::max(1, ListOf(*w).itemHeight);
        if (h > ListOf(*w).itemHeight && rest) w->rect.bottom -= rest;
    }
    SetTop(*w, ListOf(*w).top);
}


LRESULT CALLBACK ListBoxProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(list);
    if (!w) return 0;
    switch (message) {
    case WM_CREATE:
        ListUpdateSize(list);
        return 0;
    case LB_ADDSTRING: {
        auto text = reinterpret_cast<LPCWSTR>(lParam);
        int index = int(ListOf(*w).items.size());
        if (w->style & LBS_SORT) {
            std::u16string s = FromWide(text);
            index = 0;
            while (index < int(ListOf(*w).items.size()) && !SortsBefore(s, ListOf(*w).items[size_t(index)])) ++index;
        }
        return InsertItem(*w, index, text);
    }
    case LB_INSERTSTRING:
        return InsertItem(*w, int(wParam), reinterpret_cast<LPCWSTR>(lParam));
    case LB_DELETESTRING:
        return DeleteItem(*w, int(wParam));
    case LB_RESETCONTENT:
        ListOf(*w).items.clear();
        ListOf(*w).curSel = -1;
        ListOf(*w).caret = 0;
        ListOf(*w).top = 0;
        return 0;
    case LB_GETCOUNT:
        return LRESULT(ListOf(*w).items.size());
    case LB_GETTEXT: {
        int i = int(wParam);
        auto* out = reinterpret_cast<WCHAR*>(lParam);
        if (i < 0 || i >= int(ListOf(*w).items.size()) || !out) return LB_ERR;
        const auto& s = ListOf(*w).items[size_t(i)];
        std::memcpy(out, s.data(), s.size() * sizeof(WCHAR));
        out[s.size()] = 0;
        return LRESULT(s.size());
    }
    case LB_GETTEXTLEN: {
        int i = int(wParam);
        if (i < 0 || i >= int(ListOf(*w).items.size())) return LB_ERR;
        return LRESULT(ListOf(*w).items[size_t(i)].size());
    }
    case LB_GETCURSEL:
        return ListOf(*w).curSel;
    case LB_SETCURSEL: {
        int i = int(wParam);
        if (i < -1 || i >= int(ListOf(*w).items.size())) return LB_ERR;
        ListOf(*w).curSel = i;
        if (i < 0) return LB_ERR;
        ListOf(*w).caret = i;
        MakeVisible(*w, i);
        return i;
    }
    case LB_GETTOPINDEX:
        return ListOf(*w).top;
    case LB_SETTOPINDEX:
        // An index past the last item is refused; any other is limited to
        // count - rows in view, so the last page stays full.
        if (wParam >= WPARAM(ListOf(*w).items.size()) && !ListOf(*w).items.empty()) return LB_ERR;
        SetTop(*w, int(wParam));
        return LB_OKAY;
    case LB_GETITEMHEIGHT:
        return ListOf(*w).itemHeight;
    case LB_SETITEMHEIGHT: {
        int h = LOWORD(lParam);
        if (h == 0 || h > kMaxListItemHeight) return LB_ERR;
        ListOf(*w).itemHeight = h;
        SetTop(*w, ListOf(*w).top);
        return LB_OKAY;
    }
    case LB_GETITEMRECT: {
        int i = int(wParam);
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return LB_ERR;
        if (i < 0 || i >= int(ListOf(*w).items.size())) {
            *r = RECT{0, 0, 0, 0};
            return LB_ERR;
        }
        RECT c;
        GetClientRect(list, &c);
        r->left = 0;
        r->right = c.right;
        r->top = (i - ListOf(*w).top) * ListOf(*w).itemHeight;
        r->bottom = r->top + ListOf(*w).itemHeight;
        return 1;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        if (w->style & LBS_NOTIFY) Notify(list, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        ListOf(*w).captured = false;
        if (w->style & LBS_NOTIFY) Notify(list, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != list) SetFocus(list);
        w = Find(list);
        if (!w || ListOf(*w).items.empty()) return 0;
        int y = GET_Y_LPARAM(lParam);
        if (y < 0) return 0;
        int i = ListOf(*w).top + y / std::max(1, ListOf(*w).itemHeight);
        if (i >= int(ListOf(*w).items.size())) return 0;
        ListOf(*w).caret = i;
        ListOf(*w).curSel = i;
        MakeVisible(*w, i);
        ListOf(*w).captured = true;
        return 0;
    }
    case WM_LBUTTONUP:
        if (ListOf(*w).captured) {
            ListOf(*w).captured = false;
            if ((w->style & LBS_NOTIFY) && !ListOf(*w).items.empty()) Notify(list, LBN_SELCHANGE);
        }
        return 0;
    case WM_KEYDOWN:
        ListKey(list, UINT(wParam));
        return 0;
    case WM_CHAR:
        ListChar(list, WCHAR(wParam));
        return 0;
    default:
        return DefWindowProcW(list, message, wParam, lParam);
    }
}


LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(button);
    if (!w) return 0;
    DWORD type = w->style & kButtonTypeMask;
    switch (message) {
    case WM_GETDLGCODE:
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
    case BM_SETSTYLE:
        w->style = (w->style & 0xFFFF0000u) | (DWORD(wParam) & 0xFFFFu);
        return 0;
    case BM_CLICK:
        SendMessageW(button, WM_LBUTTONDOWN, 0, 0);
        SendMessageW(button, WM_LBUTTONUP, 0, 0);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(button);
        if ((w = Find(button))) ButtonOf(*w).pushed = true;
        return 0;
    case WM_LBUTTONUP:
        if (ButtonOf(*w).pushed) {
            ButtonOf(*w).pushed = false;
            if (InsideClient(button, lParam)) Notify(button, BN_CLICKED);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) ButtonOf(*w).pushed = true;
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && ButtonOf(*w).pushed) {
            ButtonOf(*w).pushed = false;
            Notify(button, BN_CLICKED);
        }
        return 0;
    case WM_KILLFOCUS:
        ButtonOf(*w).pushed = false;
        return 0;
    default:
        return DefWindowProcW(button, message, wParam, lParam);
    }
}


LRESULT CALLBACK StaticProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) return DLGC_STATIC;
    return DefWindowProcW(label, message, wParam, lParam);
}


LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(edit);
    if (!w) return 0;
    switch (message) {
    case WM_CREATE:
        // An edit draws a WS_BORDER itself, inside its client area, as the
        // system's edit does: the style bit goes and the client area is
        // the whole window.
        w->style &= ~WS_BORDER;
        return DefWindowProcW(edit, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT:
        DefWindowProcW(edit, message, wParam, lParam);
        if (w->text.size() > EditOf(*w).limit) w->text.resize(EditOf(*w).limit);
        EditOf(*w).selStart = EditOf(*w).selEnd = 0;
        Notify(edit, EN_CHANGE);
        return TRUE;
    case WM_SETFOCUS:
        Notify(edit, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(edit, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != edit) SetFocus(edit);
        if ((w = Find(edit))) EditOf(*w).selStart = EditOf(*w).selEnd = w->text.size();
        return 0;
    case WM_CHAR: {
        WCHAR c = WCHAR(wParam);
        if (c == 0x08) {
            if (EditOf(*w).selStart == EditOf(*w).selEnd) {
                if (EditOf(*w).selEnd == 0) return 0;
                EditOf(*w).selStart = std::min(EditOf(*w).selEnd, w->text.size()) - 1;
            }
            EditReplaceSelection(edit, std::u16string());
        } else if (c >= 0x20 && c != 0x7F) {
            EditReplaceSelection(edit, std::u16string(1, c));
        }
        return 0;
    }
    case WM_KEYDOWN: {
        size_t caret = std::min(EditOf(*w).selEnd, w->text.size());
        if (wParam == VK_LEFT && caret > 0) --caret;
        else if (wParam == VK_RIGHT && caret < w->text.size()) ++caret;
        else if (wParam == VK_HOME) caret = 0;
        else if (wParam == VK_END) caret = w->text.size();
        else return 0;
        EditOf(*w).selStart = EditOf(*w).selEnd = caret;
        return 0;
    }
    case EM_SETSEL: {
        long start = long(LONG(wParam)), end = long(LONG(lParam));
        size_t n = w->text.size();
        if (start < 0) {
            EditOf(*w).selStart = EditOf(*w).selEnd;
            return 0;
        }
        size_t a = std::min(size_t(start), n);
        size_t b = end < 0 ? n : std::min(size_t(end), n);
        EditOf(*w).selStart = std::min(a, b);
        EditOf(*w).selEnd = std::max(a, b);
        return 0;
    }
    case EM_LIMITTEXT:
        EditOf(*w).limit = wParam ? size_t(wParam) : 0x7FFFFFFE;
        return 0;
    default:
        return DefWindowProcW(edit, message, wParam, lParam);
    }
}

}  // namespace coredll
