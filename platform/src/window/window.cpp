// window.cpp: window objects and classes: handles, creation and destruction,
// parent and owner, rectangles, styles, text, visibility, enabling, and the
// keyboard focus and active window of the thread.
#include <algorithm>
#include <cstring>

#include "coredll_auto.h"
#include "window_internal.h"

namespace coredll {

namespace {

constexpr uintptr_t kHandleStep = 0x12;  // handles are spaced and never reused


std::shared_ptr<WindowClass> BuiltinClass(const char16_t* name, WNDPROC proc, ClassKind kind,
                                          ATOM atom) {
    auto c = std::make_shared<WindowClass>();
    c->name = name;
    c->atom = atom;
    c->proc = proc;
    c->style = 0;
    c->windowExtra = 0;
    c->instance = nullptr;
    c->kind = kind;
    c->builtin = true;
    return c;
}


void AddBuiltinClasses(LayerState& s) {
    s.classes.push_back(BuiltinClass(u"#32770", DefDlgProcW, ClassKind::Dialog, 0x8002));
    s.classes.push_back(BuiltinClass(u"BUTTON", ButtonProc, ClassKind::Button, 0xC010));
    s.classes.push_back(BuiltinClass(u"EDIT", EditProc, ClassKind::Edit, 0xC011));
    s.classes.push_back(BuiltinClass(u"STATIC", StaticProc, ClassKind::Static, 0xC012));
    s.classes.push_back(BuiltinClass(u"LISTBOX", ListBoxProc, ClassKind::ListBox, 0xC013));
}


char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }


std::shared_ptr<WindowClass> FindClass(LPCWSTR name) {
    LayerState& s = Layer();
    if (name == nullptr) return nullptr;
    if (IS_INTRESOURCE(name)) {
        ATOM atom = ATOM(reinterpret_cast<uintptr_t>(name));
        for (auto& c : s.classes)
            if (c->atom == atom) return c;
        return nullptr;
    }
    for (auto& c : s.classes)
        if (SameClassName(c->name, name)) return c;
    return nullptr;
}


void Send(HWND w, UINT m, WPARAM wp, LPARAM lp) { SendMessageW(w, m, wp, lp); }


// Brings a top-level window to the top of the z-order, its owned windows
// above it.
void BringToTop(HWND handle) {
    LayerState& s = Layer();
    auto it = std::find(s.topLevel.begin(), s.topLevel.end(), handle);
    if (it == s.topLevel.end()) return;
    s.topLevel.erase(it);
    s.topLevel.insert(s.topLevel.begin(), handle);
    std::vector<HWND> owned;
    for (HWND h : s.topLevel) {
        auto w = Find(h);
        if (w && w->owner == handle) owned.push_back(h);
    }
    for (auto r = owned.rbegin(); r != owned.rend(); ++r) BringToTop(*r);
}


void Unlink(const Window& w) {
    LayerState& s = Layer();
    if (w.style & WS_CHILD) {
        if (auto p = Find(w.parent)) {
            auto& c = p->children;
            c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
        }
    } else {
        auto& t = s.topLevel;
        t.erase(std::remove(t.begin(), t.end(), w.handle), t.end());
    }
}


// WM_DESTROY to the window, then to each of its children, as Windows does.
void SendDestroy(HWND handle) {
    auto w = Find(handle);
    if (!w) return;
    ThreadState& t = CurrentThread();
    if (t.active == handle) {
        t.active = nullptr;
        Send(handle, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    Send(handle, WM_DESTROY, 0, 0);
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) SendDestroy(c);
}


// Children first, then the handle goes away. No WM_NCDESTROY: the system
// sends applications no non-client messages.
void FreeWindow(HWND handle) {
    auto w = Find(handle);
    if (!w) return;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) FreeWindow(c);
    ThreadState& t = CurrentThread();
    if (t.focus == handle) t.focus = nullptr;
    if (t.active == handle) t.active = nullptr;
    Unlink(*w);
    Layer().windows.erase(reinterpret_cast<uintptr_t>(handle));
}


// Sets the active window without checks; WM_ACTIVATE to the old and the new.
HWND Activate(HWND handle) {
    ThreadState& t = CurrentThread();
    HWND previous = t.active;
    if (previous == handle) return previous;
    t.active = handle;
    if (handle) BringToTop(handle);
    if (previous && Find(previous))
        Send(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(handle));
    if (handle && Find(handle) && t.active == handle)
        Send(handle, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(previous));
    return previous;
}


// When the active window goes away (destroyed or hidden), its owner becomes
// active again if it can take input, as on Windows: a modal dialog's owner,
// enabled again before the dialog is destroyed, is active afterwards.
void ActivateOwnerAfter(HWND owner) {
    auto o = Find(owner);
    if (!o || o->destroying || !(o->style & WS_VISIBLE) || (o->style & WS_DISABLED)) return;
    if (CurrentThread().active) return;
    Activate(owner);
}


// Moves the focus away from a window that is hidden, disabled or destroyed:
// to the parent of a child window, to nobody for a top-level one.
void RevertFocusFrom(const Window& w) {
    ThreadState& t = CurrentThread();
    if (!t.focus || !IsDescendant(w.handle, t.focus)) return;
    if (w.style & WS_CHILD) SetFocus(w.parent);
    else SetFocus(nullptr);
}

}  // namespace


LayerState& Layer() {
    static LayerState* state = [] {
        auto* s = new LayerState();
        AddBuiltinClasses(*s);
        return s;
    }();
    return *state;
}


const Metrics& CurrentMetrics() { return Layer().metrics; }


std::shared_ptr<ThreadState> CurrentThreadShared() {
    thread_local std::shared_ptr<ThreadState> state = std::make_shared<ThreadState>();
    return state;
}


ThreadState& CurrentThread() { return *CurrentThreadShared(); }


std::shared_ptr<Window> Find(HWND handle) {
    if (!handle) return nullptr;
    auto& m = Layer().windows;
    auto it = m.find(reinterpret_cast<uintptr_t>(handle));
    return it == m.end() ? nullptr : it->second;
}


std::shared_ptr<Window> Checked(HWND handle) {
    auto w = Find(handle);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}


bool SameClassName(const std::u16string& a, LPCWSTR b) {
    if (!b || IS_INTRESOURCE(b)) return false;
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (b[i] == 0 || Lower(a[i]) != Lower(b[i])) return false;
    return b[i] == 0;
}


KindRecord KindRecordFor(ClassKind kind) {
    switch (kind) {
    case ClassKind::Dialog: return DialogRecord{};
    case ClassKind::ListBox: return ListBoxRecord{};
    case ClassKind::Button: return ButtonRecord{};
    case ClassKind::Edit: return EditRecord{};
    default: return std::monostate{};
    }
}


std::u16string FromWide(LPCWSTR text) {
    if (!text) return {};
    std::u16string s;
    while (*text) s.push_back(*text++);
    return s;
}


bool ListShowsScrollBar(const Window& w) {
    if (w.kind != ClassKind::ListBox || !(w.style & WS_VSCROLL)) return false;
    int height = (w.rect.bottom - w.rect.top);
    const Metrics& m = CurrentMetrics();
    int frame = (w.style & WS_BORDER) ? 2 * m.border : 0;
    if (w.exStyle & WS_EX_CLIENTEDGE) frame += 2 * m.clientEdge;
    int rows = std::max(1, (height - frame) / std::max(1, ListOf(w).itemHeight));
    return int(ListOf(w).items.size()) > rows;
}


RECT NonClientInsets(const Window& w) {
    const Metrics& m = CurrentMetrics();
    RECT r{0, 0, 0, 0};
    int frame = 0;
    if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME)) frame = m.dialogFrame;
    else if (w.style & WS_BORDER) frame = m.border;
    if (w.exStyle & WS_EX_CLIENTEDGE) frame += m.clientEdge;
    r.left = r.top = r.right = r.bottom = frame;
    if ((w.style & WS_CAPTION) == WS_CAPTION) r.top += m.caption;
    if (ListShowsScrollBar(w)) r.right += m.scrollBar;
    return r;
}


bool CloseBoxRect(const Window& w, RECT* box) {
    *box = RECT{0, 0, 0, 0};
    if ((w.style & WS_CAPTION) != WS_CAPTION || !(w.style & WS_SYSMENU)) return false;
    RECT r = ScreenRect(w);
    RECT n = NonClientInsets(w);
    int frame = int(n.left);
    box->right = r.right - frame;
    int caption = CurrentMetrics().caption;
    box->left = std::max(LONG(r.left + frame), LONG(box->right - caption));
    box->top = r.top + frame;
    box->bottom = box->top + caption;
    return box->right > box->left;
}


RECT ScreenRect(const Window& w) {
    RECT r = w.rect;
    if (w.style & WS_CHILD) {
        if (auto p = Find(w.parent)) {
            RECT c = ClientScreenRect(*p);
            r.left += c.left;
            r.right += c.left;
            r.top += c.top;
            r.bottom += c.top;
        }
    }
    return r;
}


RECT ClientScreenRect(const Window& w) {
    RECT r = ScreenRect(w);
    RECT n = NonClientInsets(w);
    RECT c{r.left + n.left, r.top + n.top, r.right - n.right, r.bottom - n.bottom};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}


bool IsDescendant(HWND ancestor, HWND window) {
    for (auto w = Find(window); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
        if (w->handle == ancestor) return true;
    return false;
}


HWND TopLevelOf(HWND window) {
    auto w = Find(window);
    while (w && (w->style & WS_CHILD)) {
        auto p = Find(w->parent);
        if (!p) break;
        w = p;
    }
    return w ? w->handle : nullptr;
}


bool VisibleChain(const Window& w) {
    for (const Window* p = &w; p;) {
        if (!(p->style & WS_VISIBLE)) return false;
        if (!(p->style & WS_CHILD)) return true;
        auto parent = Find(p->parent);
        p = parent.get();
    }
    return true;
}


bool EnabledChain(const Window& w) {
    std::shared_ptr<Window> keep;
    for (const Window* p = &w; p;) {
        if (p->style & WS_DISABLED) return false;
        if (!(p->style & WS_CHILD)) return true;
        keep = Find(p->parent);
        p = keep.get();
    }
    return true;
}

}  // namespace coredll

using namespace coredll;

/* ---- Classes ----------------------------------------------------------- */

// Registers a window class; its name is compared without case. Fails with
// ERROR_CLASS_ALREADY_EXISTS for a name in use.
WINUSERAPI ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    LayerState& s = Layer();
    // Atoms of registered classes run from 0xC000 to 0xFFFF; one given back
    // by an unregistered class is used again, so the count never wraps to 0.
    ATOM atom = 0;
    for (unsigned tries = 0; tries < 0x4000u && !atom; ++tries) {
        ATOM candidate = s.nextAtom;
        s.nextAtom = s.nextAtom == 0xFFFF ? ATOM(0xC000) : ATOM(s.nextAtom + 1);
        bool used = false;
        for (const auto& known : s.classes) used = used || known->atom == candidate;
        if (!used) atom = candidate;
    }
    if (!atom) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = FromWide(wc->lpszClassName);
    c->atom = atom;
    c->proc = wc->lpfnWndProc;
    c->style = wc->style;
    c->windowExtra = wc->cbWndExtra < 0 ? 0 : wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->kind = ClassKind::Custom;
    c->builtin = false;
    s.classes.push_back(c);
    return c->atom;
}


// Removes a registered class; predefined classes and classes with windows
// stay.
WINUSERAPI BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE) {
    auto c = FindClass(className);
    if (!c || c->builtin) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    LayerState& s = Layer();
    for (auto& [h, w] : s.windows) {
        (void)h;
        if (w->cls == c) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    s.classes.erase(std::remove(s.classes.begin(), s.classes.end(), c), s.classes.end());
    return TRUE;
}

/* ---- Creation and destruction ----------------------------------------- */

// Creates a window. A child's parent must exist; for any other window the
// parent argument names its owner (the top-level window above it). The text
// is set first (a dialog item's ordinal text, 0xFFFF n, names a resource and
// leaves it empty), then WM_CREATE, the first message the window gets; -1
// destroys the window and yields null.
WINUSERAPI HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName,
                                       DWORD style, int x, int y, int width, int height,
                                       HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    auto cls = FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (parent && !Find(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if ((style & WS_CHILD) && !parent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    LayerState& s = Layer();
    auto w = std::make_shared<Window>();
    w->handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += kHandleStep;
    w->cls = cls;
    w->kind = cls->kind;
    w->record = KindRecordFor(w->kind);
    w->proc = cls->proc;
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->instance = instance;
    w->extra.assign(size_t(cls->windowExtra), 0);
    w->thread = CurrentThreadShared();
    if (w->kind == ClassKind::Dialog) w->style |= 0;
    if (style & WS_CHILD) {
        w->parent = parent;
        w->id = reinterpret_cast<LONG_PTR>(menu);
    } else {
        w->owner = parent ? TopLevelOf(parent) : nullptr;
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    w->rect = RECT{x, y, x + width, y + height};
    s.windows[reinterpret_cast<uintptr_t>(w->handle)] = w;
    if (style & WS_CHILD) Find(parent)->children.push_back(w->handle);
    else s.topLevel.insert(s.topLevel.begin(), w->handle);

    HWND h = w->handle;
    CREATESTRUCTW cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = LONG(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (windowName && windowName[0] != 0xFFFF) w->text = FromWide(windowName);
    if (SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (Find(h)) DestroyWindow(h);
        return nullptr;
    }
    if (!Find(h)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
    return h;
}


// Destroys a window: owned windows first, then WM_DESTROY to the window and
// then to its children; the handles go, children first.
WINUSERAPI BOOL WINAPI DestroyWindow(HWND window) {
    auto w = Checked(window);
    if (!w) return FALSE;
    if (w->destroying) return TRUE;
    w->destroying = true;
    LayerState& s = Layer();
    if (!(w->style & WS_CHILD)) {
        std::vector<HWND> owned;
        for (HWND h : s.topLevel) {
            auto o = Find(h);
            if (o && o->owner == window) owned.push_back(h);
        }
        for (HWND h : owned)
            if (Find(h)) DestroyWindow(h);
    }
    ThreadState& t = CurrentThread();
    if (t.focus && IsDescendant(window, t.focus)) {
        if ((w->style & WS_CHILD) && Find(w->parent) && !Find(w->parent)->destroying)
            SetFocus(w->parent);
        else
            SetFocus(nullptr);
        if (t.focus && IsDescendant(window, t.focus)) t.focus = nullptr;
    }
    bool wasActive = t.active == window;
    HWND owner = w->owner;
    w->style &= ~WS_VISIBLE;
    SendDestroy(window);
    FreeWindow(window);
    if (wasActive) ActivateOwnerAfter(owner);
    // Messages still queued for the window are dropped with it.
    auto& q = t.queue;
    q.erase(std::remove_if(q.begin(), q.end(),
                           [&](const QueuedMessage& m) { return m.msg.hwnd == window; }),
            q.end());
    return TRUE;
}


WINUSERAPI BOOL WINAPI IsWindow(HWND window) { return Find(window) ? TRUE : FALSE; }

/* ---- Window procedures -------------------------------------------------- */

// The default behaviour of every message a window procedure leaves alone.
WINUSERAPI LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = Find(window);
    if (!w) return 0;
    switch (message) {
    case WM_SETTEXT:
        w->text = FromWide(reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<WCHAR*>(lParam);
        size_t capacity = size_t(wParam);
        if (!buffer || capacity == 0) return 0;
        size_t n = std::min(w->text.size(), capacity - 1);
        std::memcpy(buffer, w->text.data(), n * sizeof(WCHAR));
        buffer[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) SetFocus(window);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETFONT:
        w->font = LONG_PTR(wParam);
        return 0;
    default:
        return 0;
    }
}


WINUSERAPI LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
    if (!proc) return 0;
    return proc(window, message, wParam, lParam);
}

/* ---- Window data ------------------------------------------------------- */

namespace {

bool ReadExtra(Window& w, int index, LONG_PTR* out, size_t size) {
    if (index < 0 || size_t(index) + size > w.extra.size()) return false;
    if (size == sizeof(LONG)) {
        LONG v;
        std::memcpy(&v, &w.extra[size_t(index)], sizeof v);
        *out = v;
    } else {
        std::memcpy(out, &w.extra[size_t(index)], sizeof *out);
    }
    return true;
}


bool WriteExtra(Window& w, int index, LONG_PTR value, size_t size) {
    if (index < 0 || size_t(index) + size > w.extra.size()) return false;
    if (size == sizeof(LONG)) {
        LONG v = LONG(value);
        std::memcpy(&w.extra[size_t(index)], &v, sizeof v);
    } else {
        std::memcpy(&w.extra[size_t(index)], &value, sizeof value);
    }
    return true;
}


// The dialog's own slots: DWL_MSGRESULT, DWL_DLGPROC, DWL_USER, each one
// pointer wide, as DLGWINDOWEXTRA lays them out.
LONG_PTR* DialogSlot(Window& w, int index) {
    if (w.kind != ClassKind::Dialog) return nullptr;
    if (index == DWL_MSGRESULT) return &DialogOf(w).msgResult;
    if (index == int(2 * sizeof(LONG_PTR))) return &DialogOf(w).dlgUser;
    return nullptr;
}


bool GetLong(HWND window, int index, size_t size, LONG_PTR* out) {
    auto w = Checked(window);
    if (!w) return false;
    switch (index) {
    case GWL_STYLE: *out = LONG(w->style); return true;
    case GWL_EXSTYLE: *out = LONG(w->exStyle); return true;
    case GWL_ID: *out = w->id; return true;
    case GWL_USERDATA: *out = w->userData; return true;
    case GWL_WNDPROC: *out = reinterpret_cast<LONG_PTR>(w->proc); return true;
    default: break;
    }
    if (LONG_PTR* slot = DialogSlot(*w, index)) {
        *out = *slot;
        return true;
    }
    if (w->kind == ClassKind::Dialog && index == int(sizeof(LONG_PTR))) {
        *out = reinterpret_cast<LONG_PTR>(DialogOf(*w).dlgProc);
        return true;
    }
    if (ReadExtra(*w, index, out, size)) return true;
    SetLastError(ERROR_INVALID_INDEX);
    return false;
}


bool SetLong(HWND window, int index, size_t size, LONG_PTR value, LONG_PTR* previous) {
    auto w = Checked(window);
    if (!w) return false;
    switch (index) {
    case GWL_STYLE:
        *previous = LONG(w->style);
        w->style = DWORD(value);
        return true;
    case GWL_EXSTYLE:
        *previous = LONG(w->exStyle);
        w->exStyle = DWORD(value);
        return true;
    case GWL_ID:
        *previous = w->id;
        w->id = value;
        return true;
    case GWL_USERDATA:
        *previous = w->userData;
        w->userData = value;
        return true;
    case GWL_WNDPROC:
        if (size < sizeof(void*)) {
            // A procedure address does not fit a 32-bit value here.
            SetLastError(ERROR_INVALID_INDEX);
            return false;
        }
        *previous = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return true;
    default: break;
    }
    if (LONG_PTR* slot = DialogSlot(*w, index)) {
        *previous = *slot;
        *slot = value;
        return true;
    }
    if (w->kind == ClassKind::Dialog && index == int(sizeof(LONG_PTR))) {
        *previous = reinterpret_cast<LONG_PTR>(DialogOf(*w).dlgProc);
        DialogOf(*w).dlgProc = reinterpret_cast<DLGPROC>(value);
        return true;
    }
    LONG_PTR old = 0;
    if (ReadExtra(*w, index, &old, size) && WriteExtra(*w, index, value, size)) {
        *previous = old;
        return true;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return false;
}

}  // namespace


WINUSERAPI LONG WINAPI GetWindowLongW(HWND window, int index) {
    LONG_PTR v = 0;
    if (index == GWL_WNDPROC && sizeof(void*) > sizeof(LONG)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return GetLong(window, index, sizeof(LONG), &v) ? LONG(v) : 0;
}


WINUSERAPI LONG WINAPI SetWindowLongW(HWND window, int index, LONG value) {
    LONG_PTR previous = 0;
    return SetLong(window, index, sizeof(LONG), value, &previous) ? LONG(previous) : 0;
}


WINUSERAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index) {
    LONG_PTR v = 0;
    return GetLong(window, index, sizeof(LONG_PTR), &v) ? v : 0;
}


WINUSERAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    LONG_PTR previous = 0;
    return SetLong(window, index, sizeof(LONG_PTR), value, &previous) ? previous : 0;
}

/* ---- Visibility and enabling ------------------------------------------ */

// Shows or hides a window; yields whether it was visible before. Showing a
// top-level window (SW_SHOW, SW_SHOWNORMAL) activates it; hiding one takes
// the focus away from it.
WINUSERAPI BOOL WINAPI ShowWindow(HWND window, int command) {
    auto w = Checked(window);
    if (!w) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    if (show != wasVisible) {
        SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!Find(window)) return wasVisible;
        if (show) w->style |= WS_VISIBLE;
        else w->style &= ~WS_VISIBLE;
    }
    if (show && !(w->style & WS_CHILD)) {
        Activate(window);
    } else if (!show && wasVisible) {
        RevertFocusFrom(*w);
        ThreadState& t = CurrentThread();
        if (t.active == window) {
            Activate(nullptr);
            ActivateOwnerAfter(w->owner);
        }
    }
    if (show && !wasVisible && (w->style & WS_CHILD) == 0) BringToTop(window);
    return wasVisible ? TRUE : FALSE;
}


WINUSERAPI BOOL WINAPI UpdateWindow(HWND window) { return Checked(window) ? TRUE : FALSE; }


// Enables or disables input to a window; yields whether it was disabled
// before. Disabling takes the focus away from the window and its children.
WINUSERAPI BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
    auto w = Checked(window);
    if (!w) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        SendMessageW(window, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        ThreadState& t = CurrentThread();
        if (t.focus && IsDescendant(window, t.focus)) SetFocus(nullptr);
        if (Find(window)) SendMessageW(window, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}


WINUSERAPI BOOL WINAPI IsWindowEnabled(HWND window) {
    auto w = Checked(window);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}


WINUSERAPI BOOL WINAPI IsWindowVisible(HWND window) {
    auto w = Find(window);
    return (w && VisibleChain(*w)) ? TRUE : FALSE;
}

/* ---- Geometry ----------------------------------------------------------- */

// Places a window: screen coordinates for a top-level window, the parent's
// client coordinates for a child. A list box keeps whole rows.
WINUSERAPI BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    auto w = Checked(window);
    if (!w) return FALSE;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    RECT old = w->rect;
    w->rect = RECT{x, y, x + width, y + height};
    if (w->kind == ClassKind::ListBox) ListUpdateSize(window);
    if (!Find(window)) return TRUE;
    if (old.left != w->rect.left || old.top != w->rect.top) {
        RECT c = ClientScreenRect(*w);
        RECT p = (w->style & WS_CHILD) && Find(w->parent) ? ClientScreenRect(*Find(w->parent))
                                                           : RECT{0, 0, 0, 0};
        SendMessageW(window, WM_MOVE, 0, MAKELPARAM(c.left - p.left, c.top - p.top));
    }
    if (Find(window)) {
        RECT c = ClientScreenRect(*w);
        SendMessageW(window, WM_SIZE, 0, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    }
    return TRUE;
}


WINUSERAPI BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    auto w = Checked(window);
    if (!w || !rect) return FALSE;
    RECT c = ClientScreenRect(*w);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}


WINUSERAPI BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
    auto w = Checked(window);
    if (!w || !rect) return FALSE;
    *rect = ScreenRect(*w);
    return TRUE;
}


WINUSERAPI BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
    auto w = Checked(window);
    if (!w || !point) return FALSE;
    RECT c = ClientScreenRect(*w);
    point->x -= c.left;
    point->y -= c.top;
    return TRUE;
}


WINUSERAPI BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
    auto w = Checked(window);
    if (!w || !point) return FALSE;
    RECT c = ClientScreenRect(*w);
    point->x += c.left;
    point->y += c.top;
    return TRUE;
}


// The parent of a child window, the owner of a pop-up, else null.
WINUSERAPI HWND WINAPI GetParent(HWND window) {
    auto w = Checked(window);
    if (!w) return nullptr;
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}


WINUSERAPI HWND WINAPI GetDlgItem(HWND dialog, int id) {
    auto d = Checked(dialog);
    if (!d) return nullptr;
    for (HWND c : d->children) {
        auto w = Find(c);
        if (w && LONG(w->id) == LONG(id)) return c;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}


WINUSERAPI int WINAPI GetDlgCtrlID(HWND window) {
    auto w = Checked(window);
    if (!w || !(w->style & WS_CHILD)) return 0;
    return int(w->id);
}

/* ---- Text --------------------------------------------------------------- */

WINUSERAPI BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
    if (!Checked(window)) return FALSE;
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}


WINUSERAPI int WINAPI GetWindowTextW(HWND window, LPWSTR text, int capacity) {
    if (!text || capacity <= 0) return 0;
    text[0] = 0;
    if (!Checked(window)) return 0;
    return int(SendMessageW(window, WM_GETTEXT, WPARAM(capacity), reinterpret_cast<LPARAM>(text)));
}


WINUSERAPI int WINAPI GetWindowTextLengthW(HWND window) {
    if (!Checked(window)) return 0;
    return int(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}


WINUSERAPI BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}


WINUSERAPI UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int capacity) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        if (text && capacity > 0) text[0] = 0;
        return 0;
    }
    return UINT(GetWindowTextW(control, text, capacity));
}

/* ---- Metrics and hit testing ------------------------------------------- */

RECT coredll::WorkArea() {
    LayerState& s = Layer();
    const RECT& w = s.workArea;
    if (w.right > w.left && w.bottom > w.top) return w;
    int bar = std::min(s.metrics.navigationBar, s.screenHeight);
    return RECT{0, bar, s.screenWidth, s.screenHeight};
}


WINUSERAPI void AutoSetWorkArea(const RECT& area) { Layer().workArea = area; }


// SPI_GETWORKAREA into a RECT; any other action fails with
// ERROR_INVALID_PARAMETER.
WINUSERAPI BOOL WINAPI SystemParametersInfoW(UINT action, UINT, LPVOID data, UINT) {
    if (action != SPI_GETWORKAREA || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<RECT*>(data) = WorkArea();
    return TRUE;
}


WINUSERAPI int WINAPI GetSystemMetrics(int index) {
    LayerState& s = Layer();
    switch (index) {
    case SM_CXSCREEN: return s.screenWidth;
    case SM_CYSCREEN: return s.screenHeight;
    case SM_CYCAPTION: return s.metrics.caption;
    case SM_CXBORDER:
    case SM_CYBORDER: return s.metrics.border;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return s.metrics.dialogFrame;
    case SM_CXVSCROLL: return s.metrics.scrollBar;
    default: return 0;
    }
}


namespace {

bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}


// The deepest visible, enabled child under a point, or the window itself.
HWND ChildAt(HWND window, POINT p) {
    auto w = Find(window);
    if (!w) return nullptr;
    if (!Contains(ClientScreenRect(*w), p)) return window;
    for (HWND c : w->children) {
        auto cw = Find(c);
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED)) continue;
        if (Contains(ScreenRect(*cw), p)) return ChildAt(c, p);
    }
    return window;
}

}  // namespace


// The window under a screen point: the top-most visible top-level window
// there, then its deepest visible, enabled child at that point.
WINUSERAPI HWND WINAPI WindowFromPoint(POINT point) {
    for (HWND h : Layer().topLevel) {
        auto w = Find(h);
        if (w && (w->style & WS_VISIBLE) && Contains(ScreenRect(*w), point)) return ChildAt(h, point);
    }
    return nullptr;
}

/* ---- Focus and activation ---------------------------------------------- */

// Gives the keyboard focus to a window of this thread (activating its
// top-level window first) or, for null, to no window. WM_KILLFOCUS goes to
// the old focus and WM_SETFOCUS to the new; yields the previous focus. A
// disabled window, or one in a disabled parent, is refused with null.
WINUSERAPI HWND WINAPI SetFocus(HWND window) {
    ThreadState& t = CurrentThread();
    HWND previous = t.focus;
    if (!window) {
        if (previous) {
            t.focus = nullptr;
            if (Find(previous)) SendMessageW(previous, WM_KILLFOCUS, 0, 0);
        }
        return previous;
    }
    auto w = Checked(window);
    if (!w) return nullptr;
    if (!EnabledChain(*w)) return nullptr;
    HWND top = TopLevelOf(window);
    if (t.active != top) {
        Activate(top);
        if (!Find(window)) return nullptr;
        previous = t.focus;
        if (previous == window) return previous;
    }
    if (previous == window) return previous;
    t.focus = window;
    if (previous && Find(previous))
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (t.focus == window && Find(window))
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}


WINUSERAPI HWND WINAPI GetFocus(void) { return CurrentThread().focus; }


WINUSERAPI HWND WINAPI GetActiveWindow(void) { return CurrentThread().active; }


// Activates a top-level window (the top-level window of a child); yields
// the previously active window. WM_ACTIVATE goes to both.
WINUSERAPI HWND WINAPI SetActiveWindow(HWND window) {
    if (!window) return Activate(nullptr);
    if (!Checked(window)) return nullptr;
    return Activate(TopLevelOf(window));
}
