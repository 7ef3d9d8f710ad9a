// picker_pictures: opens the picker through the built module, the way a form
// script does (method 1 over the host's running form), once for each picture
// of docs/pictures.md: the time of day (also on a 24-hour clock) and each
// duration and minute mode, and the time of day on the screen of a portrait
// and a landscape device.
//
//   picker_pictures DIR
//
// It writes DIR/pictures.list, one line per picture: its name, a tab, what it
// shows. Then, for each picture in turn:
//   - on Linux, DIR/NAME.txt: the layer's text rendering of the dialog (for
//     a screen's picture: of the whole screen, the layer given its size,
//     inside a frame of '#' that marks the screen's edges);
//   - on Windows, DIR/NAME.ready once the dialog is up and painted, holding
//     its window rectangle on the screen as "x y width height" (for a
//     screen's picture: the screen's size at the desktop's top left corner,
//     where the host's form stands); it waits for
//     DIR/NAME.done (scripts/screenshots writes it when it has captured the
//     screen) or 20 seconds, then cancels the dialog.
// Exits 0 when every dialog was seen and the host's verdict is clean.
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "sfxhost/host.h"
#include "sfxhost/system.h"

#if !defined(_WIN32)
#include "coredll_auto.h"
#endif

namespace {

using sfxhost::Arg;

struct Picture {
    const char* name;
    const char* hourMode;    // HMODE
    const char* minuteMode;  // MMODE
    int hour, minute;        // the preset
    const char* title;
    const char* shows;
    int screenWidth = 0, screenHeight = 0;  // a screen's picture; 0: the dialog alone
    const char* hourLabels = nullptr;       // HOURLABELS; null: none given
};

const Picture PICTURES[] = {
    {"time-of-day", "0", "0", 9, 30, "Start time", "time of day (HMODE 0, MMODE 0), preset 9:30 AM"},
    {"time-of-day-24", "0", "0", 21, 30, "Start time",
     "time of day on a 24-hour clock (HOURLABELS 24), preset 21:30", 0, 0, "24"},
    {"hours24", "24", "0", 1, 30, "Duration", "duration up to 24 hours (HMODE 24, MMODE 0), preset 1:30"},
    {"hours8-min5", "8", "5", 2, 45, "Duration", "up to 8 hours in steps of 5 minutes (HMODE 8, MMODE 5), preset 2:45"},
    {"hours8-min6", "8", "6", 2, 36, "Duration", "up to 8 hours in tenths of an hour (HMODE 8, MMODE 6), preset 2:36"},
    {"hours8-min10", "8", "10", 2, 40, "Duration", "up to 8 hours in steps of 10 minutes (HMODE 8, MMODE 10), preset 2:40"},
    {"hours8-min15", "8", "15", 2, 45, "Duration", "up to 8 hours in quarters (HMODE 8, MMODE 15), preset 2:45"},
    {"screen-240x320", "0", "0", 9, 30, "Start time",
     "on a 240 x 320 portrait screen: time of day, preset 9:30 AM", 240, 320},
    {"screen-320x240", "0", "0", 9, 30, "Start time",
     "on a 320 x 240 landscape screen: time of day, preset 9:30 AM", 320, 240},
};

const char MODULE_FILE[] = "ztk_hourdial.sfx";


bool WriteFile(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written;
}


#if !defined(_WIN32)
// The layer's rendering of the whole screen, each line padded to the
// screen's width in cells (4 x 13 pixels), inside a frame of '#'.
std::string FramedScreen(int width, int height) {
    const size_t cols = size_t((width + 3) / 4), rows = size_t((height + 12) / 13);
    std::string text = AutoRenderScreen(), out = std::string(cols + 2, '#') + "\n";
    size_t at = 0;
    for (size_t row = 0; row < rows; ++row) {
        size_t end = text.find('\n', at);
        std::string line = at < text.size() ? text.substr(at, end - at) : "";
        at = end == std::string::npos ? text.size() : end + 1;
        line.resize(cols, ' ');
        out += "#" + line + "#\n";
    }
    return out + std::string(cols + 2, '#') + "\n";
}
#endif


#if defined(_WIN32)
bool FileExists(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    fclose(file);
    return true;
}


HWND FindPicker(const char* title) {
    std::vector<WCHAR> wide;
    for (const char* c = title; *c; ++c) wide.push_back((WCHAR)(unsigned char)*c);
    wide.push_back(0);
    return FindWindowW(L"#32770", wide.data());
}
#else
HWND FindPicker(const char* title) {
    return AutoFindWindow("#32770", title);
}
#endif


// What one picture's dialog did while it was up.
struct Capture {
    const Picture* picture = nullptr;
    std::string dir;
    bool seen = false;
    bool saved = false;
#if defined(_WIN32)
    int ticks = 0;        // since the dialog was found
    bool announced = false;
#endif
};

Capture g_capture;


#if defined(_WIN32)
const UINT TICK_MS = 50;
const int PAINT_TICKS = 10;    // half a second for the dialog to reach the screen
const int WAIT_TICKS = 400;    // 20 seconds for the capture

// On each tick of the modal loop: find the dialog, let it paint, announce
// its rectangle, then wait for the capture and cancel it.
void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) {
    Capture& c = g_capture;
    HWND dialog = FindPicker(c.picture->title);
    if (!dialog || !IsWindowVisible(dialog)) return;
    c.seen = true;
    ++c.ticks;
    if (c.ticks < PAINT_TICKS) return;
    std::string base = c.dir + "/" + c.picture->name;
    if (!c.announced) {
        RECT r;
        GetWindowRect(dialog, &r);
        if (c.picture->screenWidth) r = RECT{0, 0, c.picture->screenWidth, c.picture->screenHeight};
        char text[64];
        snprintf(text, sizeof text, "%ld %ld %ld %ld\n", (long)r.left, (long)r.top,
                 (long)(r.right - r.left), (long)(r.bottom - r.top));
        c.announced = WriteFile(base + ".ready", text);
        return;
    }
    c.saved = FileExists(base + ".done");
    if (c.saved || c.ticks > PAINT_TICKS + WAIT_TICKS)
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}
#endif


// Opens the picture's picker on a fresh host and captures it. True when the
// dialog was seen, captured, and the host's verdict is clean.
bool Shoot(const Picture& picture, const std::string& dir) {
#if !defined(_WIN32)
    AutoSetScreenSize(picture.screenWidth, picture.screenHeight);  // 0, 0: the default
#endif
    sfxhost::Host host;
    if (!host.Load(MODULE_FILE)) {
        fprintf(stderr, "picker_pictures: %s\n", host.LoadError().c_str());
        return false;
    }
    int form = host.AddForm("Form");
    host.AddEdit(form, 12, "", sfxhost::Rect{10, 20, 110, 40});
    std::map<std::string, std::string> properties = {{"HMODE", picture.hourMode}, {"MMODE", picture.minuteMode}};
    if (picture.hourLabels) properties["HOURLABELS"] = picture.hourLabels;
    uint32_t picker = host.AddExtension(form, 3, properties);
    if (!host.OpenForm(form)) return false;
    host.RunMessages();

    g_capture = Capture();
    g_capture.picture = &picture;
    g_capture.dir = dir;
#if defined(_WIN32)
    SetForegroundWindow(host.FormWindow(form));
    UINT_PTR timer = SetTimer(nullptr, 0, TICK_MS, &OnTick);
#else
    AutoWhenIdle([&picture, &dir] {
        HWND dialog = FindPicker(picture.title);
        if (!dialog) return;
        g_capture.seen = true;
        std::string text = picture.screenWidth
                               ? FramedScreen(picture.screenWidth, picture.screenHeight)
                               : AutoRender(dialog);
        g_capture.saved = WriteFile(dir + "/" + picture.name + ".txt", text);
        AutoTapWindow(GetDlgItem(dialog, IDCANCEL));
    });
#endif
    sfxhost::MethodResult result = host.CallMethod(
        picker, 1, {Arg::Int(picture.hour), Arg::Int(picture.minute), Arg::Str(picture.title)});
#if defined(_WIN32)
    KillTimer(nullptr, timer);
#endif
    host.CloseForm(form);
    host.RunMessages();
    host.Unload();
#if !defined(_WIN32)
    AutoSetScreenSize(0, 0);
#endif
    bool clean = host.Verdict() == "clean";
    if (!g_capture.seen) fprintf(stderr, "picker_pictures: %s: no dialog\n", picture.name);
    if (!g_capture.saved) fprintf(stderr, "picker_pictures: %s: not captured\n", picture.name);
    if (result.Number != -1) fprintf(stderr, "picker_pictures: %s: not cancelled\n", picture.name);
    if (!clean) fprintf(stderr, "picker_pictures: %s: %s\n", picture.name, host.Verdict().c_str());
    return g_capture.seen && g_capture.saved && result.Number == -1 && clean;
}

}  // namespace


int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: picker_pictures DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    std::string list;
    for (const Picture& picture : PICTURES)
        list += std::string(picture.name) + "\t" + picture.shows + "\n";
    if (!WriteFile(dir + "/pictures.list", list)) {
        fprintf(stderr, "picker_pictures: cannot write %s/pictures.list\n", dir.c_str());
        return 1;
    }
    bool all = true;
    for (const Picture& picture : PICTURES) all = Shoot(picture, dir) && all;
    return all ? 0 : 1;
}
