// cli_play.cpp: the form and the picker drawn in the terminal, driven by
// keys. Every key becomes input through the layer's automation (a tap, a key
// press, typed text) and reaches the module the way it would on a device:
// through the host's message loop, or the picker's own loop while it is open.
// On a terminal the keys are read one by one (no echo, no line editing);
// from a pipe or file each line is one command.
#include "cli_play.h"

#include <stdio.h>
#include <string.h>

#include <deque>
#include <string>

#include "cli_check.h"
#include "cli_driver.h"
#include "cli_encoding.h"
#include "cli_form.h"
#include "cli_scenario.h"
#include "cli_session.h"

#include "coredll_auto.h"
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace cli {

namespace {

const size_t LOG_LINES = 8;  // trace lines kept under the screen

// Keys that no text uses: a command, and quitting.
const int COMMAND_KEY = 0x18;  // Ctrl-X
const int QUIT_KEY = 0x11;     // Ctrl-Q
const int INTERRUPT_KEY = 0x03;  // Ctrl-C, which quits as well


// Lines and the widest line of a text, in characters.
void Measure(const std::string& text, int* lines, int* widest) {
    *lines = 0, *widest = 0;
    int width = 0;
    for (unsigned char c : text) {
        if (c == '\n') {
            ++*lines;
            if (width > *widest) *widest = width;
            width = 0;
        } else if (!IsContinuation(c)) {
            ++width;
        }
    }
}

// The text cut to at most `width` characters.
std::string Cut(const std::string& text, size_t width) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation((unsigned char)text[i])) continue;
        if (characters++ == width) return text.substr(0, i);
    }
    return text;
}


// One thing the person did.
struct Input {
    enum Kind { KEY, CHAR, COMMAND, QUIT, END, RESIZE };
    Kind What = END;
    UINT Code = 0;     // KEY
    bool Shift = false;
    std::string Text;  // CHAR: one character, UTF-8; empty for none
    std::string Line;  // COMMAND
};


// The terminal in non-canonical mode without echo, restored on the way out.
struct Terminal {
    bool Raw = false;
    termios Saved{};
};
Terminal g_terminal;


void RestoreTerminal() {
    if (g_terminal.Raw) tcsetattr(0, TCSANOW, &g_terminal.Saved);
    g_terminal.Raw = false;
}


void OnSignal(int signal) {
    RestoreTerminal();
    _exit(128 + signal);
}


// A resize of the terminal: the read in progress ends and the frame is drawn anew.
volatile sig_atomic_t g_resized = 0;

void OnResize(int) {
    g_resized = 1;
}


void EnterRawMode() {
    if (!isatty(0) || tcgetattr(0, &g_terminal.Saved) != 0) return;
    termios raw = g_terminal.Saved;
    // No ISIG: Ctrl-C arrives as a key and ends play with the verdict, as Ctrl-Q does.
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO | ISIG);
    raw.c_iflag &= ~(tcflag_t)(ICRNL | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(0, TCSANOW, &raw) != 0) return;
    g_terminal.Raw = true;
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    signal(SIGHUP, OnSignal);
    struct sigaction resize {};
    resize.sa_handler = OnResize;  // without SA_RESTART, so that read returns
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);
}


const int RESIZED = -3;

// A byte from the terminal; -1 at the end, -2 when none came within `ms`
// milliseconds (ms < 0: wait for ever), RESIZED when the terminal changed
// its size meanwhile.
int ReadByte(int ms) {
    for (;;) {
        if (g_resized) {
            g_resized = 0;
            return RESIZED;
        }
        if (ms >= 0) {
            pollfd p = {0, POLLIN, 0};
            int ready = poll(&p, 1, ms);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return -2;
        }
        unsigned char c = 0;
        ssize_t got = read(0, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        return got == 1 ? c : -1;
    }
}


class Player {
public:
    explicit Player(Session* session) : session_(*session) {}

    int Loop();
    bool InDialog(HWND dialog);
    void Log(const std::string& text);

private:
    void Draw(const std::string& prompt = std::string());
    Input Read(bool dialog);
    std::string ReadCommand();
    void Command(const std::string& text, HWND dialog);
    void NextField(bool back);
    Place Here() { return Place{"input", ++count_}; }
    bool TooSmall(const std::string& screen, std::string* message) const;

    Session& session_;
    std::deque<std::string> log_;
    std::string partial_;
    bool quit_ = false;
    int count_ = 0;
    uint16_t handled_ = 0;  // the field tapped last: Tab goes on from it
};


void Player::Log(const std::string& text) {
    partial_ += text;
    size_t end;
    while ((end = partial_.find('\n')) != std::string::npos) {
        log_.push_back(partial_.substr(0, end));
        partial_.erase(0, end + 1);
        while (log_.size() > LOG_LINES) log_.pop_front();
    }
}


// In a terminal too small for the frame (the screen, the focus, the trace
// and the legend), the message that says so.
bool Player::TooSmall(const std::string& frame, std::string* message) const {
    winsize size{};
    if (!g_terminal.Raw || ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return false;
    int lines = 0, widest = 0;
    Measure(frame, &lines, &widest);
    lines += 1;  // the prompt
    if (widest <= size.ws_col && lines <= size.ws_row) return false;
    *message = "The terminal is " + std::to_string(size.ws_col) + " x " + std::to_string(size.ws_row) +
               "; play needs " + std::to_string(widest) + " x " + std::to_string(lines) +
               ".\nMake it larger (keys still work; Ctrl-Q quits).\n";
    return true;
}


void Player::Draw(const std::string& prompt) {
    std::string frame = RenderScreen();
    uint16_t focus = session_.FocusField();
    bool dialog = FindDialog() != nullptr;
    frame += std::string("focus: ") + (focus ? "field " + std::to_string(focus) : "none") +
             (dialog ? "   picker open" : "") + "\n";
    const char* legend = dialog ? "Tab/Shift-Tab move  arrows choose  Enter focused button  Esc Cancel  ^X command  ^Q quit\n"
                                : "Tab/Shift-Tab field  arrows Enter Backspace keys  text is typed  ^X command  ^Q quit\n";
    // Trace lines are cut to the frame's width, which the screen and the
    // legend set, so that a long one does not make the frame wider.
    int lines = 0, width = 0, legend_width = 0;
    Measure(frame, &lines, &width);
    Measure(legend, &lines, &legend_width);
    if (legend_width > width) width = legend_width;
    for (size_t i = 0; i < LOG_LINES; ++i)
        frame += i < log_.size() ? Cut("  " + log_[i], (size_t)width) + "\n" : "\n";
    frame += legend;
    std::string out, small;
    if (g_terminal.Raw) out += "\x1b[H\x1b[2J";
    out += TooSmall(frame, &small) ? small : frame;
    out += prompt.empty() ? "> " : prompt;
    fputs(out.c_str(), stdout);
    fflush(stdout);
}


std::string Player::ReadCommand() {
    std::string line;
    for (;;) {
        Draw(":" + line);
        int c = ReadByte(-1);
        if (c == RESIZED) continue;
        if (c == INTERRUPT_KEY) return std::string();
        if (c < 0 || c == '\r' || c == '\n') return line;
        if (c == 27) {
            while (ReadByte(30) >= 0) {
            }
            return std::string();
        }
        if (c == 127 || c == 8) {
            // The last character, with its UTF-8 continuation bytes.
            while (!line.empty() && IsContinuation((unsigned char)line.back())) line.pop_back();
            if (!line.empty()) line.pop_back();
        } else if (c >= 32 && c != 127) {
            line += (char)c;
        }
    }
}


Input Player::Read(bool dialog) {
    Input in;
    if (!g_terminal.Raw) {
        // A line a command; "q" alone quits.
        char buffer[1024];
        if (!fgets(buffer, sizeof buffer, stdin)) return in;
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line == "q" || line == "quit") in.What = Input::QUIT;
        else in.What = Input::COMMAND, in.Line = line;
        return in;
    }
    int c = ReadByte(-1);
    if (c < 0 && c != RESIZED) return in;
    in.What = Input::KEY;
    switch (c) {
    case 9: in.Code = VK_TAB; return in;
    case 13: case 10: in.Code = VK_RETURN; return in;
    case 127: case 8: in.Code = VK_BACK; return in;
    case QUIT_KEY: case INTERRUPT_KEY: in.What = Input::QUIT; return in;
    case RESIZED: in.What = Input::RESIZE; return in;
    case COMMAND_KEY:
        in.What = Input::COMMAND;
        in.Line = ReadCommand();
        return in;
    case 27: {
        int next = ReadByte(50);
        if (next == -2 || next == -1) {
            in.Code = VK_ESCAPE;
            return in;
        }
        int last = ReadByte(50);
        if (next == '[' || next == 'O') {
            switch (last) {
            case 'A': in.Code = VK_UP; return in;
            case 'B': in.Code = VK_DOWN; return in;
            case 'C': in.Code = VK_RIGHT; return in;
            case 'D': in.Code = VK_LEFT; return in;
            case 'H': in.Code = VK_HOME; return in;
            case 'F': in.Code = VK_END; return in;
            case 'Z': in.Code = VK_TAB, in.Shift = true; return in;
            default: break;
            }
        }
        while (ReadByte(20) >= 0) {
        }
        in.What = Input::CHAR;  // an unknown sequence: nothing
        return in;
    }
    default:
        break;
    }
    in.What = Input::CHAR;
    if (c >= 32 && c < 127) {
        in.Text = std::string(1, (char)c);
    } else if (c >= 0x80 && SequenceLength((unsigned char)c) > 1) {
        // A character of another script: its lead byte and the bytes after it.
        in.Text = std::string(1, (char)c);
        size_t extra = SequenceLength((unsigned char)c) - 1, bad = 0;
        for (size_t k = 0; k < extra; ++k) {
            int next = ReadByte(50);
            if (next < 0) break;
            in.Text += (char)next;
        }
        if (!IsUtf8(in.Text, &bad)) in.Text.clear();
    }
    (void)dialog;
    return in;
}


// Runs a step of the scenario language typed after ':' (or on a line of
// piped input). "method N ARGS" calls method N of the form's first picker.
void Player::Command(const std::string& text, HWND dialog) {
    Line line;
    line.Where = Here();
    std::string why;
    if (!SplitLine(text, &line.Words, &why)) {
        Log("  " + why + "\n");
        return;
    }
    if (line.Words.empty()) return;
    if (line.Words[0].Text == "help") {
        Log("  steps: tap FIELD | tap X Y | type TEXT | key KEY... | method N ARGS | call PICKER N ARGS\n");
        Log("  clock HH:MM | locale NAME | expect ... | in the picker: tap|select hour|min|unit ROW, tap ok|cancel\n");
        return;
    }
    if (line.Words[0].Text == "method") {
        if (session_.Form().Pickers.empty()) {
            Log("  the form has no picker\n");
            return;
        }
        line.Words[0].Text = "call";
        line.Words.insert(line.Words.begin() + 1,
                          Word{std::to_string(session_.Form().Pickers[0].Number), false});
    }
    Step step;
    if (!ReadStep(line, session_.Form(), LocaleNames(), true, dialog != nullptr, &step, &why) || !session_.Encode(&step, &why)) {
        Log("  " + why + "\n");
        return;
    }
    if (dialog) {
        if (!step.InDialog()) {
            Log("  the picker is open: use tap, key, show or expect on it\n");
            return;
        }
        Log(step.Source + "\n");
        session_.DialogStep(step, dialog);
        return;
    }
    if (step.InDialog()) {
        Log("  the picker is not open\n");
        return;
    }
    if (step.Kind == StepKind::TAP_FIELD) handled_ = step.Field;
    session_.Run(step, {});
}


void Player::NextField(bool back) {
    const std::vector<EditSpec>& edits = session_.Form().Edits;
    if (edits.empty()) return;
    // From the field with the focus, or, when a picker took it away, from the
    // field handled last.
    uint16_t focus = session_.FocusField();
    if (!focus) focus = handled_;
    size_t at = edits.size();
    for (size_t i = 0; i < edits.size(); ++i)
        if (edits[i].Number == focus) at = i;
    size_t n = edits.size();
    size_t next = at == n ? (back ? n - 1 : 0) : (back ? (at + n - 1) % n : (at + 1) % n);
    Command("tap " + std::to_string(edits[next].Number), nullptr);
}


// While the picker waits: draws, reads, and queues one key for the dialog
// (or runs commands until one queues input).
bool Player::InDialog(HWND dialog) {
    for (;;) {
        Draw();
        Input in = Read(true);
        switch (in.What) {
        case Input::END:
        case Input::QUIT:
            quit_ = true;
            Log("q: the picker is cancelled\n");
            PressKey(VK_ESCAPE, false);
            return true;
        case Input::KEY:
            Log(std::string("key ") + (in.Shift ? "shift+" : "") + NameOfKey(in.Code) + "\n");
            PressKey(in.Code, in.Shift);
            return true;
        case Input::COMMAND: {
            Line line;
            std::string why;
            if (!SplitLine(in.Line, &line.Words, &why) || line.Words.empty()) break;
            size_t pending = AutoPendingInput();
            Command(in.Line, dialog);
            if (AutoPendingInput() > pending) return true;
            break;
        }
        case Input::CHAR:
        case Input::RESIZE:
            break;
        }
    }
}


int Player::Loop() {
    while (!quit_) {
        Draw();
        Input in = Read(false);
        switch (in.What) {
        case Input::END:
        case Input::QUIT:
            quit_ = true;
            break;
        case Input::KEY:
            if (in.Code == VK_TAB) {
                NextField(in.Shift);
                break;
            }
            Command(std::string("key ") + (in.Shift ? "shift+" : "") + NameOfKey(in.Code), nullptr);
            break;
        case Input::CHAR:
            if (!in.Text.empty()) Command("type " + Quote(in.Text), nullptr);
            break;
        case Input::COMMAND:
            Command(in.Line, nullptr);
            break;
        case Input::RESIZE:
            break;
        }
    }
    return 0;
}

}  // namespace


int Play(const std::string& module, const std::string& form_path) {
    Problem problem;
    FormSpec form;
    if (!ReadForm(form_path, &form, &problem)) {
        fprintf(stderr, "sfxhost: %s\n", problem.Describe().c_str());
        return 2;
    }
    FormSpec encoded = form;
    if (!EncodeForm(&encoded, LocaleCodePage("en-US"), &problem)) {
        fprintf(stderr, "sfxhost: %s\n", problem.Describe().c_str());
        return 2;
    }
    Session session(stdout, false);
    Player player(&session);
    session.SetSink([&player](const std::string& text) { player.Log(text); });
    if (!session.Start(module, encoded, "en-US", &problem)) {
        fprintf(stderr, "sfxhost: %s\n",
                problem.Where.File.empty() ? problem.Text.c_str() : problem.Describe().c_str());
        return 2;
    }
    session.SetDialogInput([&player](HWND dialog) { return player.InDialog(dialog); });
    for (const Finding& f : CheckForm(form, LocaleCodePage("en-US"))) player.Log(f.Describe() + "\n");
    EnterRawMode();
    player.Loop();
    RestoreTerminal();
    // The last words go to the terminal as they are.
    session.SetSink(nullptr);
    if (g_terminal.Raw) fputs("\n", stdout);
    fputs("\n", stdout);
    return session.Finish();
}

}  // namespace cli
