// binding.cpp: the message filter and the edit-field trigger that opens the
// picker when the bound edit control takes the focus and writes the chosen
// time back into it.
#include "binding/binding.h"

#include <string.h>

#include "instance/instance.h"
#include "linkage/host_services.h"
#include "picker/picker.h"
#include "timetext/timetext.h"


// The three messages the filter acts on, for the current instance. Arrow
// keys up and down, and a tap outside the bound control, forget the last
// focus; EN_SETFOCUS runs the trigger. Kept out of line so that the filter's
// path for every other message stays short.
static __attribute__((noinline)) void ActOnMessage(const MSG* message) {
    PickerInstance* record;
    switch (message->message) {
    case WM_KEYDOWN: {
        WORD key = LOWORD(message->wParam);
        if ((key == VK_UP || key == VK_DOWN) && (record = CurrentInstance())) record->LastFocus = 0;
        break;
    }
    case WM_COMMAND:
        if (HIWORD(message->wParam) == EN_SETFOCUS) OnEditFocus();
        break;
    case WM_LBUTTONDOWN: {
        uint16_t x, y;
        PeekPointerPos(&x, &y);  // also when nothing is bound
        uint32_t control = (record = CurrentInstance()) ? record->EditCtrl : 0;
        if (control && LOBYTE(Host()->HitTestControl(control, x, y)) == 0 &&
            (record = CurrentInstance()))
            record->LastFocus = 0;
        break;
    }
    }
}


// The filter for a message numbered WM_KEYDOWN to WM_LBUTTONDOWN, the range
// that holds the three it acts on: the host call, ActOnMessage for those
// three, then the flag.
static __attribute__((noinline)) void FilterInRange(const MSG* message, uint8_t* handled) {
    if (!Host()->GetInstanceData(&g_ExtLinkage)) return;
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
    if (!Host()->GetInstanceData(&g_ExtLinkage)) return;
    if (handled) *handled = 0;
}


// The position tested for a tap is that of the next pending pointer message
// (for a quick tap its button-up). The message is only looked at and stays
// queued for the window it is meant for: a button on the form needs its
// button-up to click, and every picker on the form sees the same point.
void PeekPointerPos(uint16_t* x, uint16_t* y) {
    MSG pending;
    if (PeekMessageW(&pending, NULL, WM_MOUSEMOVE, WM_LBUTTONUP, PM_NOREMOVE)) {
        *x = LOWORD(pending.lParam);
        *y = HIWORD(pending.lParam);
    } else {
        *x = 0;
        *y = 0;
    }
}


int32_t ReleaseFocus(void) {
    SetFocus(NULL);
    return 1;
}


// Field readers for the trigger: each asks the host for the record anew; no
// current record reads as 0.
static uint32_t EditCtrl(void) {
    PickerInstance* r = CurrentInstance();
    return r ? r->EditCtrl : 0;
}
static uint8_t AllowEdits(void) {
    PickerInstance* r = CurrentInstance();
    return r ? r->AllowEdits : 0;
}
static int32_t HMode(void) {
    PickerInstance* r = CurrentInstance();
    return r ? r->HMode : 0;
}


// The trigger. Opens the picker when the bound control has the focus, unless
// edits are allowed and the focus came back to the control handled last, the
// picker is disabled, or only empty fields are picked and this one holds text.
// Writes the chosen time as text, tells the host, gives the control's text
// back, takes the focus away unless edits are allowed, and remembers the focus
// value (except after a cancelled picker). Returns 1 when it wrote text.
//
// While a picker is up (this trigger's own, as its dialog closes and the form
// hands the focus back to the field, or a script's) it does nothing at all.
// When the instance is gone once the picker returns (its form was closed from
// inside the picker's loop), only the control's text is given back.
int32_t OnEditFocus(void) {
    if (PickerIsOpen()) return 0;

    uint32_t focus = 0;
    int32_t result = 0;
    int cancelled = 0;
    int gone = 0;
    char* text = 0;
    PickerInstance* record;

    if (!EditCtrl()) goto remember;
    focus = Host()->GetFocusControl();
    if (!focus) goto remember;
    if (focus != Host()->ControlKey(EditCtrl(), -1)) goto remember;  // another control
    if (AllowEdits() && (record = CurrentInstance()) && focus == record->LastFocus) goto remember;
    if (!((record = CurrentInstance()) && record->Enabled)) goto release;

    text = Host()->GetControlText(EditCtrl());
    if ((record = CurrentInstance()) && record->EmptyOnly && text && text[0]) goto give_back;

    {
        TimeValue preset;
        if ((record = CurrentInstance()) && record->UseCurrTime && HMode() == 0)
            preset = NowTimeValue();
        else if (text && text[0])
            preset = (TimeValue)ParseTimeText(text);
        else
            preset = 0;

        // The caption is copied out of the record: the record is the host's
        // and the picker runs a message loop.
        char title[FORM_TITLE_SIZE] = "";
        if ((record = CurrentInstance())) {
            memcpy(title, record->FormTitle, FORM_TITLE_SIZE - 1);
            title[FORM_TITLE_SIZE - 1] = '\0';
        }
        int32_t seconds = PickFromTimeValue(preset, title);
        if (!CurrentInstance()) {
            gone = 1;
            goto give_back;
        }
        if (seconds == -1) {
            cancelled = 1;
            goto give_back;
        }

        char buffer[TIME_TEXT_SIZE] = "";
        if (HMode() == 0) {
            int32_t format = (record = CurrentInstance()) ? record->TimeFormat : DEFAULT_TIME_FORMAT;
            // A text the formatter cannot make whole is not written at all.
            if (!FormatTimeOfDay(buffer, (TimeValue)seconds, format, TIME_TEXT_SIZE)) goto give_back;
        } else {
            char* duration = FormatDuration(seconds);
            if (!duration) goto give_back;  // no memory: the field keeps its text
            memcpy(buffer, duration, DURATION_TEXT_SIZE);
            buffer[DURATION_TEXT_SIZE - 1] = '\0';
            Host()->MemFree(duration);
        }
        Host()->SetControlText(focus, buffer, (uint16_t)strlen(buffer));
        uint32_t context = Host()->QueryContext(&g_ExtLinkage);
        Host()->AfterTextChange(&g_ExtLinkage, context);
        result = 1;
    }

give_back:
    if (text) Host()->MemFree(text);
    if (gone) return result;
release:
    if (!AllowEdits()) ReleaseFocus();
    if (cancelled) return result;
remember:
    if ((record = CurrentInstance())) record->LastFocus = focus;
    return result;
}
