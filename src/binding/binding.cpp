// binding.cpp: the message filter and the edit-field trigger that opens the
// picker when the bound edit control takes the focus and writes the chosen
// time back into it.
#include "binding/binding.h"

#include <string.h>

#include "instance/instance.h"
#include "linkage/host_services.h"
#include "picker/picker.h"
#include "timetext/timetext.h"


// The x and y of the next pending pointer message, left on the queue; or,
// with none pending, those of the button-down itself.
static void PeekPointerPos(const MSG* down, uint16_t* x, uint16_t* y);
// The trigger: opens the picker for the bound control when it has the focus.
static int32_t OnEditFocus(void);


// The three messages the filter acts on, for the current instance. Arrow
// keys up and down, and a tap outside the bound control, forget the last
// focus; EN_SETFOCUS runs the trigger. Kept out of line so that the filter's
// path for every other message stays short.
static __attribute__((noinline)) void ActOnMessage(const MSG* message) {
    switch (message->message) {
    case WM_KEYDOWN: {
        WORD key = LOWORD(message->wParam);
        if (key == VK_UP || key == VK_DOWN) SetLastFocus(0);
        break;
    }
    case WM_COMMAND:
        if (HIWORD(message->wParam) == EN_SETFOCUS) OnEditFocus();
        break;
    case WM_LBUTTONDOWN: {
        uint16_t x, y;
        PeekPointerPos(message, &x, &y);  // also when nothing is bound
        uint32_t control = CurrentEditCtrl();
        if (control && LOBYTE(Host()->HitTestControl(control, x, y)) == 0) SetLastFocus(0);
        break;
    }
    }
}


// The filter for a message numbered WM_KEYDOWN to WM_LBUTTONDOWN, the range
// that holds the three it acts on: the host call, ActOnMessage for those
// three, then the flag.
static __attribute__((noinline)) void FilterInRange(const MSG* message, uint8_t* handled) {
    if (!CurrentInstance()) return;
    UINT number = message->message;
    if (number == WM_KEYDOWN || number == WM_COMMAND || number == WM_LBUTTONDOWN)
        ActOnMessage(message);
    if (handled) *handled = 0;
}


// Sees every message of the running form: acts on WM_KEYDOWN, WM_COMMAND and
// WM_LBUTTONDOWN (ActOnMessage), then writes 0 into the handled flag whenever
// an instance is current, and leaves it alone otherwise. No allocation.
// One unsigned compare of the number sends every message outside the range
// of the three down the short path: the one host call every message costs,
// made in place, and the write. The number is read before that call, so the
// short path keeps only the flag's pointer across it.
void OnMessageFilter(const MSG* message, uint8_t* handled) {
    if (message->message - WM_KEYDOWN <= (UINT)(WM_LBUTTONDOWN - WM_KEYDOWN)) {
        FilterInRange(message, handled);
        return;
    }
    if (!CurrentInstance()) return;
    if (handled) *handled = 0;
}


// The position tested for a tap is that of the next pending pointer message
// (for a quick tap its button-up, or a move of the stylus). The message is
// only looked at and stays queued for the window it is meant for: a button
// on the form needs its button-up to click, and every picker on the form
// sees the same point. A stylus usually lifts after the button-down has been
// handled, so mostly nothing is pending yet: then the button-down's own
// position (its lParam, in the same coordinates as the queued messages')
// is the tap's, so a tap inside the field counts as inside however slowly
// the stylus lifts.
static void PeekPointerPos(const MSG* down, uint16_t* x, uint16_t* y) {
    MSG pending;
    LPARAM at = down->lParam;
    if (PeekMessageW(&pending, NULL, WM_MOUSEMOVE, WM_LBUTTONUP, PM_NOREMOVE)) at = pending.lParam;
    *x = LOWORD(at);
    *y = HIWORD(at);
}


int32_t ReleaseFocus(void) {
    SetFocus(NULL);
    return 1;
}


/* ---- The trigger ---------------------------------------------------------- */

// What became of a tap past the trigger's guards.
enum TriggerOutcome {
    KEPT,       // the field keeps its text: disabled, not empty under EmptyOnly,
                // or no whole text could be made of the time picked
    WRITTEN,    // the time picked written and the host told
    CANCELLED,  // the picker cancelled or ended from elsewhere
    GONE,       // the instance went while the picker was up
};


// 1 for a time of day, also without a record; 0 for a duration.
static int IsTimeOfDay(void) {
    int32_t hourMode = HMODE_TIME_OF_DAY;
    ReadHMode(&hourMode);
    return hourMode == HMODE_TIME_OF_DAY;
}


// The picker's preset for the field's text: the clock's time for a time of
// day under UseCurrTime, else the text read as a time, 0 for no text.
static TimeValue PresetFor(const char* text) {
    if (CurrentUseCurrTime() && IsTimeOfDay()) return NowTimeValue();
    if (text && text[0]) return (TimeValue)ParseTimeText(text);
    return 0;
}


// Writes seconds into the focused field, as a time of day in the record's
// format or as a duration, and tells the host. 0, with the field left as it
// is, when no whole text could be made (too long for the field, or no memory
// for a duration).
static int WriteTime(uint32_t focus, int32_t seconds) {
    char buffer[TIME_TEXT_SIZE] = "";
    if (IsTimeOfDay()) {
        if (!FormatTimeOfDay(buffer, (TimeValue)seconds, CurrentTimeFormat(), TIME_TEXT_UNITS)) return 0;
    } else {
        char* duration = FormatDuration(seconds);
        if (!duration) return 0;
        memcpy(buffer, duration, DURATION_TEXT_SIZE);
        buffer[DURATION_TEXT_SIZE - 1] = '\0';
        Host()->MemFree(duration);
    }
    Host()->SetControlText(focus, buffer, (uint16_t)strlen(buffer));
    uint32_t context = Host()->QueryContext(&g_ExtLinkage);
    Host()->AfterTextChange(&g_ExtLinkage, context);
    return 1;
}


// Reads the field, runs the picker preset from it and writes the time
// picked back. The field's text is given back in every case, after the
// writing.
static TriggerOutcome PickAndWrite(uint32_t focus) {
    char* text = Host()->GetControlText(CurrentEditCtrl());
    TriggerOutcome outcome = KEPT;
    if (!(CurrentEmptyOnly() && text && text[0])) {
        TimeValue preset = PresetFor(text);
        char title[FORM_TITLE_SIZE];
        CopyFormTitle(title);  // the record may change while the picker is up
        int32_t seconds = PickFromTimeValue(preset, title);
        if (!CurrentInstance()) {
            outcome = GONE;  // its form closed from inside the picker's loop
        } else if (seconds == -1) {
            outcome = CANCELLED;
        } else if (WriteTime(focus, seconds)) {
            outcome = WRITTEN;
        }
    }
    if (text) Host()->MemFree(text);
    return outcome;
}


// Runs when a control of the form takes the focus. The picker opens when the
// bound control has it, unless edits are allowed and the focus came back to
// the control handled last, the picker is disabled, or only empty fields are
// picked and this one holds text. Afterwards the focus is taken away unless
// edits are allowed, and the focus value is remembered in LastFocus (not
// after a cancelled picker). Returns 1 when it wrote text.
//
// While a picker is up (this trigger's own, as its dialog closes and the form
// hands the focus back to the field, or a script's) it does nothing at all.
// When the instance is gone once the picker returns, only the field's text is
// given back.
static int32_t OnEditFocus(void) {
    if (PickerIsOpen()) return 0;

    // No control bound, no focus, or another control's: the focus value is
    // all there is to remember, 0 for none.
    uint32_t focus = CurrentEditCtrl() ? Host()->GetFocusControl() : 0;
    if (!focus || focus != Host()->ControlKey(CurrentEditCtrl(), -1)) {
        SetLastFocus(focus);
        return 0;
    }
    // With edits allowed, the focus back in the field handled last is the
    // user's typing, not a new pick.
    if (CurrentAllowEdits() && focus == CurrentLastFocus()) {
        SetLastFocus(focus);
        return 0;
    }

    TriggerOutcome outcome = CurrentEnabled() ? PickAndWrite(focus) : KEPT;
    if (outcome == GONE) return 0;
    if (!CurrentAllowEdits()) ReleaseFocus();
    if (outcome != CANCELLED) SetLastFocus(focus);
    return outcome == WRITTEN;
}
