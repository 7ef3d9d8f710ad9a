// message_sequence.h: one recorder of the messages window procedures see,
// and the comparison of what was seen with what was expected, in order,
// with optional entries and a side-by-side listing when they differ.
//
//   Messages().Clear();
//   DestroyWindow(top);
//   EXPECT_TRUE(Sequence(Messages().All(),
//                        {To(popup, WM_DESTROY), Optional(To(popup, WM_NCDESTROY)), ...}));
//
// An expected entry compares the message, and the window, wParam and lParam
// only where it says so. An optional entry may be missing from what was seen;
// every other entry must be there, in its place, and nothing may be left over.
//
// It also holds the mark of a known difference between Wine and Windows:
// EXPECT_EQ_KNOWN_ON_WINE(actual, windows, wine) expects Windows' value
// everywhere but on Wine, where it expects Wine's, says that the difference
// is known, and fails once Wine gives Windows' value, so that the mark goes.
// EXPECT_SEQUENCE_KNOWN_ON_WINE(seen, windows, wine) does the same for a
// sequence of messages.
#ifndef TESTS_SUPPORT_MESSAGE_SEQUENCE_H
#define TESTS_SUPPORT_MESSAGE_SEQUENCE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform.h"
#include "running_on_wine.h"

namespace testsupport {

// One message as a window procedure saw it.
struct Message {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class Recorder {
public:
    void Add(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        seen_.push_back(Message{hwnd, message, wParam, lParam});
    }
    void Clear() { seen_.clear(); }
    bool Empty() const { return seen_.empty(); }
    const std::vector<Message>& All() const { return seen_; }

    std::vector<Message> Where(const std::function<bool(const Message&)>& keep) const {
        std::vector<Message> out;
        for (const Message& m : seen_)
            if (keep(m)) out.push_back(m);
        return out;
    }
    // The messages to one window, of these kinds or of every kind.
    std::vector<Message> To(HWND w, std::initializer_list<UINT> kinds = {}) const {
        std::vector<UINT> k(kinds);
        return Where([&](const Message& m) {
            if (m.hwnd != w) return false;
            if (k.empty()) return true;
            for (UINT x : k)
                if (m.message == x) return true;
            return false;
        });
    }
    // The notifications a parent received through WM_COMMAND.
    std::vector<Message> CommandsTo(HWND w) const { return To(w, {WM_COMMAND}); }

    // A name for a window in the listing of a failed comparison.
    void Name(HWND w, const std::string& name) { names_[w] = name; }
    std::string NameOf(HWND w) const {
        auto it = names_.find(w);
        if (it != names_.end()) return it->second;
        char text[32];
        snprintf(text, sizeof text, "%p", static_cast<void*>(w));
        return text;
    }
    void Forget() { names_.clear(); }

private:
    std::vector<Message> seen_;
    std::map<HWND, std::string> names_;
};

// The one recorder of the test program.
inline Recorder& Messages() {
    static Recorder recorder;
    return recorder;
}

// What an expected entry compares besides the message.
enum : unsigned {
    kWindow = 1u << 0,
    kWParam = 1u << 1,
    kLParam = 1u << 2,
    kOptional = 1u << 3,
};

struct Expected {
    UINT message;
    unsigned flags;
    HWND hwnd;
    WPARAM wParam;
    LPARAM lParam;
};

// A message to any window.
inline Expected Any(UINT message) { return Expected{message, 0, nullptr, 0, 0}; }
// A message to one window.
inline Expected To(HWND w, UINT message) { return Expected{message, kWindow, w, 0, 0}; }
// A message to one window with its wParam.
inline Expected To(HWND w, UINT message, WPARAM wParam) {
    return Expected{message, kWindow | kWParam, w, wParam, 0};
}
// A notification to a parent: WM_COMMAND with the control's id, the code and
// the control.
inline Expected Command(HWND parent, int id, int code, HWND control) {
    return Expected{WM_COMMAND, kWindow | kWParam | kLParam, parent,
                    MAKEWPARAM(WORD(id), WORD(code)), reinterpret_cast<LPARAM>(control)};
}
inline Expected Optional(Expected e) {
    e.flags |= kOptional;
    return e;
}

inline bool Matches(const Expected& e, const Message& m) {
    if (e.message != m.message) return false;
    if ((e.flags & kWindow) && e.hwnd != m.hwnd) return false;
    if ((e.flags & kWParam) && e.wParam != m.wParam) return false;
    if ((e.flags & kLParam) && e.lParam != m.lParam) return false;
    return true;
}

// Desktop messages the device's headers do not name, sent around creation,
// focus and activation: Windows CE sends applications no non-client
// messages, and the layer has no IME and no palette.
constexpr UINT kNcActivate = 0x0086;
constexpr UINT kImeSetContext = 0x0281;
constexpr UINT kQueryNewPalette = 0x030F;
constexpr UINT kNcCalcSize = 0x0083;

inline std::string MessageName(UINT m) {
    switch (m) {
    case WM_CREATE: return "WM_CREATE";
    case WM_DESTROY: return "WM_DESTROY";
    case WM_NCDESTROY: return "WM_NCDESTROY";
    case WM_NCCREATE: return "WM_NCCREATE";
    case WM_CLOSE: return "WM_CLOSE";
    case WM_SETFOCUS: return "WM_SETFOCUS";
    case WM_KILLFOCUS: return "WM_KILLFOCUS";
    case WM_ACTIVATE: return "WM_ACTIVATE";
    case WM_ENABLE: return "WM_ENABLE";
    case WM_COMMAND: return "WM_COMMAND";
    case WM_INITDIALOG: return "WM_INITDIALOG";
    case WM_SETFONT: return "WM_SETFONT";
    case WM_CHAR: return "WM_CHAR";
    case WM_KEYDOWN: return "WM_KEYDOWN";
    case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP: return "WM_LBUTTONUP";
    case WM_SIZE: return "WM_SIZE";
    case WM_MOVE: return "WM_MOVE";
    case WM_SHOWWINDOW: return "WM_SHOWWINDOW";
    case WM_SETTEXT: return "WM_SETTEXT";
    case WM_GETTEXT: return "WM_GETTEXT";
    case WM_PAINT: return "WM_PAINT";
    case WM_GETDLGCODE: return "WM_GETDLGCODE";
    case LB_ADDSTRING: return "LB_ADDSTRING";
    case LB_SETCURSEL: return "LB_SETCURSEL";
    case LB_SETTOPINDEX: return "LB_SETTOPINDEX";
    case LB_GETITEMHEIGHT: return "LB_GETITEMHEIGHT";
    default: break;
    }
    // Kinds the device's headers do not name, by their desktop numbers.
    static const struct {
        UINT message;
        const char* name;
    } others[] = {
        {0x0014, "WM_ERASEBKGND"}, {0x001C, "WM_ACTIVATEAPP"}, {0x001F, "WM_CANCELMODE"},
        {0x0020, "WM_SETCURSOR"}, {0x0021, "WM_MOUSEACTIVATE"}, {0x0024, "WM_GETMINMAXINFO"},
        {0x0046, "WM_WINDOWPOSCHANGING"}, {0x0047, "WM_WINDOWPOSCHANGED"}, {0x007F, "WM_GETICON"},
        {kNcCalcSize, "WM_NCCALCSIZE"}, {0x0084, "WM_NCHITTEST"}, {0x0085, "WM_NCPAINT"},
        {kNcActivate, "WM_NCACTIVATE"}, {0x0088, "WM_SYNCPAINT"}, {0x0210, "WM_PARENTNOTIFY"},
        {kImeSetContext, "WM_IME_SETCONTEXT"}, {0x0282, "WM_IME_NOTIFY"},
        {kQueryNewPalette, "WM_QUERYNEWPALETTE"},
    };
    for (const auto& o : others)
        if (o.message == m) return o.name;
    char text[32];
    if (m >= WM_USER)
        snprintf(text, sizeof text, "WM_USER+%u", unsigned(m - WM_USER));
    else
        snprintf(text, sizeof text, "0x%04X", unsigned(m));
    return text;
}

inline std::string Describe(const Message& m) {
    std::string s = MessageName(m.message) + " to " + Messages().NameOf(m.hwnd);
    char text[64];
    if (m.message == WM_COMMAND)
        snprintf(text, sizeof text, " id %u code %u", unsigned(LOWORD(m.wParam)),
                 unsigned(HIWORD(m.wParam)));
    else
        snprintf(text, sizeof text, " wParam 0x%llX", static_cast<unsigned long long>(m.wParam));
    s += text;
    if (m.message == WM_COMMAND) s += " from " + Messages().NameOf(reinterpret_cast<HWND>(m.lParam));
    return s;
}

inline std::string Describe(const Expected& e) {
    std::string s = MessageName(e.message);
    s += (e.flags & kWindow) ? " to " + Messages().NameOf(e.hwnd) : " to any";
    char text[64];
    if (e.message == WM_COMMAND && (e.flags & kWParam)) {
        snprintf(text, sizeof text, " id %u code %u", unsigned(LOWORD(e.wParam)),
                 unsigned(HIWORD(e.wParam)));
        s += text;
    } else if (e.flags & kWParam) {
        snprintf(text, sizeof text, " wParam 0x%llX", static_cast<unsigned long long>(e.wParam));
        s += text;
    }
    if (e.message == WM_COMMAND && (e.flags & kLParam))
        s += " from " + Messages().NameOf(reinterpret_cast<HWND>(e.lParam));
    if (e.flags & kOptional) s += " (optional)";
    return s;
}

// The messages seen, one a line, as a failed comparison lists them.
inline std::string Listing(const std::vector<Message>& seen) {
    std::string s;
    for (const Message& m : seen) s += "   " + Describe(m) + "\n";
    return s;
}

// Walks the expected entries and what was seen together; an optional entry
// that does not match is passed over. On a difference the result lists both,
// row by row, with the first row that differs marked.
inline ::testing::AssertionResult Sequence(const std::vector<Message>& seen,
                                           const std::vector<Expected>& expected) {
    size_t s = 0, e = 0;
    std::string why;
    while (e < expected.size()) {
        if (s < seen.size() && Matches(expected[e], seen[s])) {
            ++s, ++e;
        } else if (expected[e].flags & kOptional) {
            ++e;
        } else {
            why = s < seen.size() ? "differs" : "is missing";
            break;
        }
    }
    if (why.empty() && s == seen.size()) return ::testing::AssertionSuccess();
    if (why.empty()) why = "was not expected";

    auto result = ::testing::AssertionFailure();
    result << "the sequence differs: at expected entry " << e << ", seen message " << s << " " << why
           << "\n";
    size_t rows = expected.size() > seen.size() ? expected.size() : seen.size();
    for (size_t i = 0; i < rows; ++i) {
        std::string left = i < expected.size() ? Describe(expected[i]) : "";
        std::string right = i < seen.size() ? Describe(seen[i]) : "";
        left.resize(left.size() < 44 ? 44 : left.size(), ' ');
        result << ((i == e || i == s) ? " > " : "   ") << left << " | " << right << "\n";
    }
    return result;
}

// The value Windows gives, and the value Wine is known to give instead.
template <class A, class W, class K>
::testing::AssertionResult EqualKnownOnWine(const char* actualText, const char* windowsText,
                                            const char* wineText, const A& actual,
                                            const W& windows, const K& wine) {
    using ::testing::PrintToString;
    if (!RunningOnWine() || windows == wine) {
        if (actual == windows) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << actualText << " is " << PrintToString(actual) << ", expected " << windowsText
               << " = " << PrintToString(windows);
    }
    if (actual == wine && !(actual == windows)) {
        printf("known difference on Wine: %s is %s (%s), Windows gives %s (%s)\n", actualText,
               PrintToString(actual).c_str(), wineText, PrintToString(windows).c_str(), windowsText);
        return ::testing::AssertionSuccess();
    }
    if (actual == windows)
        return ::testing::AssertionFailure()
               << "the known difference is gone: " << actualText << " is Windows' "
               << PrintToString(windows) << " under Wine now; drop the mark";
    return ::testing::AssertionFailure()
           << actualText << " is " << PrintToString(actual) << " under Wine, neither Windows' "
           << windowsText << " = " << PrintToString(windows) << " nor the known " << wineText
           << " = " << PrintToString(wine);
}

// The sequence Windows gives, and the one Wine is known to give instead.
inline ::testing::AssertionResult SequenceKnownOnWine(const std::vector<Message>& seen,
                                                      const std::vector<Expected>& windows,
                                                      const std::vector<Expected>& wine) {
    if (!RunningOnWine()) return Sequence(seen, windows);
    if (Sequence(seen, windows))
        return ::testing::AssertionFailure()
               << "the known difference is gone: Wine gives Windows' sequence now; drop the mark";
    ::testing::AssertionResult onWine = Sequence(seen, wine);
    if (onWine)
        printf("known difference on Wine: the sequence is Wine's own, not Windows':\n%s",
               Listing(seen).c_str());
    return onWine;
}

}  // namespace testsupport

// Expects Windows' sequence; Wine is known to give another one.
#define EXPECT_SEQUENCE_KNOWN_ON_WINE(seen, windows, wine) \
    EXPECT_TRUE(::testsupport::SequenceKnownOnWine(seen, windows, wine))

// Expects Windows' value; Wine is known to give another one.
#define EXPECT_EQ_KNOWN_ON_WINE(actual, windows, wine) \
    EXPECT_PRED_FORMAT3(::testsupport::EqualKnownOnWine, actual, windows, wine)

#endif
