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
#include <vector>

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

const size_t LOG_LINES = 8;      // rows of the trace under the screen
const size_t LOG_KEPT = 2000;    // trace lines kept for scrolling back
const size_t HISTORY_KEPT = 100; // commands kept for Up and Down at ':'

// Keys that no text uses: a command, and quitting.
const int COMMAND_KEY = 0x18;  // Ctrl-X
const int QUIT_KEY = 0x11;     // Ctrl-Q
const int INTERRUPT_KEY = 0x03;  // Ctrl-C, which quits as well
const int SAVE_KEY = 0x13;       // Ctrl-S: the steps so far as a scenario file

// The legends under the trace, on the form and in the picker, and the line
// that both share.
const char FORM_LEGEND[] =
    "Tab/Shift-Tab field  arrows Enter Backspace keys  text is typed  ^X command  ^Q quit\n";
const char DIALOG_LEGEND[] =
    "Tab/Shift-Tab move  arrows choose  Enter focused button  Esc Cancel  ^X command  ^Q quit\n";
const char SHARED_LEGEND[] = "PgUp/PgDn scroll the trace  ^S save the steps as a scenario\n";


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

// A line of the trace as rows of at most `width` characters: broken at the
// last blank that fits, or within a word longer than a row; the rows after
// the first indented by four more than it.
std::vector<std::string> Wrap(const std::string& text, size_t width) {
    std::vector<std::string> rows;
    size_t lead = text.find_first_not_of(' ');
    std::string indent((lead == std::string::npos ? 0 : lead) + 4, ' ');
    std::string rest = text;
    if (width < indent.size() + 8) indent = "  ";
    if (width <= indent.size() + 1) width = indent.size() + 2;
    for (;;) {
        const size_t room = rows.empty() ? width : width - indent.size();
        // The byte where character number `room` begins, if there is one.
        size_t characters = 0, cut = std::string::npos;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (IsContinuation((unsigned char)rest[i])) continue;
            if (characters++ == room) {
                cut = i;
                break;
            }
        }
        if (cut == std::string::npos) {
            rows.push_back(rows.empty() ? rest : indent + rest);
            return rows;
        }
        size_t blank = rest.rfind(' ', cut);
        bool at_blank = blank != std::string::npos && blank > 0 && rest.find_first_not_of(' ') < blank;
        size_t end = at_blank ? blank : cut;
        rows.push_back((rows.empty() ? "" : indent) + rest.substr(0, end));
        size_t next = rest.find_first_not_of(' ', end);
        rest = next == std::string::npos ? std::string() : rest.substr(next);
        if (rest.empty()) return rows;
    }
}


// One thing the person did.
struct Input {
    enum Kind { KEY, CHAR, COMMAND, QUIT, END, RESIZE, SCROLL, SAVE };
    Kind What = END;
    UINT Code = 0;     // KEY
    int Rows = 0;      // SCROLL: rows back (PgUp) or forward (PgDn, negative)
    bool Shift = false;
    std::string Text;  // CHAR: one character, UTF-8; empty for none
    std::string Line;  // COMMAND
};

// A KEY input as the scenario step that presses it ("key shift+Tab").
std::string KeyStep(const Input& in) {
    return std::string("key ") + (in.Shift ? "shift+" : "") + NameOfKey(in.Code);
}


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
    Player(Session* session, const std::string& form_path) : session_(*session), form_path_(form_path) {}

    int Loop();
    bool InDialog(HWND dialog);
    void Log(const std::string& text);
    // Keeps a step as the scenario line that acts it out again; dialog
    // steps with "dialog" in front.
    void Keep(const std::string& line, bool dialog);
    // Writes the steps kept so far as a scenario file: to `path`, or to a
    // new file beside the form's name in this folder.
    void Save(const std::string& path);

private:
    void Draw(const std::string& prompt = std::string());
    Input Read(bool dialog);
    std::string ReadCommand();
    void Scroll(int rows);
    void Command(const std::string& text, HWND dialog);
    void NextField(bool back);
    Place Here() { return Place{"input", ++count_}; }
    bool TooSmall(const std::string& screen, std::string* message) const;

    Session& session_;
    std::string form_path_;
    std::deque<std::string> log_;
    std::string partial_;
    size_t scroll_ = 0;                  // rows of the trace scrolled back
    std::vector<std::string> history_;   // the commands given at ':'
    std::vector<std::string> kept_;      // the steps so far, as scenario lines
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
        while (log_.size() > LOG_KEPT) log_.pop_front();
    }
    scroll_ = 0;  // new lines show at once
}


void Player::Scroll(int rows) {
    if (rows < 0 && (size_t)-rows >= scroll_) scroll_ = 0;
    else if (rows < 0) scroll_ -= (size_t)-rows;
    else scroll_ += (size_t)rows;  // Draw holds it to the rows there are
}


void Player::Keep(const std::string& line, bool dialog) {
    kept_.push_back(dialog && line.compare(0, 7, "dialog ") != 0 ? "dialog " + line : line);
}


void Player::Save(const std::string& path) {
    std::string where = path;
    if (where.empty()) {
        std::string stem = form_path_.substr(form_path_.find_last_of("/\\") + 1);
        size_t dot = stem.rfind('.');
        if (dot != std::string::npos && dot > 0) stem.erase(dot);
        for (int n = 1; where.empty() && n < 1000; ++n) {
            std::string name = stem + "-played" + (n > 1 ? "-" + std::to_string(n) : "") + ".scn";
            FILE* there = fopen(name.c_str(), "rb");
            if (there) fclose(there);
            else where = name;
        }
    }
    FILE* file = where.empty() ? nullptr : fopen(where.c_str(), "wb");
    if (!file) {
        Log("  cannot write " + (where.empty() ? std::string("a new scenario file here") : "'" + where + "'") +
            (where.empty() ? "" : std::string(": ") + strerror(errno)) + "\n");
        return;
    }
    fputs("# The steps of sfxhost play on ", file);
    fputs((form_path_ + ", in order: sfxhost run replays them.\n").c_str(), file);
    for (const std::string& line : kept_) fputs((line + "\n").c_str(), file);
    bool written = fclose(file) == 0;
    if (!written) {
        Log("  cannot write '" + where + "': " + strerror(errno) + "\n");
        return;
    }
    Log("  saved " + std::to_string(kept_.size()) + (kept_.size() == 1 ? " step" : " steps") + " to " + where +
        ": sfxhost run " + form_path_ + " " + where + " replays them\n");
}


// In a terminal too small for the frame (the screen, the focus, the trace
// and the legend), the message that says so.
bool Player::TooSmall(const std::string& frame, std::string* message) const {
    winsize size{};
    if (!g_terminal.Raw || ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return false;
    int lines = 0, widest = 0;
    Measure(frame, &lines, &widest);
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
    const char* legend = dialog ? DIALOG_LEGEND : FORM_LEGEND;
    // The frame is as wide as the screen and the wider legend (the picker's
    // or the form's), so that it keeps its size when the picker opens; trace
    // lines are wrapped to that width.
    int lines = 0, width = 0, legend_width = 0, screen_lines = 0;
    Measure(frame, &screen_lines, &width);
    for (const char* l : {FORM_LEGEND, DIALOG_LEGEND, SHARED_LEGEND}) {
        Measure(l, &lines, &legend_width);
        if (legend_width > width) width = legend_width;
    }
    std::vector<std::string> rows;
    for (const std::string& line : log_)
        for (const std::string& row : Wrap("  " + line, (size_t)width)) rows.push_back(row);
    size_t most = rows.size() > LOG_LINES ? rows.size() - LOG_LINES : 0;
    if (scroll_ > most) scroll_ = most;
    size_t first = most - scroll_;
    for (size_t i = 0; i < LOG_LINES; ++i)
        frame += first + i < rows.size() ? rows[first + i] + "\n" : "\n";
    frame += legend;
    frame += scroll_ ? "PgUp/PgDn scroll the trace (" + std::to_string(scroll_) +
                           " rows back)  ^S save the steps as a scenario\n"
                     : std::string(SHARED_LEGEND);
    // The size the frame needs with the picker open as well as without: the
    // picker is drawn within the screen, and the wider legend counts.
    std::string needed(width, 'x');
    needed += "\n";
    std::string sized;
    for (int i = 0; i < screen_lines + 1 + (int)LOG_LINES + 2 + 1; ++i) sized += needed;
    std::string out, small;
    if (g_terminal.Raw) out += "\x1b[H\x1b[2J";
    out += TooSmall(sized, &small) ? small : frame;
    out += prompt.empty() ? "> " : prompt;
    fputs(out.c_str(), stdout);
    fflush(stdout);
}


// The line typed after ':'. Up and Down go through the commands given
// before; Esc (alone, not as the start of an arrow's sequence) or Ctrl-C
// gives it up.
std::string Player::ReadCommand() {
    std::string line;
    size_t back = history_.size();  // the entry shown; size(): the new line
    std::string typed;              // the new line while an old one is shown
    for (;;) {
        Draw(":" + line);
        int c = ReadByte(-1);
        if (c == RESIZED) continue;
        if (c == INTERRUPT_KEY) return std::string();
        if (c < 0 || c == '\r' || c == '\n') {
            if (!line.empty() && (history_.empty() || history_.back() != line)) history_.push_back(line);
            if (history_.size() > HISTORY_KEPT) history_.erase(history_.begin());
            return line;
        }
        if (c == 27) {
            int next = ReadByte(50);
            if (next < 0) return std::string();
            int last = next == '[' || next == 'O' ? ReadByte(50) : -1;
            if (last == 'A' && back > 0) {
                if (back == history_.size()) typed = line;
                line = history_[--back];
            } else if (last == 'B' && back < history_.size()) {
                line = ++back == history_.size() ? typed : history_[back];
            }
            // The rest of a sequence of another key (PgUp: ESC [ 5 ~) is dropped.
            while (last != 'A' && last != 'B' && last >= 0 && !(last >= 0x40 && last <= 0x7E))
                last = ReadByte(20);
            continue;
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
    case SAVE_KEY: in.What = Input::SAVE; return in;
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
            case '5': case '6':  // PgUp, PgDn: ESC [ 5 ~ and ESC [ 6 ~
                if (ReadByte(50) != '~') break;
                in.What = Input::SCROLL;
                in.Rows = last == '5' ? (int)LOG_LINES - 1 : -((int)LOG_LINES - 1);
                return in;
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


// The step as a scenario line that run reads: the command line's texts
// without quotes (type 9:30, method 1 9 30 Title) written in quotes.
std::string ScenarioLine(const Step& step) {
    if (step.Kind == StepKind::TYPE) return "type " + Quote(step.Text);
    if (step.Entry != FindStepRow("call")) return step.Source;
    std::string line = "call " + std::to_string(step.Control) + " " + std::to_string(step.Method);
    for (const sfxhost::Arg& arg : step.Args) line += " " + arg.Describe();
    return line;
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
        Log("  save [FILE]: the steps so far as a scenario file\n");
        return;
    }
    if (line.Words[0].Text == "save" && !line.Words[0].Quoted) {
        if (line.Words.size() > 2) Log("  save takes one file name\n");
        else Save(line.Words.size() == 2 ? line.Words[1].Text : std::string());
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
    if (!ReadStep(line, session_.Form(), LocaleNames(), true, dialog != nullptr, &step, &why)) {
        Log("  " + why + "\n");
        return;
    }
    const std::string kept = ScenarioLine(step);
    if (!session_.Encode(&step, &why)) {
        Log("  " + why + "\n");
        return;
    }
    if (dialog) {
        if (!step.InDialog()) {
            Log("  the picker is open: use tap, key, show or expect on it\n");
            return;
        }
        Log(step.Source + "\n");
        Keep(kept, true);
        session_.DialogStep(step, dialog);
        return;
    }
    if (step.InDialog()) {
        Log("  the picker is not open\n");
        return;
    }
    if (step.Kind == StepKind::TAP_FIELD) handled_ = step.Field;
    Keep(kept, false);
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
        case Input::KEY: {
            const std::string key = KeyStep(in);
            Log(key + "\n");
            Keep(key, true);
            PressKey(in.Code, in.Shift);
            return true;
        }
        case Input::SCROLL:
            Scroll(in.Rows);
            break;
        case Input::SAVE:
            Save(std::string());
            break;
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
            Command(KeyStep(in), nullptr);
            break;
        case Input::CHAR:
            if (!in.Text.empty()) Command("type " + Quote(in.Text), nullptr);
            break;
        case Input::COMMAND:
            Command(in.Line, nullptr);
            break;
        case Input::SCROLL:
            Scroll(in.Rows);
            break;
        case Input::SAVE:
            Save(std::string());
            break;
        case Input::RESIZE:
            break;
        }
    }
    return 0;
}

}  // namespace


int Play(const std::string& module, const std::string& form_path, const std::string& scenario_path) {
    Problem problem;
    FormSpec form;
    if (!ReadForm(form_path, &form, &problem)) {
        fprintf(stderr, "sfxhost: %s\n", problem.Describe().c_str());
        return 2;
    }
    // The scenario's steps, acted out first; its locale is the form's.
    std::vector<Step> steps;
    if (!scenario_path.empty() && !ReadScenario(scenario_path, form, LocaleNames(), &steps, &problem)) {
        fprintf(stderr, "sfxhost: %s\n", problem.Describe().c_str());
        return 2;
    }
    const std::string locale = OpeningLocale(steps);
    FormSpec encoded = form;
    if (!EncodeForm(&encoded, LocaleCodePage(locale), &problem) || !EncodeScenario(&steps, locale, &problem)) {
        fprintf(stderr, "sfxhost: %s\n", problem.Describe().c_str());
        return 2;
    }
    Session session(stdout, false);
    Player player(&session, form_path);
    session.SetSink([&player](const std::string& text) { player.Log(text); });
    if (!session.Start(module, encoded, locale, &problem)) {
        fprintf(stderr, "sfxhost: %s\n",
                problem.Where.File.empty() ? problem.Text.c_str() : problem.Describe().c_str());
        return 2;
    }
    session.SetDialogInput([&player](HWND dialog) { return player.InDialog(dialog); });
    for (const Finding& f : CheckForm(form, locale)) player.Log(f.Describe() + "\n");
    EnterRawMode();
    // A picker the scenario leaves open waits for the keys.
    for (size_t i = 0; i < steps.size();) {
        std::vector<const Step*> dialog;
        size_t next = i + 1;
        while (next < steps.size() && steps[next].InDialog()) dialog.push_back(&steps[next++]);
        player.Keep(steps[i].Source, false);
        for (const Step* d : dialog) player.Keep(d->Source, true);
        session.Run(steps[i], dialog);
        i = next;
    }
    player.Loop();
    RestoreTerminal();
    // The last words go to the terminal as they are.
    session.SetSink(nullptr);
    if (g_terminal.Raw) fputs("\n", stdout);
    fputs("\n", stdout);
    return session.Finish();
}

}  // namespace cli
