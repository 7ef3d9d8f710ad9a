// picker.h: the picker dialog, its lists, and one modal run of it.
#ifndef HOURDIAL_PICKER_H
#define HOURDIAL_PICKER_H

#include <stdint.h>

#include "picker/picker_ids.h"
#include "platform.h"
#include "timetext/timetext.h"

extern const char PICKER_MODULE_NAME[];  // "ztk_hourdial.sfx"

// The bytes of a title that the caption shows; the rest is cut.
enum { PICKER_CAPTION_BYTES = 32 };

// Dialog procedure of the picker: fills it on WM_INITDIALOG, ends the modal
// loop with WM_QUIT 1 (OK) or 0 (Cancel).
INT_PTR CALLBACK PickerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// One modal run: seconds chosen (hour * 3600 + minutes * 60) or -1.
int32_t RunPicker(int32_t hour, int32_t minute, const char* title);
int32_t PickFromTimeValue(TimeValue value, const char* title);

// 1 from the start of a run until its dialog has been destroyed, else 0.
// Only one picker runs at a time: while one is up, another gives -1 at once.
int32_t PickerIsOpen(void);

// The dialog templateId of module moduleName over the active window, hidden
// and filled; null if none (see picker.cpp).
HWND CreatePickerDialog(const char* moduleName, HWND* owner, int32_t templateId,
                        const char* title, DLGPROC dialogProc);

#endif
