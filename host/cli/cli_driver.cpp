// cli_driver.cpp: what the driver does alike on every target: lists read
// through their messages, and the locales a scenario may name. The rest is
// in a file of each target, chosen in CMake: cli_driver_layer.cpp for the
// Linux layer, cli_driver_windows.cpp for the real windows.
#include "cli_driver.h"

#include "sfxhost/host.h"

namespace cli {

// The locales the Linux layer knows, with their locale ids, so that a
// scenario reads the same on every target.
const LocaleNumber LOCALE_IDS[5] = {
    {"en-US", 0x0409}, {"en-GB", 0x0809}, {"de-DE", 0x0407}, {"ko-KR", 0x0412}, {"ja-JP", 0x0411},
};


LCID LocaleId(const std::string& locale) {
    for (const LocaleNumber& l : LOCALE_IDS)
        if (locale == l.Name) return l.Id;
    return 0;
}


ListState ReadList(HWND list) {
    ListState state;
    if (!list) return state;
    LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    if (count == LB_ERR) return state;
    state.Exists = true;
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(list, LB_GETTEXTLEN, (WPARAM)i, 0);
        std::vector<WCHAR> wide((size_t)(length > 0 ? length : 0) + 1, 0);
        if (length > 0) SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)wide.data());
        state.Items.push_back(sfxhost::Utf16ToAnsi(wide.data(), (size_t)(length > 0 ? length : 0)));
    }
    state.Selection = (int)SendMessageW(list, LB_GETCURSEL, 0, 0);
    state.Top = (int)SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    state.Visible = VisibleRows(list);
    return state;
}


std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace cli
