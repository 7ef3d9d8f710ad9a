// screens.h: the screens Windows CE devices came with, as a program on them
// sees each one: 240 x 320 portrait, 320 x 240 landscape, and 480 x 640 VGA
// twice: a program built for the older screens runs in the system's
// emulation and is shown a 240 x 320 screen that the system scales up, while
// a host that declares itself aware of the high resolution sees the 480 x
// 640 pixels itself, at 192 DPI, with every system metric and the dialog
// units doubled. The layer is given the size the program sees
// (AutoSetScreenSize) and, for the high-resolution host, the doubled
// metrics (AutoSetSystemMetrics).
#ifndef TESTS_SUPPORT_SCREENS_H
#define TESTS_SUPPORT_SCREENS_H

#include <ostream>
#include <string>

namespace screens {

struct Screen {
    const char* name;  // for the test names: letters and digits only
    const char* what;
    int panelWidth, panelHeight;  // the display's own pixels
    int width, height;            // the screen the program sees
    bool highResolution;          // the program sees 192 DPI: metrics doubled
};

inline const Screen SCREENS[] = {
    {"Portrait240x320", "240 x 320 portrait", 240, 320, 240, 320, false},
    {"Landscape320x240", "320 x 240 landscape", 320, 240, 320, 240, false},
    {"Vga480x640", "480 x 640 VGA, an old program in 240 x 320 emulation", 480, 640, 240, 320, false},
    {"HighRes480x640", "480 x 640 VGA, a host aware of the high resolution", 480, 640, 480, 640,
     true},
};

// A form's client area on such a screen: its width, and its height less the
// 26-pixel navigation bar above (the title and the clock) and the 26-pixel
// menu bar below, both twice as high at 192 DPI; 240 x 268 on the portrait
// screen, 480 x 536 for the high-resolution host.
const int BAR_HEIGHT = 26;
inline int BarHeight(const Screen& s) { return s.highResolution ? 2 * BAR_HEIGHT : BAR_HEIGHT; }
inline int FormClientTop(const Screen& s) { return BarHeight(s); }
inline int FormClientHeight(const Screen& s) { return s.height - 2 * BarHeight(s); }

inline std::ostream& operator<<(std::ostream& out, const Screen& s) { return out << s.what; }

// For INSTANTIATE_TEST_SUITE_P: the screen's name.
struct ScreenName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

}  // namespace screens

#endif
