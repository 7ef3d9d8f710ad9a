// dialog.cpp: dialogs from in-memory templates (the standard DLGTEMPLATE
// layout), the default dialog procedure, the dialog manager's keyboard
// handling (IsDialogMessageW) and the tab and group order of controls.
#include <cstdint>
#include <cstring>

#include "window_internal.h"

namespace coredll {

namespace {

constexpr WORD kOrdinalMark = 0xFFFF;         // an ordinal follows in a template
constexpr LONG_PTR kDialogFont = 0x0F0E;       // the font handle WM_SETFONT carries
constexpr size_t kTemplateHeaderBytes = 18;    // DLGTEMPLATE, WORD packed


// Dialog units to pixels, rounded half away from zero as MulDiv does.
int Scale(int value, int base, int divisor) {
    long long p = (long long)value * base;
    return int(p >= 0 ? (p + divisor / 2) / divisor : -((-p + divisor / 2) / divisor));
}


// The most bytes CreateDialogIndirectParamW reads of a template; 0 for no
// bound, as the system has none (AutoSetDialogTemplateBound).
size_t g_templateBound = 0;


// A reader of the WORD-packed template bytes. It never reads at or past
// limit: a field that would cross it reads as 0 and marks the template cut,
// which the caller turns into a refused template.
struct TemplateReader {
    const unsigned char* base;  // start of the template
    size_t at;                  // byte offset of the next field
    size_t limit;               // bytes that may be read
    bool cut = false;           // a field ran past limit

    bool Fits(size_t n) {
        if (at <= limit && limit - at >= n) return true;
        cut = true;
        at = limit;
        return false;
    }
    WORD Peek() {
        WORD v = 0;
        if (at <= limit && limit - at >= sizeof v) std::memcpy(&v, base + at, sizeof v);
        else cut = true;
        return v;
    }
    WORD Word() {
        WORD v = 0;
        if (!Fits(sizeof v)) return 0;
        std::memcpy(&v, base + at, sizeof v);
        at += 2;
        return v;
    }
    DWORD Dword() {
        DWORD v = 0;
        if (!Fits(sizeof v)) return 0;
        std::memcpy(&v, base + at, sizeof v);
        at += 4;
        return v;
    }
    void Skip(size_t n) {
        if (Fits(n)) at += n;
    }
    std::u16string String() {
        std::u16string s;
        for (WORD c = Word(); c && !cut; c = Word()) s.push_back(char16_t(c));
        return s;
    }
    void AlignDword() { at = (at + 3) & ~size_t(3); }
};


// A menu, class or text field: nothing (0x0000), an ordinal (0xFFFF, n)
// or a NUL-terminated string.
struct NameField {
    bool present = false;
    bool ordinal = false;
    WORD number = 0;
    std::u16string text;
};


NameField ReadName(TemplateReader& r) {
    NameField f;
    WORD first = r.Peek();
    if (r.cut) return f;
    if (first == 0) {
        r.at += 2;
        return f;
    }
    f.present = true;
    if (first == kOrdinalMark) {
        r.at += 2;
        f.ordinal = true;
        f.number = r.Word();
        return f;
    }
    f.text = r.String();
    return f;
}


const char16_t* ClassOfOrdinal(WORD ordinal) {
    switch (ordinal) {
    case 0x0080: return u"BUTTON";
    case 0x0081: return u"EDIT";
    case 0x0082: return u"STATIC";
    case 0x0083: return u"LISTBOX";
    case 0x0084: return u"SCROLLBAR";
    case 0x0085: return u"COMBOBOX";
    default: return nullptr;
    }
}


bool IsTabCandidate(const Window& w) {
    return (w.style & (WS_VISIBLE | WS_DISABLED | WS_TABSTOP)) == (WS_VISIBLE | WS_TABSTOP);
}


bool IsGroupCandidate(const Window& w) {
    return (w.style & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}


int IndexOf(const std::vector<HWND>& v, HWND h) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == h) return int(i);
    return -1;
}


HWND FindDefButton(HWND dialog) {
    auto d = Find(dialog);
    if (!d) return nullptr;
    std::vector<HWND> kids = d->children;
    for (HWND c : kids)
        if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return c;
    return nullptr;
}


// Moves the default-button look with the focus: a push button that takes
// the focus becomes the default one; any other control gives the look back
// to the dialog's default button.
void SetDefButton(HWND dialog, HWND focusNew) {
    auto d = Find(dialog);
    if (!d || !focusNew) return;
    HWND old = FindDefButton(dialog);
    LRESULT code = SendMessageW(focusNew, WM_GETDLGCODE, 0, 0);
    if (!(code & (DLGC_UNDEFPUSHBUTTON | DLGC_DEFPUSHBUTTON))) {
        focusNew = nullptr;
        for (HWND c : d->children) {
            auto w = Find(c);
            if (w && LONG(w->id) == DialogOf(*d).defId) focusNew = c;
        }
        code = focusNew ? SendMessageW(focusNew, WM_GETDLGCODE, 0, 0) : 0;
        if (!(code & (DLGC_UNDEFPUSHBUTTON | DLGC_DEFPUSHBUTTON))) focusNew = nullptr;
    }
    if (old && old != focusNew) SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (focusNew && (code & DLGC_UNDEFPUSHBUTTON))
        SendMessageW(focusNew, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}


void FocusControl(HWND control) {
    if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}


void SaveFocus(HWND dialog) {
    HWND focus = GetFocus();
    auto d = Find(dialog);
    if (d && focus && focus != dialog && IsDescendant(dialog, focus)) DialogOf(*d).dlgFocus = focus;
}


void RestoreFocus(HWND dialog) {
    auto d = Find(dialog);
    if (!d) return;
    if (!DialogOf(*d).dlgFocus || !Find(DialogOf(*d).dlgFocus) || !IsDescendant(dialog, DialogOf(*d).dlgFocus) ||
        DialogOf(*d).dlgFocus == dialog) {
        DialogOf(*d).dlgFocus = GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (!DialogOf(*d).dlgFocus) return;
    }
    SetFocus(DialogOf(*d).dlgFocus);
}


// What the dialog manager does with a message the dialog procedure left.
LRESULT DialogDefault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    auto d = Find(dialog);
    switch (message) {
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) RestoreFocus(dialog);
        else SaveFocus(dialog);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(dialog);
        return 0;
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND dest = reinterpret_cast<HWND>(wParam);
        if (!lParam) dest = GetNextDlgTabItem(dialog, GetFocus(), wParam ? TRUE : FALSE);
        if (dest && Find(dest)) {
            FocusControl(dest);
            if ((d = Find(dialog))) DialogOf(*d).dlgFocus = dest;
        }
        SetDefButton(dialog, dest);
        return 0;
    }
    case DM_GETDEFID:
        return d ? LRESULT(DWORD(MAKELONG(DialogOf(*d).defId, DC_HASDEFID))) : 0;
    case DM_SETDEFID: {
        if (!d) return FALSE;
        HWND old = nullptr, now = nullptr;
        for (HWND c : d->children) {
            auto w = Find(c);
            if (!w) continue;
            if (LONG(w->id) == DialogOf(*d).defId) old = c;
            if (LONG(w->id) == LONG(WORD(wParam))) now = c;
        }
        DialogOf(*d).defId = int(WORD(wParam));
        if (old && old != now && (SendMessageW(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (now && (SendMessageW(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    default:
        *handled = false;
        return 0;
    }
}



/* ---- Dialogs from templates ---------------------------------------------- */

// A position and size in dialog units, as a template gives them.
struct UnitBox {
    short x = 0, y = 0, cx = 0, cy = 0;
};


// The header of a standard template, as read.
struct DialogHeader {
    DWORD style = 0;    // the dialog's style, WS_VISIBLE and DS_ flags included
    DWORD exStyle = 0;  // its extended style
    WORD count = 0;     // items that follow the header
    UnitBox box;        // position, and size of the client area
    NameField cls;      // window class; absent: the dialog class
    std::u16string caption;
};


// One item of a standard template, as read.
struct ItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    UnitBox box;
    WORD id = 0;
    NameField cls;
    NameField text;
    LPVOID data = nullptr;  // creation data, its size word first; null for none
};


UnitBox ReadBox(TemplateReader& r) {
    UnitBox b;
    b.x = short(r.Word());
    b.y = short(r.Word());
    b.cx = short(r.Word());
    b.cy = short(r.Word());
    return b;
}


// Reads the header: style, extended style, item count, position and size,
// then the menu, class, caption and (DS_SETFONT) font fields. False for an
// extended template, or one cut short.
bool ReadDialogHeader(TemplateReader& r, DialogHeader& h) {
    h.style = r.Dword();
    if ((h.style & 0xFFFFu) == 0x0001u && (h.style >> 16) == 0xFFFFu) return false;
    h.exStyle = r.Dword();
    h.count = r.Word();
    h.box = ReadBox(r);
    r.at = kTemplateHeaderBytes;
    r.Fits(0);
    ReadName(r);  // the menu: menus are not part of this system's dialogs
    h.cls = ReadName(r);
    h.caption = r.String();
    if (h.style & DS_SETFONT) {
        r.Word();    // point size: the layer's dialog font metrics are fixed
        r.String();  // typeface
    }
    return !r.cut;
}


// Reads the next item, DWORD-aligned. False for an item cut short.
bool ReadItem(TemplateReader& r, ItemTemplate& item) {
    r.AlignDword();
    item.style = r.Dword();
    item.exStyle = r.Dword();
    item.box = ReadBox(r);
    item.id = r.Word();
    item.cls = ReadName(r);
    item.text = ReadName(r);
    WORD extraBytes = r.Word();
    if (extraBytes && !r.cut) {
        item.data = const_cast<unsigned char*>(r.base + r.at - 2);
        r.Skip(extraBytes);
    }
    return !r.cut;
}


// The class a template's class field names: its text, an ordinal as
// MAKEINTRESOURCE, or fallback when absent.
const WCHAR* ClassName(const NameField& cls, const WCHAR* fallback) {
    if (!cls.present) return fallback;
    if (cls.ordinal) return MAKEINTRESOURCEW(cls.number);
    return cls.text.c_str();
}


// The dialog's outer rectangle, in its owner's client coordinates for a
// child, else on the screen: centred in the work area (DS_CENTER), else
// relative to the owner's client area unless DS_ABSALIGN. As on the device,
// a dialog placed off the screen stays there: nothing pulls it back.
RECT PlaceDialog(const DialogHeader& h, DWORD style, DWORD exStyle, HWND owner) {
    Window probe;
    probe.style = style;
    probe.exStyle = exStyle;
    RECT n = NonClientInsets(probe);
    const Metrics& m = CurrentMetrics();
    int width = Scale(h.box.cx, m.baseX, 4) + n.left + n.right;
    int height = Scale(h.box.cy, m.baseY, 8) + n.top + n.bottom;
    int left = Scale(h.box.x, m.baseX, 4), top = Scale(h.box.y, m.baseY, 8);
    if (!(style & WS_CHILD)) {
        if (style & DS_CENTER) {
            RECT work = WorkArea();
            left = int(work.left) + (int(work.right - work.left) - width) / 2;
            top = int(work.top) + (int(work.bottom - work.top) - height) / 2;
        } else if (owner && !(style & DS_ABSALIGN)) {
            POINT p{left, top};
            ClientToScreen(owner, &p);
            left = p.x;
            top = p.y;
        }
    }
    return RECT{left, top, left + width, top + height};
}


// Creates one item as a child of the dialog: its text as read (an ordinal
// as 0xFFFF, n), its style without WS_POPUP, its rectangle in pixels. Null
// when the class is absent, unknown or refuses the window.
HWND CreateItem(HWND dialog, HINSTANCE instance, const ItemTemplate& item) {
    const WCHAR ordinalText[3] = {kOrdinalMark, item.text.number, 0};
    const WCHAR* text = item.text.ordinal ? ordinalText : item.text.text.c_str();
    const WCHAR* cls =
        item.cls.ordinal ? ClassOfOrdinal(item.cls.number) : ClassName(item.cls, nullptr);
    if (!cls) return nullptr;
    const Metrics& m = CurrentMetrics();
    return CreateWindowExW(item.exStyle, cls, text, (item.style & ~WS_POPUP) | WS_CHILD,
                           Scale(item.box.x, m.baseX, 4), Scale(item.box.y, m.baseY, 8),
                           Scale(item.box.cx, m.baseX, 4), Scale(item.box.cy, m.baseY, 8),
                           dialog, reinterpret_cast<HMENU>(uintptr_t(item.id)), instance, item.data);
}


// Creates the count items that follow the header, in order, each sent the
// dialog font when it has one; the last push button that says it is the
// default gives the dialog its default id. False with the dialog destroyed,
// for an item cut short (ERROR_INVALID_PARAMETER) or one not created
// (ERROR_CANNOT_FIND_WND_CLASS), or when the dialog went meanwhile.
bool CreateItems(HWND dialog, HINSTANCE instance, TemplateReader& r, WORD count, bool hasFont) {
    HWND defButton = nullptr;
    for (WORD i = 0; i < count && Find(dialog); ++i) {
        ItemTemplate item;
        DWORD error = ERROR_INVALID_PARAMETER;
        HWND control = nullptr;
        if (ReadItem(r, item)) {
            error = ERROR_CANNOT_FIND_WND_CLASS;
            control = CreateItem(dialog, instance, item);
        }
        if (!control) {
            if (Find(dialog)) DestroyWindow(dialog);
            SetLastError(error);
            return false;
        }
        if (hasFont) SendMessageW(control, WM_SETFONT, WPARAM(kDialogFont), 0);
        if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) {
            if (defButton) SendMessageW(defButton, BM_SETSTYLE, BS_PUSHBUTTON, FALSE);
            defButton = control;
            if (auto d = Find(dialog)) DialogOf(*d).defId = int(item.id);
        }
    }
    return Find(dialog) != nullptr;
}


// Sends WM_INITDIALOG with the first tab stop; a TRUE answer gives the focus
// to the first tab stop, or else to the first control of the first group.
// False when the dialog went meanwhile.
bool InitDialog(HWND dialog, LPARAM initParam) {
    auto d = Find(dialog);
    if (!d) return false;
    DialogOf(*d).dlgFocus = GetNextDlgTabItem(dialog, nullptr, FALSE);
    LRESULT wantFocus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(DialogOf(*d).dlgFocus),
                                     initParam);
    if (wantFocus && (d = Find(dialog))) {
        HWND focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (!focus) focus = NextGroupItem(dialog, nullptr, false);
        if (focus) {
            DialogOf(*d).dlgFocus = focus;
            SetFocus(focus);
        }
    }
    return Find(dialog) != nullptr;
}

}  // namespace


// The next control of the same group (controls from one WS_GROUP to the
// next), visible and enabled, wrapping within the group.
HWND NextGroupItem(HWND dialog, HWND control, bool previous) {
    auto d = Find(dialog);
    if (!d || d->children.empty()) return nullptr;
    const auto& kids = d->children;
    int at = control ? IndexOf(kids, control) : -1;
    if (at < 0) return kids.front();
    int n = int(kids.size());
    int start = at;
    while (start > 0) {
        auto w = Find(kids[size_t(start)]);
        if (w && (w->style & WS_GROUP)) break;
        --start;
    }
    int end = at + 1;
    while (end < n) {
        auto w = Find(kids[size_t(end)]);
        if (w && (w->style & WS_GROUP)) break;
        ++end;
    }
    int size = end - start;
    for (int step = 1; step <= size; ++step) {
        int offset = previous ? (at - start - step) % size : (at - start + step) % size;
        if (offset < 0) offset += size;
        auto w = Find(kids[size_t(start + offset)]);
        if (w && IsGroupCandidate(*w)) return w->handle;
    }
    return control;
}

}  // namespace coredll

using namespace coredll;

WINUSERAPI void AutoSetDialogTemplateBound(size_t bytes) {
    g_templateBound = bytes;
}

// Creates a modeless dialog from a standard template: the header read, the
// dialog placed and created hidden (shown at the end when the template has
// WS_VISIBLE), its controls created in template order with WM_SETFONT where
// the template names a font, then WM_INITDIALOG; a TRUE answer gives the
// focus to the first tab stop. Extended templates are not read: null with
// ERROR_INVALID_PARAMETER.
WINUSERAPI HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate,
                                                  HWND owner, DLGPROC dialogProc, LPARAM initParam) {
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (owner && !Checked(owner)) return nullptr;
    TemplateReader r{reinterpret_cast<const unsigned char*>(dialogTemplate), 0,
                     g_templateBound ? g_templateBound : SIZE_MAX};
    DialogHeader header;
    if (!ReadDialogHeader(r, header)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }

    DWORD style = header.style & ~WS_VISIBLE;
    DWORD exStyle = header.exStyle;
    if (header.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    RECT place = PlaceDialog(header, style, exStyle, owner);
    HWND dialog = CreateWindowExW(exStyle, ClassName(header.cls, u"#32770"), header.caption.c_str(),
                                  style, place.left, place.top, place.right - place.left,
                                  place.bottom - place.top, owner, nullptr, instance, nullptr);
    if (!dialog) return nullptr;
    auto d = Find(dialog);
    d->kind = ClassKind::Dialog;
    DialogOf(*d).dlgProc = dialogProc;
    DialogOf(*d).defId = IDOK;
    bool hasFont = (header.style & DS_SETFONT) != 0;
    if (hasFont) SendMessageW(dialog, WM_SETFONT, WPARAM(kDialogFont), 0);

    if (!CreateItems(dialog, instance, r, header.count, hasFont)) return nullptr;
    if (!InitDialog(dialog, initParam)) return nullptr;
    if (header.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOWNORMAL);
    return Find(dialog) ? dialog : nullptr;
}


// The dialog class's window procedure: the dialog procedure first, the
// dialog manager's default for what it leaves (FALSE). For a message the
// dialog procedure handles, the result is DWL_MSGRESULT, except for
// WM_INITDIALOG, whose result is the procedure's own.
WINUSERAPI LRESULT WINAPI DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto d = Find(dialog);
    if (!d) return 0;
    if (d->kind != ClassKind::Dialog) return DefWindowProcW(dialog, message, wParam, lParam);
    DialogOf(*d).msgResult = 0;
    INT_PTR result = 0;
    if (DialogOf(*d).dlgProc) result = DialogOf(*d).dlgProc(dialog, message, wParam, lParam);
    if (!result && Find(dialog)) {
        bool handled = false;
        LRESULT r = DialogDefault(dialog, message, wParam, lParam, &handled);
        if (handled) return r;
        if (message != WM_INITDIALOG) return DefWindowProcW(dialog, message, wParam, lParam);
    }
    if (message == WM_INITDIALOG) return result;
    d = Find(dialog);
    return d ? DialogOf(*d).msgResult : 0;
}


// The dialog manager's keyboard: Tab and Shift+Tab among the tab stops,
// arrows within a group, Enter for the default push button, Esc for
// IDCANCEL, each unless the focused control asks for the key through
// WM_GETDLGCODE; any other message of the dialog's windows is translated
// and dispatched here. FALSE for a message of another window.
WINUSERAPI BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG message) {
    if (!message || !Find(dialog) || !message->hwnd) return FALSE;
    if (message->hwnd != dialog && !IsDescendant(dialog, message->hwnd)) return FALSE;
    switch (message->message) {
    case WM_KEYDOWN: {
        LRESULT code = SendMessageW(message->hwnd, WM_GETDLGCODE, message->wParam,
                                    reinterpret_cast<LPARAM>(message));
        if (code & DLGC_WANTMESSAGE) break;
        switch (message->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) break;
            SendMessageW(dialog, WM_NEXTDLGCTL, ShiftIsDown() ? 1 : 0, 0);
            return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) break;
            SendMessageW(dialog, WM_NEXTDLGCTL,
                         reinterpret_cast<WPARAM>(NextGroupItem(
                             dialog, message->hwnd,
                             message->wParam == VK_LEFT || message->wParam == VK_UP)),
                         1);
            return TRUE;
        case VK_ESCAPE:
            SendMessageW(dialog, WM_COMMAND, IDCANCEL,
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return TRUE;
        case VK_RETURN: {
            HWND focus = GetFocus();
            if (focus && focus != dialog && IsDescendant(dialog, focus) &&
                (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                             reinterpret_cast<LPARAM>(focus));
                return TRUE;
            }
            DWORD def = DWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0));
            if (HIWORD(def) == DC_HASDEFID) {
                HWND button = GetDlgItem(dialog, LOWORD(def));
                if (!button || IsWindowEnabled(button))
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(LOWORD(def), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(button));
            } else {
                SendMessageW(dialog, WM_COMMAND, IDOK,
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
            }
            return TRUE;
        }
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    TranslateMessage(message);
    DispatchMessageW(message);
    return TRUE;
}


// The next (or previous) visible, enabled WS_TABSTOP control after the
// given one in template order, wrapping; from the start (or the end) when
// the control is null.
WINUSERAPI HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    auto d = Checked(dialog);
    if (!d) return nullptr;
    const auto& kids = d->children;
    int n = int(kids.size());
    if (n == 0) return nullptr;
    int at = control ? IndexOf(kids, control) : -1;
    if (at < 0) at = previous ? 0 : n - 1;  // so the first step lands on the end or the start
    for (int step = 1; step <= n; ++step) {
        int i = previous ? ((at - step) % n + n) % n : (at + step) % n;
        auto w = Find(kids[size_t(i)]);
        if (w && IsTabCandidate(*w)) return w->handle;
    }
    return nullptr;
}
