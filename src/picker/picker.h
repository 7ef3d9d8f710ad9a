// picker.h: the picker dialog, its lists, and one modal run of it.
#ifndef HOURDIAL_PICKER_H
#define HOURDIAL_PICKER_H

#include <stdint.h>

#include "picker/picker_ids.h"
#include "platform.h"
#include "timetext/timetext.h"

enum {
    LIST_TEXT_SIZE = 256,   // UTF-16 units for a list item or a label
    CAPTION_SIZE = 33,      // UTF-16 units for the module name and the caption
};

extern const char PICKER_MODULE_NAME[];  // "ztk_hourdial.sfx"

// Dialog procedure of the picker: fills it on WM_INITDIALOG, ends the modal
// loop with WM_QUIT 1 (OK) or 0 (Cancel).
INT_PTR CALLBACK PickerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

int32_t FillPicker(HWND dialog);
int32_t PlacePickerDialog(HWND dialog);
int32_t SizeListRows(HWND dialog, int id, int32_t rows, int32_t width, BOOL repaint);

int32_t ListAddText(HWND dialog, int id, const char* text);
int32_t ListGetSel(HWND dialog, int id);
int32_t ListSetSel(HWND dialog, int id, int32_t index);
int32_t ListSetTop(HWND dialog, int id, int32_t index);
int32_t ShowDlgItem(HWND dialog, int id, int32_t show);
BOOL SetItemText(HWND dialog, int id, const char* text);

// One modal run: seconds chosen (hour * 3600 + minutes * 60) or -1.
int32_t RunPicker(int32_t hour, int32_t minute, const char* title);
int32_t PickFromTimeValue(TimeValue value, const char* title);

// 1 from the start of a run until its dialog has been destroyed, else 0.
// Only one picker runs at a time: while one is up, another gives -1 at once.
int32_t PickerIsOpen(void);

HWND CreatePickerDialog(const char* moduleName, HWND* owner, int32_t templateId,
                        const char* title, DLGPROC dialogProc);
uint16_t RunModalLoop(HWND dialog, HWND owner);

#endif
