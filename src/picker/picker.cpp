// picker.cpp: the picker dialog (its procedure, the filling and sizing of its
// lists, the small list and control routines) and one modal run of it, from a
// preset to the seconds chosen.
//
// Nothing here allocates: texts reach the platform through fixed UTF-16
// buffers, numbers are written into a small fixed buffer. The record's
// fields are read through instance.h, each asked for anew.
#include "picker/picker.h"

#include <stdlib.h>

#include "picker/picker_internal.h"

#include "instance/instance.h"
#include "linkage/linkage.h"

const char PICKER_MODULE_NAME[] = "ztk_hourdial.sfx";

// RT_DIALOG as a UTF-16 resource type, whatever the character set of the
// system headers.
#define PICKER_DIALOG_TYPE MAKEINTRESOURCEW(5)

enum {
    LIST_TEXT_SIZE = 256,       // UTF-16 units for a list item or a label
    CAPTION_SIZE = PICKER_CAPTION_BYTES + 1,  // UTF-16 units for the module name and the caption
    NUMBER_TEXT_SIZE = 12,      // a 32-bit number in decimal and the terminator
    PLACE_TOP_OFFSET = 27,      // dialog top below the owner's client top, pixels
    PLACE_EXTRA_HEIGHT = 27,    // outer height over the dialog's client height, at least
    LIST_WIDTH = 40,            // width of a resized list, pixels
    LIST_ROWS_MAX = 10,         // rows a resized list shows at most
    HOUR_TOP_MAX_DURATION = 10, // last first-visible hour row, duration modes
    HOUR_TOP_MAX_DAY = 14,      // last first-visible hour row, time of day
    HOURS_PER_DAY = 24,
    MINUTES_PER_HOUR = 60,
};

enum {
    HOUR_LABEL_SIZE = 6,        // the longest fixed label, "12 AM", and its terminator
    DESIGNATOR_UNITS = 32,      // a designator from the locale, in UTF-16 with the terminator
    DESIGNATOR_BYTES_MAX = 4,   // of it in a label: two double-byte characters or four others
    USER_LABEL_SIZE = 3 + DESIGNATOR_BYTES_MAX + 1,  // "12", a blank, the designator, terminator
};

// Labels of the hour list in the time-of-day mode; the index is the hour.
// Held in place, not as addresses: no pointer table and no relocations.
static const char HOUR_LABELS[HOURS_PER_DAY][HOUR_LABEL_SIZE] = {
    "12 AM", " 1", " 2", " 3", " 4", " 5", " 6 AM", " 7", " 8", " 9", "10", "11",
    "12 PM", " 1", " 2", " 3", " 4", " 5", " 6 PM", " 7", " 8", " 9", "10", "11",
};


// The modal run in progress. One picker runs at a time: the preset travels
// through the globals block, and a run ends at the thread's quit. Open covers
// the whole run, from before the dialog is created until it is destroyed.
// Ended notes the first OK or Cancel of the run, and Code its code: whatever
// comes after it in the same run changes nothing. The loop tells the quit
// that OK or Cancel posted (Ended is END_POSTED) from one posted by the
// application or the system.
enum {
    END_NONE = 0,     // no OK or Cancel yet
    END_POSTED = 1,   // OK or Cancel posted the run's quit
    END_FOREIGN = 2,  // OK or Cancel found another quit waiting and posted none
};
struct PickerRun {
    uint8_t Open;   // 1 while RunPicker has a dialog under way
    uint8_t Ended;  // END_NONE, END_POSTED or END_FOREIGN
    uint16_t Code;  // the code of the first OK (1) or Cancel (0)
};
static PickerRun g_PickerRun;


static int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}


/* ---- List and control routines ---------------------------------------- */

// Appends text to list id; the new index, LB_ERR / LB_ERRSPACE, or -1 when
// the dialog has no such control.
int32_t ListAddText(HWND dialog, int id, const char* text) {
    HWND list = GetDlgItem(dialog, id);
    if (!list) return -1;
    WCHAR wide[LIST_TEXT_SIZE];
    WidenText(wide, text ? text : "", LIST_TEXT_SIZE);
    return (int32_t)SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)wide);
}


// The selected index of list id; -1 when nothing is selected or no control.
int32_t ListGetSel(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    if (!list) return -1;
    return (int32_t)SendMessageW(list, LB_GETCURSEL, 0, 0);
}


// Selects row index of list id; 1 done, 0 refused or no control.
int32_t ListSetSel(HWND dialog, int id, int32_t index) {
    HWND list = GetDlgItem(dialog, id);
    if (!list) return 0;
    if (SendMessageW(list, LB_SETCURSEL, (WPARAM)index, 0) == LB_ERR) return 0;
    return 1;
}


// Scrolls list id so that row index is its first visible one; 1 done, 0
// refused or no control.
int32_t ListSetTop(HWND dialog, int id, int32_t index) {
    HWND list = GetDlgItem(dialog, id);
    if (!list) return 0;
    if (SendMessageW(list, LB_SETTOPINDEX, (WPARAM)index, 0) == LB_ERR) return 0;
    return 1;
}


// Shows (show not 0) or hides control id; 1 done, 0 no control.
int32_t ShowDlgItem(HWND dialog, int id, int32_t show) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    ShowWindow(control, show ? SW_SHOW : SW_HIDE);
    return 1;
}


// Sets the text of control id; what SetDlgItemTextW returns.
BOOL SetItemText(HWND dialog, int id, const char* text) {
    WCHAR wide[LIST_TEXT_SIZE];
    WidenText(wide, text ? text : "", LIST_TEXT_SIZE);
    return SetDlgItemTextW(dialog, id, wide);
}


/* ---- Placing and sizing ------------------------------------------------ */

// Moves the dialog 27 pixels below the top of its owner's client area, as
// wide as that area and 27 pixels taller than its own client area, or as
// tall as it is when its caption and frame take more than 27 (a taller
// caption, a high-resolution screen), so that its client area keeps every
// control. 1 moved; 0 for a null dialog or one without an owner, which then
// stays put.
int32_t PlacePickerDialog(HWND dialog) {
    if (!dialog) return 0;
    HWND owner = GetParent(dialog);
    if (!owner) return 0;
    RECT outer = {0, 0, 0, 0};
    RECT own = {0, 0, 0, 0};
    RECT whole = {0, 0, 0, 0};
    GetClientRect(owner, &outer);
    GetClientRect(dialog, &own);
    GetWindowRect(dialog, &whole);
    int32_t height = (own.bottom - own.top) + PLACE_EXTRA_HEIGHT;
    if (whole.bottom - whole.top > height) height = whole.bottom - whole.top;
    MoveWindow(dialog, outer.left, outer.top + PLACE_TOP_OFFSET, outer.right - outer.left, height,
               TRUE);
    return 1;
}


// Makes list id show rows rows (rows times its item height, plus 2 for the
// border) and, when width > 0, width pixels wide; its left and top stay. 1
// resized; 0 when the dialog has no such control.
int32_t SizeListRows(HWND dialog, int id, int32_t rows, int32_t width, BOOL repaint) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    RECT box = {0, 0, 0, 0};
    GetWindowRect(control, &box);
    POINT topLeft = {box.left, box.top};
    POINT bottomRight = {box.right, box.bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    int32_t itemHeight = (int32_t)SendMessageW(control, LB_GETITEMHEIGHT, 0, 0);
    int32_t height = rows * itemHeight + 2;
    if (width > 0) bottomRight.x = topLeft.x + width;
    MoveWindow(control, topLeft.x, topLeft.y, bottomRight.x - topLeft.x, height, repaint);
    return 1;
}


/* ---- Filling ------------------------------------------------------------ */

// The hour list of a duration of 0 to hourMode hours: the numbers, at most
// ten rows, the preset hour StartPos rows below the top (no scrolling for
// StartPos 0).
static void FillDurationHours(HWND dialog, int32_t hourMode, int32_t initHour) {
    char number[NUMBER_TEXT_SIZE];
    for (int32_t hour = 0; hour <= hourMode; hour++) {
        _itoa(hour, number, 10);
        ListAddText(dialog, IDC_HOUR_LIST, number);
    }
    int32_t rows = hourMode + 1;
    if (rows > LIST_ROWS_MAX) rows = LIST_ROWS_MAX;
    SizeListRows(dialog, IDC_HOUR_LIST, rows, LIST_WIDTH, FALSE);

    int32_t startPos;
    if (ReadStartPos(&startPos) && startPos != 0) {
        ListSetTop(dialog, IDC_HOUR_LIST, Clamp(initHour - startPos, 0, HOUR_TOP_MAX_DURATION));
    }
}


// Writes the user's designator which (LOCALE_S1159 or LOCALE_S2359) at at,
// in the code page of the texts after a blank: whole characters, at most
// DESIGNATOR_BYTES_MAX bytes of them, so that the label keeps within the
// list's width; a longer one is cut. Nothing, not even the blank, when the
// locale has none.
static void WriteDesignator(LCTYPE which, char* at) {
    WCHAR wide[DESIGNATOR_UNITS];
    int units = GetLocaleInfoW(LOCALE_USER_DEFAULT, which, wide, DESIGNATOR_UNITS) - 1;
    if (units > DESIGNATOR_BYTES_MAX) units = DESIGNATOR_BYTES_MAX;  // each unit takes a byte at least
    int bytes = 0;
    while (units > 0 && (bytes = WideCharToMultiByte(CP_ACP, 0, wide, units, at + 1,
                                                     DESIGNATOR_BYTES_MAX, NULL, NULL)) == 0)
        units--;
    at[0] = bytes ? ' ' : '\0';
    at[bytes + 1] = '\0';
}


// The 24 hours of a day, row i hour i, labelled as the record's HourLabels
// say: the fixed labels; "0" to "23"; or the user's clock, a 24-hour one
// like that, a 12-hour one as the fixed labels with the locale's designators.
// The preset hour stands StartPos rows below the top (also for StartPos 0);
// the list keeps its template size.
static void FillDayHours(HWND dialog, int32_t initHour) {
    uint8_t labels = CurrentHourLabels();
    if (labels == HOUR_LABELS_USER) {
        WCHAR clock[2];  // LOCALE_ITIME: "0" a 12-hour clock, "1" a 24-hour one
        if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, clock, 2) > 0 && clock[0] == '1')
            labels = HOUR_LABELS_24;
    }
    char label[USER_LABEL_SIZE];
    for (int hour = 0; hour < HOURS_PER_DAY; hour++) {
        const char* text = HOUR_LABELS[hour];
        if (labels != HOUR_LABELS_FIXED) {
            if (labels == HOUR_LABELS_24) {
                _itoa(hour, label, 10);
            } else {
                // The hour as the fixed label writes it; a designator where it has one.
                label[0] = text[0];
                label[1] = text[1];
                label[2] = '\0';
                if (text[2]) WriteDesignator(hour < 12 ? LOCALE_S1159 : LOCALE_S2359, label + 2);
            }
            text = label;
        }
        ListAddText(dialog, IDC_HOUR_LIST, text);
    }
    int32_t startPos;
    if (!ReadStartPos(&startPos)) return;
    ListSetTop(dialog, IDC_HOUR_LIST, Clamp(initHour - startPos, 0, HOUR_TOP_MAX_DAY));
}


// MMODE_TENS_AND_UNITS: tens 0 to 5 and units 0 to 9, both at template size.
static void FillTensAndUnits(HWND dialog, int32_t initMinute) {
    char number[NUMBER_TEXT_SIZE];
    for (int32_t tens = 0; tens < 6; tens++) {
        _itoa(tens, number, 10);
        ListAddText(dialog, IDC_MIN_LIST, number);
    }
    for (int32_t units = 0; units < 10; units++) {
        _itoa(units, number, 10);
        ListAddText(dialog, IDC_MINUNIT_LIST, number);
    }
    ListSetSel(dialog, IDC_MIN_LIST, initMinute / 10);
    ListSetSel(dialog, IDC_MINUNIT_LIST, initMinute % 10);
}


// The minute modes of one list: steps of minuteMode minutes, or for
// MMODE_TENTHS the tenths of an hour "0.0" to "0.9" under an empty label.
static void FillSteps(HWND dialog, int32_t minuteMode, int32_t initMinute) {
    ShowDlgItem(dialog, IDC_MINUNIT_LIST, 0);
    if (minuteMode <= 0) return;  // not a mode the setter admits; nothing to step by

    if (minuteMode == MMODE_TENTHS) {
        char tenth[4] = {'0', '.', '0', '\0'};
        for (char digit = '0'; digit <= '9'; digit++) {
            tenth[2] = digit;
            ListAddText(dialog, IDC_MIN_LIST, tenth);
        }
        SetItemText(dialog, IDC_MIN_LABEL, "");
    } else {
        char number[NUMBER_TEXT_SIZE];
        for (int32_t minute = 0; minute < MINUTES_PER_HOUR; minute += minuteMode) {
            _itoa(minute, number, 10);
            ListAddText(dialog, IDC_MIN_LIST, number);
        }
    }
    // Unsigned: both are positive here (RunPicker keeps the minute in 0 to 59),
    // and the unsigned division is the shorter routine on the device.
    int32_t rows = (int32_t)(MINUTES_PER_HOUR / (uint32_t)minuteMode);
    if (rows > LIST_ROWS_MAX) rows = LIST_ROWS_MAX;
    SizeListRows(dialog, IDC_MIN_LIST, rows, LIST_WIDTH, FALSE);
    ListSetSel(dialog, IDC_MIN_LIST, (int32_t)((uint32_t)initMinute / (uint32_t)minuteMode));
}


// Runs once on WM_INITDIALOG: places the dialog and fills, sizes, scrolls and
// selects its lists from the current record's modes and the preset in the
// globals. Returns 1. Without a current record or globals block nothing is
// filled.
int32_t FillPicker(HWND dialog) {
    int32_t hourMode, minuteMode;
    if (!ReadHMode(&hourMode) || !ReadMMode(&minuteMode)) return 1;
    ExtensionGlobals* globals = Globals();
    if (!globals) return 1;
    int32_t initHour = globals->InitHour;
    int32_t initMinute = globals->InitMinute;

    PlacePickerDialog(dialog);

    if (hourMode != HMODE_TIME_OF_DAY) {
        FillDurationHours(dialog, hourMode, initHour);
    } else {
        FillDayHours(dialog, initHour);
    }
    ListSetSel(dialog, IDC_HOUR_LIST, initHour);

    if (minuteMode == MMODE_TENS_AND_UNITS) {
        FillTensAndUnits(dialog, initMinute);
    } else {
        FillSteps(dialog, minuteMode, initMinute);
    }
    return 1;
}


// The first OK (1) or Cancel (0) of a run ends it: it posts the run's one
// quit, noted as the dialog's own, unless another quit is already waiting
// (the device hands out input before the quit), which then ends the run
// instead: under one quit request per thread a post would put this code in
// its place, and under a queue of quits it would leave a second one for the
// application. A later OK or Cancel of the same run (a double tap, OK then
// Cancel, both still handled before the quit) changes nothing and posts
// nothing, so one run never leaves more than its one quit. Outside a run
// (the procedure called on its own) each one posts.
static void EndPicker(uint16_t code) {
    if (g_PickerRun.Ended && g_PickerRun.Open) return;
    g_PickerRun.Code = code;
    MSG pending;
    if (PeekMessageW(&pending, NULL, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
        g_PickerRun.Ended = END_FOREIGN;
        return;
    }
    g_PickerRun.Ended = END_POSTED;
    PostQuitMessage(code);
}


// Fills the dialog when it is created; OK and Cancel end the modal loop with
// WM_QUIT 1 and 0. Never calls EndDialog: the dialog runs modelessly inside
// RunModalLoop.
INT_PTR CALLBACK PickerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_DESTROY:
        return TRUE;
    case WM_INITDIALOG:
        FillPicker(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            EndPicker(1);
            break;
        case IDCANCEL:
            EndPicker(0);
            break;
        default:
            break;  // list notifications and the like
        }
        return TRUE;
    default:
        return FALSE;
    }
}


/* ---- Invocation --------------------------------------------------------- */

// Creates the dialog templateId of the module loaded as moduleName over the
// active window (stored into *owner at once), with title as its caption (cut
// to 32 characters). The dialog, hidden and filled, or null.
HWND CreatePickerDialog(const char* moduleName, HWND* owner, int32_t templateId,
                        const char* title, DLGPROC dialogProc) {
    WCHAR text[CAPTION_SIZE];
    WidenText(text, moduleName ? moduleName : "", CAPTION_SIZE);
    HMODULE module = GetModuleHandleW(text);
    *owner = GetActiveWindow();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW((WORD)templateId), PICKER_DIALOG_TYPE);
    HGLOBAL dialogTemplate = LoadResource(module, resource);
    HWND dialog = CreateDialogIndirectParamW(module, (LPCDLGTEMPLATEW)dialogTemplate, *owner,
                                             dialogProc, 0);
    if (dialog) {
        WidenText(text, title ? title : "", CAPTION_SIZE);
        SetWindowTextW(dialog, text);
    }
    return dialog;
}


// Shows the dialog with its owner disabled and dispatches the thread's
// messages, keyboard input through the dialog first, until WM_QUIT; once OK
// or Cancel has ended the run, those for the dialog and its controls are
// dropped. The owner is enabled again; returns the code of the run's first
// OK (1) or Cancel (0) when it posted the run's quit, else 0. A quit that they did not
// post (the application's or the system's) is posted again with its code,
// so that the loop outside ends too, as Windows' own modal loops do: one
// waiting before OK or Cancel ends the run as Cancel; one that took the place
// of their quit (one quit request per thread) leaves their choice standing.
// Under one quit request a quit with their own code merges with theirs, and
// is taken as theirs. A dialog destroyed meanwhile (with its owner, when the
// form closes) ends the run as Cancel as well: nothing would post its quit
// any more, and the quit that OK or Cancel posted before it went is taken
// back (a foreign one stays).
static uint16_t RunModalLoop(HWND dialog, HWND owner) {
    EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    g_PickerRun.Ended = END_NONE;
    uint16_t code = 0;
    MSG message;
    for (;;) {
        if (GetMessageW(&message, NULL, 0, 0) == 0) {
            if (g_PickerRun.Ended == END_POSTED) {
                code = g_PickerRun.Code;
                if (message.wParam == code) break;
            }
            PostQuitMessage((int)message.wParam);
            break;
        }
        // Nothing reaches a dialog that has ended: input still queued for it
        // or its controls (a second tap, a key) goes with it.
        if (g_PickerRun.Ended &&
            (message.hwnd == dialog || GetParent(message.hwnd) == dialog))
            continue;
        if (!IsDialogMessageW(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!IsWindow(dialog)) {
            if (g_PickerRun.Ended == END_POSTED &&
                PeekMessageW(&message, NULL, WM_QUIT, WM_QUIT, PM_REMOVE) &&
                message.wParam != g_PickerRun.Code) {
                PostQuitMessage((int)message.wParam);
            }
            break;
        }
    }
    EnableWindow(owner, TRUE);
    return code;
}


// The minutes that the minute lists select under minuteMode, or -1 when a
// list the mode uses has no selection.
static int32_t SelectedMinutes(HWND dialog, int32_t minuteMode) {
    int32_t steps = ListGetSel(dialog, IDC_MIN_LIST);
    if (steps == -1) return -1;
    if (IsStepMinuteMode(minuteMode)) return steps * minuteMode;
    int32_t units = ListGetSel(dialog, IDC_MINUNIT_LIST);
    if (units == -1) return -1;
    return steps * 10 + units;
}


// One modal run of the picker for the current record, preset to hour and
// minute (limited to the hour mode and to 0..59). The seconds chosen with OK,
// or -1: Cancel, a quit from elsewhere, no selection, no dialog, no current
// record or no globals, or a picker already up. Without a record or globals,
// and while another picker is up, neither the host nor the system is touched.
// The run leaves the focus where it was as the picker opened: the owner,
// active again as the dialog goes, may hand the focus to the control it saw
// last, and that is taken back (to no window when none had the focus).
int32_t RunPicker(int32_t hour, int32_t minute, const char* title) {
    if (g_PickerRun.Open) return -1;  // one picker at a time
    int32_t hourMode, minuteMode;
    if (!ReadHMode(&hourMode) || !ReadMMode(&minuteMode)) return -1;

    if (hour < 0) hour = 0;
    if (hourMode == HMODE_TIME_OF_DAY) {
        if (hour > HOURS_PER_DAY - 1) hour = HOURS_PER_DAY - 1;
    } else if (hour > hourMode) {
        hour = hourMode;
    }
    minute = Clamp(minute, 0, MINUTES_PER_HOUR - 1);

    ExtensionGlobals* globals = Globals();
    if (!globals) return -1;
    globals->InitHour = hour;
    globals->InitMinute = minute;

    HWND owner = NULL;
    HWND focus = GetFocus();
    g_PickerRun.Open = 1;
    HWND dialog = CreatePickerDialog(PICKER_MODULE_NAME, &owner, IDD_PICKER, title,
                                     PickerDialogProc);
    if (!dialog) {
        g_PickerRun.Open = 0;
        return -1;  // nothing would end a loop; the owner stays enabled
    }

    int32_t result = -1;
    uint16_t code = RunModalLoop(dialog, owner);
    if (code == 1) {
        int32_t hourIndex = ListGetSel(dialog, IDC_HOUR_LIST);
        if (hourIndex != -1) {
            int32_t minutes = SelectedMinutes(dialog, minuteMode);
            if (minutes != -1) result = hourIndex * 3600 + minutes * 60;
        }
    }
    DestroyWindow(dialog);  // the owner, active again, may hand its focus back meanwhile
    if (GetFocus() != focus) SetFocus(focus);
    g_PickerRun.Open = 0;
    return result;
}


int32_t PickerIsOpen(void) {
    return g_PickerRun.Open;
}


// Runs the picker preset from a time value: the hour and minute of its day;
// for duration modes of 24 hours and more the whole hours of the value
// (signed), at most HMode. What RunPicker returns; -1 without a record.
int32_t PickFromTimeValue(TimeValue value, const char* title) {
    if (g_PickerRun.Open) return -1;  // one picker at a time
    SYSTEMTIME parts = {0, 0, 0, 0, 0, 0, 0, 0};
    TimeValueToSystemTime(value, &parts);
    int32_t hour = parts.wHour;
    int32_t minute = parts.wMinute;

    int32_t hourMode;
    if (!ReadHMode(&hourMode)) return -1;
    if (hourMode > HOURS_PER_DAY - 1) {
        hour = (int32_t)value / 3600;
        if (hour > hourMode) hour = hourMode;
    }
    return RunPicker(hour, minute, title);
}
