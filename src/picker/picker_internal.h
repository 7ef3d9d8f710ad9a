// picker_internal.h: the picker's filling, placing and list routines, for
// picker.cpp, the picker's tests and the instruction counts; nothing else in
// the module uses them. Each one's contract stands beside its definition.
#ifndef HOURDIAL_PICKER_INTERNAL_H
#define HOURDIAL_PICKER_INTERNAL_H

#include <stdint.h>

#include "picker/picker.h"

int32_t FillPicker(HWND dialog);
int32_t PlacePickerDialog(HWND dialog);
int32_t SizeListRows(HWND dialog, int id, int32_t rows, int32_t width, BOOL repaint);

int32_t ListAddText(HWND dialog, int id, const char* text);
int32_t ListGetSel(HWND dialog, int id);
int32_t ListSetSel(HWND dialog, int id, int32_t index);
int32_t ListSetTop(HWND dialog, int id, int32_t index);
int32_t ShowDlgItem(HWND dialog, int id, int32_t show);
BOOL SetItemText(HWND dialog, int id, const char* text);

#endif
