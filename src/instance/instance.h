// instance.h: the per-control picker record, its readers and writers, and
// its designer properties.
#ifndef HOURDIAL_INSTANCE_H
#define HOURDIAL_INSTANCE_H

#include <stddef.h>
#include <stdint.h>

#include "linkage/host_services.h"

enum {
    FORM_TITLE_SIZE = 32,  // FormTitle: 31 characters and the terminator
    START_POS_MAX = 9,     // last row of the visible hour list
    HOUR_MODE_MAX = 100,   // longest duration, in hours
};

// The hour modes: 0 is the time of day; 1 to HOUR_MODE_MAX, a duration of
// at most that many hours.
enum { HMODE_TIME_OF_DAY = 0 };

// The minute modes: how the minutes are picked.
enum {
    MMODE_TENS_AND_UNITS = 0,  // two lists: tens 0 to 5, units 0 to 9
    MMODE_FIVES = 5,           // one list of steps of 5 minutes
    MMODE_TENTHS = 6,          // one list of tenths of an hour, "0.0" to "0.9"
    MMODE_TENS = 10,           // one list of steps of 10 minutes
    MMODE_QUARTERS = 15,       // one list of steps of 15 minutes
};

// The hour labels of the time of day, as HOURLABELS and method 17 name them:
// 12 the fixed labels, 24 a 24-hour clock, 0 the user's clock. The record
// stores the value XOR 12, so that a record of zero bytes means 12.
enum {
    HOUR_LABELS_STORED_AS = 12,       // XORed into the value to store it
    HOUR_LABELS_FIXED = 12 ^ 12,      // 12: "12 AM", " 1" ... as English clocks show them
    HOUR_LABELS_24 = 24 ^ 12,         // 24: "0" to "23"
    HOUR_LABELS_USER = 0 ^ 12,        // 0: the user's clock, as the locale says
};

// 1 for the modes of one list, whose rows step by mode minutes; else 0.
inline int IsStepMinuteMode(int32_t mode) {
    return mode == MMODE_FIVES || mode == MMODE_TENTHS || mode == MMODE_TENS ||
           mode == MMODE_QUARTERS;
}

// One record per extension control, held by the host (SetInstanceData).
struct PickerInstance {
    uint32_t EditCtrl;               // bound edit control; 0: none
    int32_t TimeFormat;              // 0 to 8: a picture; else the system format
    uint8_t UseCurrTime;             // 1: time-of-day preset from the clock
    uint8_t AllowEdits;              // 1: the user may type into the field too
    uint8_t EmptyOnly;               // 1: open only while the field is empty
    uint8_t Enabled;                 // 0: never open by itself
    uint8_t StartPos;                // row 0 to 9 at which the preset hour shows
    uint8_t HourLabels;              // one of HOUR_LABELS_*: HOURLABELS XOR 12
    uint32_t LastFocus;              // focus value of the trigger's last run; 0: none
    char FormTitle[FORM_TITLE_SIZE]; // caption of the dialog
    int32_t HMode;                   // HMODE_TIME_OF_DAY, or duration hours
    int32_t MMode;                   // one of MMODE_*
};


/* ---- The current record ------------------------------------------------ */

// The record is the host's, and message loops run inside calls (the
// picker's, and the host's own inside some of its services): a script may
// change the record meanwhile, or a closed form take it away. So no pointer
// to it is kept. Every access to a field goes through one of the readers and
// writers below, and each asks the host for the current record anew: one
// GetInstanceData per access. Without a current record a reader gives the
// value its comment names, and a writer does nothing. Each field has one
// reader: CurrentName() where a default serves, ReadName(&out) where the
// caller does something else without a record. Inline: each is one
// host call and one load or store, and the filter's own path uses them.

// The current control's record; null if none.
inline PickerInstance* CurrentInstance(void) {
    return (PickerInstance*)Host()->GetInstanceData(&g_ExtLinkage);
}

// Readers; 0 without a record unless said otherwise.
inline uint32_t CurrentEditCtrl(void) {
    PickerInstance* r = CurrentInstance();
    return r ? r->EditCtrl : 0;
}
inline int32_t CurrentTimeFormat(void) {  // DEFAULT_TIME_FORMAT without a record
    PickerInstance* r = CurrentInstance();
    return r ? r->TimeFormat : DEFAULT_TIME_FORMAT;
}
inline uint8_t CurrentUseCurrTime(void) {
    PickerInstance* r = CurrentInstance();
    return r ? r->UseCurrTime : 0;
}
inline uint8_t CurrentAllowEdits(void) {
    PickerInstance* r = CurrentInstance();
    return r ? r->AllowEdits : 0;
}
inline uint8_t CurrentEmptyOnly(void) {
    PickerInstance* r = CurrentInstance();
    return r ? r->EmptyOnly : 0;
}
inline uint8_t CurrentEnabled(void) {
    PickerInstance* r = CurrentInstance();
    return r ? r->Enabled : 0;
}
inline uint8_t CurrentHourLabels(void) {  // HOUR_LABELS_FIXED without a record
    PickerInstance* r = CurrentInstance();
    return r ? r->HourLabels : (uint8_t)HOUR_LABELS_FIXED;
}
inline uint32_t CurrentLastFocus(void) {
    PickerInstance* r = CurrentInstance();
    return r ? r->LastFocus : 0;
}

// Readers for callers that do something else without a record: 1 and the
// field in *out, or 0 with *out untouched.
inline int ReadStartPos(int32_t* out) {
    PickerInstance* r = CurrentInstance();
    if (!r) return 0;
    *out = r->StartPos;
    return 1;
}
inline int ReadHMode(int32_t* out) {
    PickerInstance* r = CurrentInstance();
    if (!r) return 0;
    *out = r->HMode;
    return 1;
}
inline int ReadMMode(int32_t* out) {
    PickerInstance* r = CurrentInstance();
    if (!r) return 0;
    *out = r->MMode;
    return 1;
}

// The caption, copied out of the record into title (FORM_TITLE_SIZE bytes)
// and terminated; "" without a record.
void CopyFormTitle(char* title);

// Writers. The flags store 1 for any nonzero value. The flags and StartPos
// go through one writer out of line, SetRecordByte: they are written only
// when a record is made and by the script's methods, and one call a site is
// less code than the host call in place.
void SetRecordByte(size_t offset, uint8_t value);  // the byte at offset
inline void SetEditCtrl(uint32_t control) {
    if (PickerInstance* r = CurrentInstance()) r->EditCtrl = control;
}
inline void SetTimeFormat(int32_t format) {
    if (PickerInstance* r = CurrentInstance()) r->TimeFormat = format;
}
inline void SetUseCurrTime(int32_t on) {
    SetRecordByte(offsetof(PickerInstance, UseCurrTime), on != 0);
}
inline void SetAllowEdits(int32_t on) {
    SetRecordByte(offsetof(PickerInstance, AllowEdits), on != 0);
}
inline void SetEmptyOnly(int32_t on) {
    SetRecordByte(offsetof(PickerInstance, EmptyOnly), on != 0);
}
inline void SetEnabled(int32_t on) {
    SetRecordByte(offsetof(PickerInstance, Enabled), on != 0);
}
inline void SetStartPos(uint8_t row) {  // row 0 to START_POS_MAX, not checked here
    SetRecordByte(offsetof(PickerInstance, StartPos), row);
}
inline void SetLastFocus(uint32_t focus) {
    if (PickerInstance* r = CurrentInstance()) r->LastFocus = focus;
}

// The bytes of the longest start of text made of whole characters of the
// system's code page (CP_ACP) within max bytes: a double-byte character
// whose trail byte would not fit is left out, and so is a lead byte without
// its trail.
size_t WholeCharacterBytes(const char* text, size_t max);

// Stores the caption, cut to FORM_TITLE_SIZE - 1 bytes and terminated; a
// cut never splits a double-byte character of the system's code page.
void SetFormTitle(const char* text);

// Store a mode when it is valid; 1 stored, 0 refused (or no current record).
int32_t SetHourMode(int32_t value);
int32_t SetMinuteMode(int32_t value);

// Stores the hour labels that value names (12 fixed, 24, 0 the user's
// clock) as HOUR_LABELS_*; 1 stored, 0 refused (or no current record).
int32_t SetHourLabels(int32_t value);


/* ---- The record's life --------------------------------------------------- */

void OnInstanceCreate(void);
void OnInstanceDestroy(void);

#endif
