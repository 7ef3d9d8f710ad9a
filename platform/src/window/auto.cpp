// auto.cpp: the window layer's automation: queued user input, idle actions,
// inspection of the window tree, the screen size, the reset between tests,
// and rendering windows as text.
#include <algorithm>

#include "coredll_auto.h"
#include "window_internal.h"

namespace coredll {

namespace {

constexpr int kCellWidth = 4;    // pixels per character cell across
constexpr int kCellHeight = 13;  // pixels per character cell down (one list row)


void Queue(const PendingInput& in) { CurrentThread().pending.push_back(in); }


// A grid of character cells over a rectangle of the screen.
struct Canvas {
    int originX;                          // screen x of the first column
    int originY;                          // screen y of the first row
    int cols;
    int rows;
    std::vector<std::u16string> lines;    // rows x cols cells

    Canvas(const RECT& area)
        : originX(area.left), originY(area.top),
          cols(std::max(1, int((area.right - area.left + kCellWidth - 1) / kCellWidth))),
          rows(std::max(1, int((area.bottom - area.top + kCellHeight - 1) / kCellHeight))),
          lines(size_t(rows), std::u16string(size_t(cols), u' ')) {}

    int Col(int x) const { return (x - originX) >= 0 ? (x - originX) / kCellWidth : -1; }
    int Row(int y) const { return (y - originY) >= 0 ? (y - originY) / kCellHeight : -1; }

    void Put(int col, int row, char16_t c) {
        if (row >= 0 && row < rows && col >= 0 && col < cols) lines[size_t(row)][size_t(col)] = c;
    }
    // Writes text from a cell on, at most max cells.
    void Write(int col, int row, const std::u16string& text, int max) {
        for (int i = 0; i < int(text.size()) && i < max; ++i) Put(col + i, row, text[size_t(i)]);
    }

    std::string Text() const {
        std::string out;
        for (const auto& line : lines) {
            std::u16string l = line;
            while (!l.empty() && l.back() == u' ') l.pop_back();
            out += Narrow(l);
            out += '\n';
        }
        return out;
    }
};


int CellsAcross(const RECT& r) { return std::max(1, int((r.right - r.left) / kCellWidth)); }


void DrawFrame(Canvas& c, const Window& w) {
    RECT r = ScreenRect(w);
    int c0 = c.Col(r.left), c1 = c.Col(r.right - 1);
    int r0 = c.Row(r.top), r1 = c.Row(r.bottom - 1);
    for (int x = c0; x <= c1; ++x) {
        c.Put(x, r0, u'-');
        c.Put(x, r1, u'-');
    }
    for (int y = r0; y <= r1; ++y) {
        c.Put(c0, y, u'|');
        c.Put(c1, y, u'|');
    }
    c.Put(c0, r0, u'+');
    c.Put(c1, r0, u'+');
    c.Put(c0, r1, u'+');
    c.Put(c1, r1, u'+');
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        RECT client = ClientScreenRect(w);
        int rc = c.Row(client.top);
        int textRow = (rc - r0 >= 2) ? r0 + 1 : r0;
        int start = textRow == r0 ? c0 + 2 : c0 + 1;
        for (int y = r0 + 1; y < rc && y < r1; ++y)
            for (int x = c0 + 1; x < c1; ++x) c.Put(x, y, u' ');
        // The close box shows as an X at its middle; the text stops before it.
        int textEnd = c1;
        RECT box;
        if (CloseBoxRect(w, &box)) {
            int x = c.Col(int((box.left + box.right) / 2));
            c.Put(x, textRow, u'X');
            textEnd = std::min(textEnd, c.Col(int(box.left)));
        }
        c.Write(start, textRow, w.text, textEnd - start);
        for (int y = textRow + 1; y < rc && y < r1; ++y)
            for (int x = c0 + 1; x < c1; ++x) c.Put(x, y, u'=');
    }
}


void DrawListBox(Canvas& c, const Window& w) {
    RECT client = ClientScreenRect(w);
    RECT outer = ScreenRect(w);
    int col = c.Col(outer.left);
    int width = CellsAcross(outer);
    if (w.style & WS_BORDER) {
        // The border takes the first column.
        for (int i = 0; i < ListVisibleRows(w); ++i) c.Put(col, c.Row(client.top) + i, u'|');
        ++col;
        --width;
    }
    if (width < 2) width = 2;
    int row = c.Row(client.top);
    int rows = ListVisibleRows(w);
    int count = int(ListOf(w).items.size());
    for (int i = 0; i < rows; ++i) {
        int item = ListOf(w).top + i;
        std::u16string line(size_t(width), u' ');
        if (item < count) {
            std::u16string t = (item == ListOf(w).curSel ? u">" : u" ") + ListOf(w).items[size_t(item)];
            for (size_t k = 0; k < t.size() && k + 1 < line.size(); ++k) line[k] = t[k];
        }
        char16_t mark = (w.style & WS_BORDER) ? u'|' : u' ';
        if (ListShowsScrollBar(w)) mark = u':';
        if (i == 0 && ListOf(w).top > 0) mark = u'^';
        if (i == rows - 1 && ListOf(w).top + rows < count) mark = u'v';
        line.back() = mark;
        c.Write(col, row + i, line, width);
    }
}


void DrawWindow(Canvas& c, const Window& w, bool topLevel) {
    ThreadState& t = CurrentThread();
    RECT r = ScreenRect(w);
    int col = c.Col(r.left);
    int midRow = c.Row(r.top + (r.bottom - r.top) / 2);
    int width = CellsAcross(r);
    bool focused = t.focus == w.handle;
    int markRow = midRow;
    if (topLevel) {
        // Over a cleared area: the windows below do not show through.
        for (int y = c.Row(r.top); y <= c.Row(r.bottom - 1); ++y)
            for (int x = col; x <= c.Col(r.right - 1); ++x) c.Put(x, y, u' ');
        DrawFrame(c, w);
    } else {
        switch (w.kind) {
        case ClassKind::Static:
            markRow = c.Row(r.top);
            c.Write(col, markRow, w.text, std::max(width, int(w.text.size())));
            break;
        case ClassKind::Button: {
            bool isDefault = (w.style & 0xF) == BS_DEFPUSHBUTTON;
            std::u16string s = isDefault ? u"[[" + w.text + u"]]" : u"[" + w.text + u"]";
            c.Write(col, midRow, s, std::max(width, int(s.size())));
            break;
        }
        case ClassKind::Edit: {
            std::u16string s = w.text;
            if (focused) s.insert(std::min(EditOf(w).selEnd, s.size()), 1, u'_');
            if (int(s.size()) + 2 < width) s.resize(size_t(width - 2), u' ');
            c.Write(col, midRow, u"[" + s + u"]", int(s.size()) + 2);
            break;
        }
        case ClassKind::ListBox:
            markRow = c.Row(ClientScreenRect(w).top);
            DrawListBox(c, w);
            break;
        default:
            markRow = c.Row(r.top);
            c.Write(col, markRow, w.text, width);
            break;
        }
        if (focused) c.Put(col - 1, markRow, u'*');
    }
    for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
        auto child = Find(*it);
        if (child && (child->style & WS_VISIBLE)) DrawWindow(c, *child, false);
    }
}

}  // namespace

}  // namespace coredll

using namespace coredll;

/* ---- Input -------------------------------------------------------------- */

WINUSERAPI void AutoTap(int x, int y) {
    PendingInput in{};
    in.kind = PendingInput::Tap;
    in.point = POINT{x, y};
    Queue(in);
}


WINUSERAPI bool AutoTapWindow(HWND window) {
    auto w = Find(window);
    if (!w) return false;
    RECT r = ScreenRect(*w);
    AutoTap(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
    return true;
}


WINUSERAPI bool AutoTapListRow(HWND list, int index) {
    auto w = Find(list);
    if (!w || w->kind != ClassKind::ListBox) return false;
    int rows = ListVisibleRows(*w);
    if (index < ListOf(*w).top || index >= ListOf(*w).top + rows || index >= int(ListOf(*w).items.size())) return false;
    RECT c = ClientScreenRect(*w);
    int y = int(c.top) + (index - ListOf(*w).top) * ListOf(*w).itemHeight + ListOf(*w).itemHeight / 2;
    AutoTap(int((c.left + c.right) / 2), y);
    return true;
}


WINUSERAPI void AutoKey(UINT virtualKey, bool shift) {
    PendingInput in{};
    in.kind = PendingInput::Key;
    in.key = virtualKey;
    in.shift = shift;
    Queue(in);
}


WINUSERAPI void AutoType(const char* text) {
    for (char16_t c : Utf8ToUtf16(text ? text : "")) {
        PendingInput in{};
        in.kind = PendingInput::Char;
        in.key = c;
        Queue(in);
    }
}


WINUSERAPI size_t AutoPendingInput() { return CurrentThread().pending.size(); }


WINUSERAPI void AutoSetTapDelivery(AutoTapDelivery delivery) {
    CurrentThread().tapDelivery = int(delivery);
}


WINUSERAPI void AutoSetQuitModel(AutoQuitModel model) {
    CurrentThread().quitModel = int(model);
}


WINUSERAPI void AutoWhenIdle(std::function<void()> action) {
    if (action) CurrentThread().idleActions.push_back(std::move(action));
}


WINUSERAPI void AutoSetIdleHook(std::function<bool()> hook) { CurrentThread().idleHook = std::move(hook); }

/* ---- Inspection --------------------------------------------------------- */

WINUSERAPI bool AutoInspect(HWND window, AutoWindowInfo* info) {
    auto w = Find(window);
    if (!w || !info) return false;
    ThreadState& t = CurrentThread();
    AutoWindowInfo i;
    i.handle = window;
    i.className = Narrow(w->cls->name);
    i.id = (w->style & WS_CHILD) ? int(w->id) : 0;
    i.text = Narrow(w->text);
    i.window = ScreenRect(*w);
    i.client = ClientScreenRect(*w);
    CloseBoxRect(*w, &i.closeBox);
    i.style = w->style;
    i.exStyle = w->exStyle;
    i.visible = VisibleChain(*w);
    i.enabled = !(w->style & WS_DISABLED);
    i.focused = t.focus == window;
    i.active = t.active == window;
    i.parent = (w->style & WS_CHILD) ? w->parent : nullptr;
    i.owner = w->owner;
    if (w->kind == ClassKind::ListBox) {
        for (const auto& s : ListOf(*w).items) i.items.push_back(Narrow(s));
        i.selection = ListOf(*w).curSel;
        i.topIndex = ListOf(*w).top;
        i.itemHeight = ListOf(*w).itemHeight;
        i.visibleRows = ListVisibleRows(*w);
    }
    *info = std::move(i);
    return true;
}


WINUSERAPI std::vector<HWND> AutoTopLevelWindows() { return Layer().topLevel; }


WINUSERAPI std::vector<HWND> AutoChildWindows(HWND window) {
    auto w = Find(window);
    return w ? w->children : std::vector<HWND>();
}


WINUSERAPI HWND AutoFindWindow(const char* className, const char* text) {
    std::u16string cls = Utf8ToUtf16(className ? className : ""), txt = Utf8ToUtf16(text ? text : "");
    for (HWND h : Layer().topLevel) {
        auto w = Find(h);
        if (!w) continue;
        if (className && !SameClassName(w->cls->name, cls.c_str())) continue;
        if (text && w->text != txt) continue;
        return h;
    }
    return nullptr;
}

/* ---- Screen and reset --------------------------------------------------- */

WINUSERAPI void AutoSetScreenSize(int width, int height) {
    LayerState& s = Layer();
    s.screenWidth = width > 0 ? width : kDefaultScreenWidth;
    s.screenHeight = height > 0 ? height : kDefaultScreenHeight;
}


WINUSERAPI void AutoSetSystemMetrics(const AutoSystemMetrics& metrics) {
    int scale = metrics.highResolution ? 2 : 1;
    auto size = [scale](int pixels) { return std::max(0, pixels) * scale; };
    Metrics m;  // the defaults, at 96 DPI
    m.caption = size(metrics.captionHeight);
    m.dialogFrame = size(metrics.frame);
    m.border = size(m.border);
    m.clientEdge = size(m.clientEdge);
    m.scrollBar = size(m.scrollBar);
    m.baseX = size(m.baseX);
    m.baseY = size(m.baseY);
    m.listItem = size(m.listItem);
    m.navigationBar = size(metrics.navigationBar);
    Layer().metrics = m;
}


WINUSERAPI void AutoResetWindows() {
    LayerState& s = Layer();
    while (!s.topLevel.empty()) {
        HWND h = s.topLevel.back();
        DestroyWindow(h);
        // A window that refused to go is taken away all the same.
        if (!s.topLevel.empty() && s.topLevel.back() == h) {
            s.topLevel.pop_back();
            s.windows.erase(reinterpret_cast<uintptr_t>(h));
        }
    }
    s.windows.clear();
    ResetThreadQueue(CurrentThread());
    s.classes.erase(std::remove_if(s.classes.begin(), s.classes.end(),
                                   [](const std::shared_ptr<WindowClass>& c) { return !c->builtin; }),
                    s.classes.end());
    s.screenWidth = kDefaultScreenWidth;
    s.screenHeight = kDefaultScreenHeight;
    s.workArea = RECT{};
    s.metrics = Metrics{};
}

/* ---- Rendering ---------------------------------------------------------- */

WINUSERAPI std::string AutoRender(HWND window) {
    auto w = Find(window);
    if (!w) return {};
    Canvas c(ScreenRect(*w));
    DrawWindow(c, *w, !(w->style & WS_CHILD));
    return c.Text();
}


WINUSERAPI std::string AutoRenderScreen() {
    std::vector<std::u16string> screen;  // rows of cells, without trailing blanks
    LayerState& s = Layer();
    for (auto it = s.topLevel.rbegin(); it != s.topLevel.rend(); ++it) {
        auto w = Find(*it);
        if (!w || !VisibleChain(*w)) continue;
        RECT r = ScreenRect(*w);
        Canvas own(r);
        DrawWindow(own, *w, !(w->style & WS_CHILD));
        // At the cell that holds its corner (the screen's first cell for a
        // window above or left of it), over a cleared area as wide as it is.
        size_t col = size_t(std::max(0, int(r.left) / kCellWidth));
        size_t row = size_t(std::max(0, int(r.top) / kCellHeight));
        size_t cols = size_t(std::max(0, int((r.right - r.left + kCellWidth - 1) / kCellWidth)));
        for (size_t i = 0; i < own.lines.size(); ++i) {
            std::u16string line = own.lines[i];
            while (!line.empty() && line.back() == u' ') line.pop_back();
            if (screen.size() <= row + i) screen.resize(row + i + 1);
            std::u16string& cells = screen[row + i];
            if (cells.size() < col + std::max(cols, line.size())) cells.resize(col + std::max(cols, line.size()), u' ');
            std::fill(cells.begin() + long(col), cells.begin() + long(col + cols), u' ');
            std::copy(line.begin(), line.end(), cells.begin() + long(col));
            while (!cells.empty() && cells.back() == u' ') cells.pop_back();
        }
    }
    std::string out;
    for (const std::u16string& line : screen) out += Narrow(line) + "\n";
    return out;
}
