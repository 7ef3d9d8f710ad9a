// screens.h: the screens Windows CE devices came with, as a program on them
// sees each one: 240 x 320 portrait, 320 x 240 landscape, and 480 x 640 VGA,
// where a program built for the older screens runs in the system's
// emulation and is shown a 240 x 320 screen that the system scales up. The
// layer is given the size the program sees (AutoSetScreenSize).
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
};

inline const Screen SCREENS[] = {
    {"Portrait240x320", "240 x 320 portrait", 240, 320, 240, 320},
    {"Landscape320x240", "320 x 240 landscape", 320, 240, 320, 240},
    {"Vga480x640", "480 x 640 VGA, an old program in 240 x 320 emulation", 480, 640, 240, 320},
};

// A form's client area on such a screen: its width, and its height less the
// 26-pixel bar above (the title and the clock) and the 26-pixel menu bar
// below; 240 x 268 on the portrait screen.
const int BAR_HEIGHT = 26;
inline int FormClientTop(const Screen&) { return BAR_HEIGHT; }
inline int FormClientHeight(const Screen& s) { return s.height - 2 * BAR_HEIGHT; }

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
