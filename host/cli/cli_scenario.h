// cli_scenario.h: the scenario file sfxhost runs against a form: one step a
// line, in order. Steps that begin with "dialog" act inside the picker while
// it is open; they follow the step that opens it. STEP_TABLE (cli_steps.cpp)
// holds every step: how it is written, read, acted out and checked, and its
// line in the help; docs/sfxhost.md lists the same lines.
#ifndef SFXHOST_CLI_SCENARIO_H
#define SFXHOST_CLI_SCENARIO_H

#include <stdint.h>

#include <string>
#include <vector>

#include "cli_form.h"
#include "cli_text.h"
#include "sfxhost/host.h"

namespace cli {

struct KeyPress {
    UINT Code = 0;       // virtual key
    bool Shift = false;
    std::string Name;    // as written: "Tab", "shift+Tab"
};

// What a dialog list should look like; only the parts given are checked.
struct ListCheck {
    bool CheckItems = false;
    std::vector<std::string> Items;
    bool CheckCount = false;
    int Count = 0;
    bool CheckSelection = false;
    int Selection = -1;  // -1: no selection
    bool CheckSelected = false;
    std::string Selected;  // the selected row's text
    bool CheckTop = false;
    int Top = 0;
    bool Hidden = false;  // the list must not be shown (nothing else is checked)
};

// The keys a step can press, by name: "Tab", "PageUp".
struct KeyName {
    const char* Name;
    UINT Code;
};
extern const KeyName KEY_NAMES[13];

// The name of a virtual key; "a key" for one without a name.
const char* NameOfKey(UINT code);

// What the reading of one step is given.
struct StepWords {
    const std::vector<Word>& W;  // the line's words, the keyword first
    const FormSpec& Form;
    const std::vector<std::string>& Locales;  // the names a locale step may choose
    bool Lenient;                // the interactive command line: see ReadStep
};

struct Step;
struct Finding;
class Session;

// One row of the step table: a step as written and its functions.
//   Read:  the words into *step, whose Entry is this row already (and
//          its Kind, for a kind treated apart); false with *why.
//   Run:   acts the step out; `dialog` is the open picker for a dialog
//          step, else null. True when it queued input for the picker.
//   Check: for check and run, findings about the step at `index` of a
//          scenario that cannot do what it is written for; may be null.
//   Help:  its lines for the help and docs/sfxhost.md, one a syntax,
//          "SYNTAX\tWHAT IT DOES", several parted by newlines.
// Where a step stands in a scenario, for the reading of its order and for
// the dialog steps the picker never reached.
enum class StepRole {
    FORM,          // acts on the form or the session, or looks at them
    ACTION,        // may open the picker: tap, type, key, call
    DIALOG_INPUT,  // input to the open picker
    DIALOG_LOOK,   // looks at the open picker
};

struct StepRow {
    const char* Keyword;  // "tap", "expect text", "dialog expect caption"
    StepRole Role;
    bool (*Read)(const StepWords& in, Step* step, std::string* why);
    bool (*Run)(Session& session, const Step& step, HWND dialog);
    void (*Check)(const FormSpec& form, const std::vector<Step>& steps, size_t index,
                  std::vector<Finding>* found);
    const char* Help;
};
extern const StepRow STEP_TABLE[];
extern const size_t STEP_COUNT;

// The row of a keyword as written in the table ("tap"); null for none.
const StepRow* FindStepRow(const std::string& keyword);

// True when `word` begins a step ("tap", "dialog").
bool IsStepWord(const std::string& word);

// The kinds of step that some code treats apart; OTHER for the rest, which
// their row tells apart.
enum class StepKind {
    OTHER,
    CLOCK,           // fixed clock (Clock)
    CLOCK_REAL,      // the real clock
    LOCALE,          // Text: locale name
    TAP_FIELD,       // Field
    TAP_POINT,       // X, Y in the form's client area
    TYPE,            // Text into the focus
    KEY,             // Keys
    DIALOG_TAP_ROW,  // List, Row or RowText: the row must be in view
    DIALOG_EXPECT_CLOSED,  // nothing: the dialog must have closed
};

// The dialog's lists and buttons by name.
struct DialogItem {
    const char* Name;
    int Id;
    const char* What;
};
extern const DialogItem DIALOG_LISTS[3];    // hour, min, unit
extern const DialogItem DIALOG_BUTTONS[3];  // ok, cancel, close (id 0: the caption's X)

struct Step {
    StepKind Kind = StepKind::OTHER;
    const StepRow* Entry = nullptr;  // its row of the step table
    Place Where;
    std::string Source;  // the line as written, for the trace

    uint16_t Field = 0;
    int X = 0, Y = 0;
    std::string Text;
    std::vector<KeyPress> Keys;
    uint16_t Control = 0;
    int32_t Method = 0;
    std::vector<sfxhost::Arg> Args;
    SYSTEMTIME Clock{};
    const DialogItem* List = nullptr;
    int Row = -1;          // -1: find the row by RowText
    std::string RowText;
    const DialogItem* Button = nullptr;
    ListCheck Check;
    sfxhost::MethodResult::Kind ResultKind = sfxhost::MethodResult::NONE;
    int32_t Number = 0;
    bool HasNumber = false;
    bool NoneExpected = false;
    bool Contains = false;

    bool InDialog() const;     // a dialog step
    bool IsAction() const;     // a step that may open the picker: tap, type, key, call
};

// Reads a scenario file against a form; `locales` are the names a locale
// step may choose. False with *problem naming the file and line.
bool ReadScenario(const std::string& path, const FormSpec& form, const std::vector<std::string>& locales,
                  std::vector<Step>* steps, Problem* problem);

// Reads one step from its words, as in a scenario file. `lenient` (the
// interactive command line) takes unquoted words as texts where a method
// wants a string, and a step without "dialog" in front while the dialog is
// open. False with *why.
bool ReadStep(const Line& line, const FormSpec& form, const std::vector<std::string>& locales, bool lenient,
              bool dialog_open, Step* step, std::string* why);

}  // namespace cli

#endif
