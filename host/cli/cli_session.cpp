// cli_session.cpp: acting out a form's steps and tracing what the module did.
#include "cli_session.h"

#include <string.h>

#include "cli_driver.h"
#include "cli_encoding.h"
#include "cli_opens.h"

namespace cli {

using sfxhost::Arg;
using sfxhost::Host;
using sfxhost::MethodResult;
using sfxhost::ServiceCall;

namespace {

// The picker's window procedure, watched for the button that closes it: OK
// or Cancel, however pressed (a tap, Enter on the focused button, Esc).
WNDPROC g_dialog_proc = nullptr;
int g_closed_with = 0;  // IDOK, IDCANCEL, or 0 while neither came

// Keeps the first OK or Cancel and ignores later ones until Watch clears the record. Every message
// still goes on to the picker's own procedure, so watching changes nothing in how the picker
// behaves.
LRESULT CALLBACK WatchDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && !g_closed_with && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        g_closed_with = LOWORD(wParam);
    return CallWindowProcW(g_dialog_proc, window, message, wParam, lParam);
}


// Puts WatchDialog in front of the picker's own procedure. The record is cleared before the early
// return, so a dialog that is already watched also starts with no button noted. There is one saved
// procedure and one record, so one picker is watched at a time.
void Watch(HWND dialog) {
    g_closed_with = 0;
    WNDPROC proc = (WNDPROC)GetWindowLongPtrW(dialog, GWLP_WNDPROC);
    // Saving WatchDialog itself as the procedure to call would make it call itself without end.
    if (!proc || proc == &WatchDialog) return;
    // Saved before the swap, because WatchDialog needs it from its first message on.
    g_dialog_proc = proc;
    SetWindowLongPtrW(dialog, GWLP_WNDPROC, (LONG_PTR)&WatchDialog);
}


// How the picker closed, for the trace.
std::string ClosedLine() {
    // The plain "closed" is for a picker that ended without either command reaching WatchDialog,
    // such as one whose loop was ended by a quit message.
    return g_closed_with == IDOK       ? "    picker closed with OK\n"
           : g_closed_with == IDCANCEL ? "    picker cancelled\n"
                                       : "    picker closed\n";
}


// The watched fields: their own window procedures, and the session told.
std::map<HWND, WNDPROC> g_field_procs;
Session* g_watching = nullptr;


}  // namespace


// Recording is on before Start opens the module, because Start, Report and Finish all read the
// host's list of calls.
Session::Session(FILE* trace, bool trace_calls) : trace_(trace), trace_calls_(trace_calls) {
    host_.Record(true);
}


Session::~Session() {
    StopWaiting();
    if (g_watching == this) UnwatchFields();
}


// With a sink set, the text goes there instead of to the trace file, and Start and Feed leave out
// their pictures of the form and the picker.
void Session::SetSink(std::function<void(const std::string&)> sink) {
    sink_ = std::move(sink);
}


void Session::Say(const std::string& text) {
    if (!quiet_) SayAlways(text);
}


void Session::SayAlways(const std::string& text) {
    if (sink_) sink_(text);
    else fputs(text.c_str(), trace_);
}


void Session::Record(const Step& step, bool held, const std::string& failure) {
    if (on_result_) on_result_(Result{step.Where, step.Source, held, failure});
}


// Counts, prints and records one failure, and does not stop the run. In quiet mode the step's own
// line was held back by Say, so it is printed here first to give the failure its context.
void Session::Fail(const Step& step, const std::string& text) {
    ++failures_;
    if (quiet_) SayAlways(step.Where.Describe() + ": " + step.Source + "\n");
    SayAlways(step.Where.Describe() + ": FAILED: " + text + "\n");
    Record(step, false, text);
}


void Session::Expect(const Step& step, bool held, const std::string& failure) {
    if (held) {
        ++held_;
        Say("    ok\n");
        Record(step, true, "");
    } else {
        Fail(step, failure);
    }
}


std::string Session::Shown(const std::string& host_text) const {
    return FromHostText(host_text, LocaleCodePage(locale_));
}


// The text of a locale step is encoded for the locale it names, that of any other step for the
// locale in force. The outcome therefore depends on when this is called: a step after a locale
// step has to be encoded once that one has run.
bool Session::Encode(Step* step, std::string* why) const {
    return EncodeStep(step, LocaleCodePage(step->Kind == StepKind::LOCALE ? step->Text : locale_), why);
}


HWND Session::FormWindow() const {
    return host_.FormWindow(form_id_);
}


uint32_t Session::FieldHandle(uint16_t number) const {
    auto found = fields_.find(number);
    return found == fields_.end() ? 0 : found->second;
}


uint32_t Session::PickerHandle(uint16_t number) const {
    auto found = pickers_.find(number);
    return found == pickers_.end() ? 0 : found->second;
}


HWND Session::FieldWindow(uint16_t number) const {
    return host_.ControlWindow(FieldHandle(number));
}


// Gives the number of the field that has the focus, or 0 for none, which works only while no field
// is numbered 0. The test for a null focus keeps a field without a window from matching when
// nothing has the focus.
uint16_t Session::FocusField() const {
    HWND focus = GetFocus();
    for (const auto& f : fields_)
        if (focus && host_.ControlWindow(f.second) == focus) return f.first;
    return 0;
}


// Finds the field by the focus value the module passes in its calls, the reverse of the lookup by
// number. A value of no known field is shown in hex.
std::string Session::Field(uint32_t focus_value) const {
    for (const auto& f : fields_)
        if (host_.FocusValue(f.second) == focus_value) return "field " + std::to_string(f.first);
    return "the control with focus value " + sfxhost::Hex(focus_value);
}


bool Session::Start(const std::string& module, const FormSpec& form, const std::string& locale,
                    Problem* problem) {
    form_ = form;
    ResetSystem();
    std::string ignored;
    if (locale != locale_ && SetLocale(locale, &ignored)) locale_ = locale;
    problem->Where = Place{module, 0};
    Say("module " + module + "\n");
    if (!host_.Open(module)) {
        problem->Text = host_.LoadError();
        // The host's messages already name the file; keep them as they are.
        problem->Where.File.clear();
        return false;
    }
    int32_t loaded = host_.Start();
    if (loaded != 1) {
        problem->Where.File.clear();
        problem->Text = "module file '" + module + "': OnExtensionLoad returned " + std::to_string(loaded);
        host_.Unload();
        return false;
    }
    started_ = true;
    if (trace_calls_)
        for (const ServiceCall& call : host_.Calls()) Say("    call " + Shown(call.Brief()) + "\n");
    host_.ClearCalls();

    Build();
    SayForm();
    if (!host_.OpenForm(form_id_)) {
        problem->Where = Place{form.Path, 0};
        problem->Text = "the form cannot be opened";
        return false;
    }
    WatchFields();
    host_.RunMessages();
    SyncFocus();
    Say("form opened\n");
    if (trace_calls_)
        for (const ServiceCall& call : host_.Calls()) Say("    call " + Shown(call.Brief()) + "\n");
    if (CanRender() && !sink_) Say(Indent(RenderWindow(FormWindow()), "    | "));
    host_.ClearCalls();
    return true;
}


// The form in the host: its fields, pickers and labels, where the form's
// rule puts them.
void Session::Build() {
    form_id_ = host_.AddForm(form_.Title);
    for (const EditSpec& e : form_.Edits)
        fields_[e.Number] = host_.AddEdit(form_id_, e.Number, e.Text, sfxhost::Rect{e.Left, e.Top, e.Right, e.Bottom});
    for (const PickerSpec& p : form_.Pickers) pickers_[p.Number] = host_.AddExtension(form_id_, p.Number, p.Properties);
    bool beside = LabelsBeside(form_);
    for (const EditSpec& e : form_.Edits) {
        if (e.Label.empty()) continue;
        LabelBox r = LabelRect(e, beside, CanRender());
        host_.AddLabel(form_id_, e.Label, sfxhost::Rect{r.left, r.top, r.right > r.left ? r.right : r.left + 1, r.bottom});
    }
}


// What Build made, for the trace: the form, each field and each picker with
// its properties in the file's order.
void Session::SayForm() {
    Say("form " + form_.Path + ": " + Quote(Shown(form_.Title)) + "\n");
    for (const EditSpec& e : form_.Edits)
        Say("  edit " + std::to_string(e.Number) + " at " + std::to_string(e.Left) + " " + std::to_string(e.Top) +
            " " + std::to_string(e.Right) + " " + std::to_string(e.Bottom) + " text " + Quote(Shown(e.Text)) +
            (e.Label.empty() ? "" : " label " + Quote(Shown(e.Label))) + "\n");
    for (const PickerSpec& p : form_.Pickers) {
        std::string props;
        for (const std::string& name : p.Order) {
            const std::string value = Shown(p.Properties.at(name));
            bool plain = !value.empty() && value.find_first_of(" \t\"#\\") == std::string::npos;
            props += " " + name + "=" + (plain ? value : Quote(value));
        }
        Say("  picker " + std::to_string(p.Number) + props + "\n");
    }
}


// ---- The focus, as the fields see it ------------------------------------------

// Notes the move before the field's own procedure runs: taking the focus
// may open the picker, whose loop runs inside it.
LRESULT CALLBACK Session::WatchField(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto found = g_field_procs.find(window);
    if (found == g_field_procs.end()) return DefWindowProcW(window, message, wParam, lParam);
    WNDPROC proc = found->second;
    Session* s = g_watching;
    if (s && (message == WM_SETFOCUS || message == WM_KILLFOCUS)) {
        for (const auto& f : s->fields_) {
            if (s->host_.ControlWindow(f.second) != window) continue;
            FocusMove move;
            move.Field = f.first;
            move.Took = message == WM_SETFOCUS;
            move.To = move.Took ? nullptr : (HWND)wParam;
            move.Calls = s->host_.Calls().size();
            s->moves_.push_back(move);
        }
    }
    return CallWindowProcW(proc, window, message, wParam, lParam);
}


void Session::WatchFields() {
    g_watching = this;
    for (const auto& f : fields_) {
        HWND window = host_.ControlWindow(f.second);
        WNDPROC proc = window ? (WNDPROC)GetWindowLongPtrW(window, GWLP_WNDPROC) : nullptr;
        if (!proc || proc == &WatchField) continue;
        g_field_procs[window] = proc;
        SetWindowLongPtrW(window, GWLP_WNDPROC, (LONG_PTR)&WatchField);
    }
}


void Session::UnwatchFields() {
    for (const auto& f : g_field_procs)
        if (IsWindow(f.first)) SetWindowLongPtrW(f.first, GWLP_WNDPROC, (LONG_PTR)f.second);
    g_field_procs.clear();
    if (g_watching == this) g_watching = nullptr;
    moves_.clear();
    moves_traced_ = 0;
}


// Traces the moves made before the host's call number `calls`: a field
// that takes the focus (the tap's own field aside), the focus handed back
// to the field that gave it to the picker, the focus taken from a field
// with no field to take it. Moves into the picker are its "picker opened".
void Session::TraceFocus(size_t calls) {
    for (; moves_traced_ < moves_.size() && moves_[moves_traced_].Calls <= calls; ++moves_traced_) {
        const FocusMove& m = moves_[moves_traced_];
        const std::string field = "field " + std::to_string(m.Field);
        if (m.Took) {
            if (holder_ == FocusHolder::FIELD && holder_field_ == m.Field) continue;
            bool tap = opener_ && (opener_->Kind == StepKind::TAP_POINT ||
                                   (opener_->Kind == StepKind::TAP_FIELD && opener_->Field == m.Field));
            if (tap && !tap_took_ && !announced_) tap_took_ = true;
            else if (holder_ == FocusHolder::ELSEWHERE && holder_field_ == m.Field)
                Say("    the focus went back to " + field + "\n");
            else Say("    the focus moved to " + field + "\n");
            holder_ = FocusHolder::FIELD;
            holder_field_ = m.Field;
            continue;
        }
        bool to_field = false;
        for (const auto& f : fields_)
            if (m.To && host_.ControlWindow(f.second) == m.To) to_field = true;
        if (to_field) continue;  // the field's own move follows
        if (m.To) {
            holder_ = FocusHolder::ELSEWHERE;
            holder_field_ = m.Field;
        } else {
            Say("    the focus was taken away from " + field + ": no field has it now\n");
            holder_ = FocusHolder::NONE;
            holder_field_ = 0;
        }
    }
}


// The focus as it is, taken as said: what the steps that act on nothing
// (and the form's opening) left.
void Session::SyncFocus() {
    moves_.clear();
    moves_traced_ = 0;
    tap_took_ = false;
    uint16_t now = FocusField();
    holder_ = now ? FocusHolder::FIELD : FocusHolder::NONE;
    holder_field_ = now;
}


// The step's last moves, and the focus as the step leaves it where the
// fields saw no move: the focus the picker had is gone with it.
void Session::TraceFocusEnd() {
    TraceFocus((size_t)-1);
    moves_.clear();
    moves_traced_ = 0;
    uint16_t now = FocusField();
    if (now) {
        if (holder_ != FocusHolder::FIELD || holder_field_ != now)
            Say("    the focus moved to field " + std::to_string(now) + "\n");
        holder_ = FocusHolder::FIELD;
        holder_field_ = now;
    } else if (!FindDialog() && holder_ != FocusHolder::NONE) {
        Say("    the focus was taken away from field " + std::to_string(holder_field_) + ": no field has it now\n");
        holder_ = FocusHolder::NONE;
        holder_field_ = 0;
    }
}


// Feed calls this function once the scenario's dialog steps are used up and the picker is still
// open, and passes its answer on as its own. Without one, Feed cancels the picker.
void Session::SetDialogInput(std::function<bool(HWND dialog)> input) {
    input_ = std::move(input);
}


// Notes how long the host's lists are, so that Report shows only what came later. The lists may
// only grow in between: clearing one would leave its mark too high and hide new entries.
void Session::Mark() {
    calls_mark_ = host_.Calls().size();
    errors_mark_ = host_.Errors().size();
    messages_mark_ = host_.Messages().size();
}


void Session::Report() {
    const size_t calls_before = calls_mark_, errors_before = errors_mark_, messages_before = messages_mark_;
    Mark();
    const std::vector<ServiceCall>& calls = host_.Calls();
    for (size_t i = calls_before; i < calls.size(); ++i) {
        const ServiceCall& call = calls[i];
        TraceFocus(i);
        if (trace_calls_) Say("    call " + Shown(call.Brief()) + "\n");
        if (call.Slot == sfxhost::SLOT_SET_CONTROL_TEXT) {
            size_t length = call.Args.size() > 2 ? (size_t)call.Args[2] : call.Text.size();
            Say("    wrote " + Quote(Shown(call.Text.substr(0, length))) + " into " +
                Field(call.Args.empty() ? 0 : (uint32_t)call.Args[0]) + "\n");
        }
    }
    for (size_t i = errors_before; i < host_.Errors().size(); ++i) {
        const sfxhost::RaisedError& e = host_.Errors()[i];
        Say("    error raised: " + Quote(Shown(e.Text)) + " " + std::to_string(e.Number) + "\n");
        last_.Errors.push_back(e);
    }
    for (size_t i = messages_before; i < host_.Messages().size(); ++i) {
        Say("    message shown:\n" + Indent(Shown(host_.Messages()[i]), "    > "));
        last_.Messages.push_back(host_.Messages()[i]);
    }
}


void Session::UseLocale(const std::string& name) {
    locale_ = name;
}


UINT Session::CodePage() const {
    return LocaleCodePage(locale_);
}


void Session::Called(const MethodResult& result) {
    last_.Called = true;
    last_.Result = result;
    if (announced_) Say(ClosedLine());
    announced_ = nullptr;
    Report();
    Say("    result " + ResultText(last_.Result) + "\n");
}


std::string Session::ResultText(const MethodResult& r) const {
    if (r.Result == MethodResult::INT) return std::to_string(r.Number);
    if (r.Result == MethodResult::STRING) return Quote(Shown(r.Text));
    return "none";
}


bool Session::DialogStep(const Step& step, HWND dialog) {
    // The answer tells Feed whether to stop and let the picker handle queued input. A step without
    // a table row does nothing and counts as having queued none.
    return step.Entry && step.Entry->Run(*this, step, dialog);
}


// ---- The runners of the step table, one a row ----------------------------------
// Called while the picker's loop waits: announces a dialog that has just
// opened, runs the dialog steps up to the next one that queues input, and
// when they have run out hands over to the interactive input or cancels.
bool Session::Feed() {
    HWND dialog = FindDialog();
    if (!dialog) {
        // With the layer only a modal loop waits, and this one shows no
        // picker: end it rather than wait for ever. Elsewhere a timer tick
        // may come before the dialog is there.
        if (!WaitingMeansModal()) return true;
        Fail(*opener_, "a message loop waits for input but no picker is on the screen; it is ended");
        PostQuitMessage(0);
        return true;
    }
    if (dialog != announced_) {
        TraceFocus((size_t)-1);
        announced_ = dialog;
        Watch(dialog);
        Say("    picker opened: " + Quote(Shown(sfxhost::WindowText(dialog))) + "\n");
        if (sink_) {
        } else if (CanRender()) Say(Indent(RenderWindow(dialog), "    | "));
        else Say(std::string("    (") + NoRenderReason() + ")\n");
    }
    while (next_ < pending_.size()) {
        const Step& step = *pending_[next_++];
        Say(step.Where.Describe() + ": " + step.Source + "\n");
        if (DialogStep(step, dialog)) return true;
    }
    if (input_) return input_(dialog);
    if (cancels_ == 0) {
        Fail(*opener_, "the picker is still open after the last dialog step; Cancel is tapped");
        ++cancels_;
        TapWindow(GetDlgItem(dialog, IDCANCEL));
        return true;
    }
    // Cancel did not close it: end its loop.
    PostQuitMessage(0);
    return true;
}


// Input that went nowhere: typing or keys with no field to take them, a
// tap beside every field.
void Session::Nowhere(const Step& step, uint16_t focus_before) {
    if ((step.Kind == StepKind::TYPE || step.Kind == StepKind::KEY) && !focus_before) {
        Say(std::string("    the ") + (step.Kind == StepKind::TYPE ? "text" : "keys") +
            " reached no field: no field has the focus (tap one first)\n");
    } else if (step.Kind == StepKind::TAP_POINT) {
        // The right and bottom edges lie outside the field: with left 10 and right 50, a tap at 49
        // hits and one at 50 misses.
        for (const EditSpec& e : form_.Edits)
            if (step.X >= e.Left && step.X < e.Right && step.Y >= e.Top && step.Y < e.Bottom) return;
        Say("    the tap at " + std::to_string(step.X) + " " + std::to_string(step.Y) + " hit no field\n");
    }
}


void Session::Run(const Step& step, const std::vector<const Step*>& dialog) {
    Say(step.Where.Describe() + ": " + step.Source + "\n");
    if (!step.IsAction()) {
        step.Entry->Run(*this, step, nullptr);
        return;
    }

    // An action: the dialog steps after it wait for the picker's loop.
    last_ = Outcome();
    opener_ = &step;
    pending_ = dialog;
    next_ = 0;
    announced_ = nullptr;
    cancels_ = 0;
    Mark();
    SyncFocus();
    uint16_t focus_before = FocusField();
    WhenWaiting([this] { return Feed(); });
    step.Entry->Run(*this, step, nullptr);
    StopWaiting();
    bool opened = announced_ != nullptr;
    if (announced_) Say(ClosedLine());
    Report();
    if (!opened) Nowhere(step, focus_before);
    TraceFocusEnd();
    // Dialog steps the picker never read: it did not open, or it closed early.
    std::string shut = "the picker is not open";
    if (!opened) {
        uint16_t field = TappedField(form_, step);
        std::string text = field ? host_.ControlText(FieldHandle(field)) : std::string();
        TapState state;
        state.Text = field ? &text : nullptr;
        state.HadFocus = field && focus_before == field;
        std::string why = ShutReason(form_, step, state);
        if (!why.empty()) shut += ": " + why;
    }
    for (; next_ < pending_.size(); ++next_) {
        const Step& s = *pending_[next_];
        Say(s.Where.Describe() + ": " + s.Source + "\n");
        if (s.Kind == StepKind::DIALOG_EXPECT_CLOSED) Expect(s, FindDialog() == nullptr, "the picker is still open");
        else if (s.Entry->Role == StepRole::DIALOG_LOOK) Expect(s, false, shut);
        else Fail(s, shut);
    }
    pending_.clear();
    opener_ = nullptr;
}


int Session::Finish() {
    if (!started_) return 2;
    size_t calls = host_.Calls().size();
    UnwatchFields();
    host_.CloseForm(form_id_);
    host_.Unload();
    started_ = false;
    if (trace_calls_)
        for (size_t i = calls; i < host_.Calls().size(); ++i) Say("    call " + Shown(host_.Calls()[i].Brief()) + "\n");
    Say("form closed, module unloaded\n");
    std::string verdict = host_.Verdict();
    std::string line = "verdict: " + verdict + (verdict.empty() || verdict.back() != '\n' ? "\n" : "");
    if (verdict == "clean") Say(line);
    else SayAlways(line);
    if (on_result_) on_result_(Result{Place{form_.Path, 0}, "the memory ledger", verdict == "clean", verdict, true});
    Say("expectations: " + std::to_string(held_) + " held, " + std::to_string(failures_) + " failed\n");
    return failures_ == 0 && verdict == "clean" ? 0 : 1;
}

}  // namespace cli
