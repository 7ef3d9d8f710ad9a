// cli_session.h: one run of a form in sfxhost: the module loaded into the
// host, the form open with real windows, steps acted out one by one with a
// readable trace, and the ledger's verdict at the end. `sfxhost run` feeds
// it the steps of a scenario file; `sfxhost play` the keys of a person.
#ifndef SFXHOST_CLI_SESSION_H
#define SFXHOST_CLI_SESSION_H

#include <stdio.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cli_form.h"
#include "cli_scenario.h"
#include "sfxhost/host.h"

namespace cli {

// What the last action step brought about, for the expectations after it.
struct Outcome {
    bool Called = false;  // the step called a method
    sfxhost::MethodResult Result;
    std::vector<sfxhost::RaisedError> Errors;
    std::vector<std::string> Messages;
};

// One expectation's result, or a failure of the run (a picker left open, a
// row not in view), or the ledger's verdict at the end.
struct Result {
    Place Where;
    std::string Step;     // the step as written; "the memory ledger" for the verdict
    bool Held = true;
    std::string Failure;  // what went wrong when it did not hold
    bool Verdict = false;  // the ledger's verdict, not an expectation
};

class Session {
public:
    Session(FILE* trace, bool trace_calls);
    ~Session();

    // Loads the module, makes the form and opens it in the locale, and traces
    // both. The form's texts are host texts (EncodeForm). False with
    // *problem naming the module file or the form.
    bool Start(const std::string& module, const FormSpec& form, const std::string& locale,
               Problem* problem);

    // A step read while the session runs (play's commands) with its texts in
    // the code page of the locale in force; false with *why.
    bool Encode(Step* step, std::string* why) const;

    // Acts out one step that is not a dialog step. `dialog` are the dialog
    // steps written after it: they run inside the picker when this step
    // opens it.
    void Run(const Step& step, const std::vector<const Step*>& dialog);

    // While the picker waits for input and the dialog steps have run out
    // (or there were none), this is asked to queue the next input. Without
    // it, a picker left open counts as a failure and is cancelled.
    void SetDialogInput(std::function<bool(HWND dialog)> input);

    // Closes the form, unloads the module and prints the verdict. Returns
    // the exit status: 0 when every expectation held and the ledger is clean.
    int Finish();

    // Quiet: the trace keeps only failures and a verdict that is not clean.
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    // Called with every result as it comes, the verdict last.
    void OnResult(std::function<void(const Result&)> report) { on_result_ = std::move(report); }
    // A text of the host (8-bit, in the code page of the locale) as UTF-8
    // for the trace.
    std::string Shown(const std::string& host_text) const;

    int Failures() const { return failures_; }
    sfxhost::Host& Host() { return host_; }
    const FormSpec& Form() const { return form_; }
    HWND FormWindow() const;
    uint32_t FieldHandle(uint16_t number) const;
    uint32_t PickerHandle(uint16_t number) const;
    HWND FieldWindow(uint16_t number) const;
    // The field whose window has the focus; 0 for none.
    uint16_t FocusField() const;
    // Trace lines go to this function instead of the trace file; the
    // dialog is not drawn into the trace (the caller draws the screen).
    void SetSink(std::function<void(const std::string&)> sink);
    // Acts out one dialog step on the open dialog; true when it queued input.
    bool DialogStep(const Step& step, HWND dialog);

    // ---- For the runners of the steps (cli_runners.cpp) ---------------------

    // A line of the trace, left out when quiet.
    void Say(const std::string& text);
    // A failure of the step: counted, traced even when quiet, and reported.
    void Fail(const Step& step, const std::string& text);
    // An expectation's result: "ok" when it held, else a failure.
    void Expect(const Step& step, bool held, const std::string& failure);
    // The locale in force from now on (the system's is set already), and the
    // code page of the host's texts under it.
    void UseLocale(const std::string& name);
    UINT CodePage() const;
    // A method call's result: traced with what the module did meanwhile, and
    // kept for the expectations after it.
    void Called(const sfxhost::MethodResult& result);
    // What the last action step brought about.
    const Outcome& Last() const { return last_; }
    // A method's result as the trace writes it: 7, "text" or none.
    std::string ResultText(const sfxhost::MethodResult& r) const;

private:
    void SayAlways(const std::string& text);
    void Build();
    void SayForm();
    void Record(const Step& step, bool held, const std::string& failure);
    void Nowhere(const Step& step, uint16_t focus_before);
    bool Feed();
    // Marks the host's calls, errors and messages so far; Report traces
    // those after the mark and marks again.
    void Mark();
    void Report();
    std::string Field(uint32_t focus_value) const;
    // The focus as the fields see it: each field's window is watched for
    // taking and losing the focus, and the trace says each move in order.
    static LRESULT CALLBACK WatchField(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void WatchFields();
    void UnwatchFields();
    void TraceFocus(size_t calls);
    void TraceFocusEnd();
    void SyncFocus();

    sfxhost::Host host_;
    FILE* trace_;
    bool trace_calls_;
    std::function<void(const std::string&)> sink_;
    bool started_ = false;
    FormSpec form_;
    int form_id_ = 0;
    std::map<uint16_t, uint32_t> fields_, pickers_;
    int failures_ = 0;
    int held_ = 0;
    bool quiet_ = false;
    std::function<void(const Result&)> on_result_;
    std::string locale_ = "en-US";
    Outcome last_;
    size_t calls_mark_ = 0, errors_mark_ = 0, messages_mark_ = 0;

    // Focus moves of the step in progress, each with the number of host
    // calls made before it, so that the trace puts it among them.
    struct FocusMove {
        uint16_t Field = 0;   // the field that took or lost the focus
        bool Took = false;
        HWND To = nullptr;    // for a loss: the window that takes the focus
        size_t Calls = 0;
    };
    std::vector<FocusMove> moves_;
    size_t moves_traced_ = 0;
    enum class FocusHolder { NONE, FIELD, ELSEWHERE };
    FocusHolder holder_ = FocusHolder::NONE;  // as the trace has said so far
    uint16_t holder_field_ = 0;               // the field for FIELD; the one that gave it up for ELSEWHERE
    bool tap_took_ = false;                   // the tap's own move to its field, not traced

    // The dialog steps of the step in progress.
    const Step* opener_ = nullptr;
    std::vector<const Step*> pending_;
    size_t next_ = 0;
    HWND announced_ = nullptr;
    int cancels_ = 0;
    std::function<bool(HWND)> input_;
};

}  // namespace cli

#endif
