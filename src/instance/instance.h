// instance.h: the per-control picker record and its designer properties.
#ifndef HOURDIAL_INSTANCE_H
#define HOURDIAL_INSTANCE_H

#include <stdint.h>

#include "linkage/host_services.h"

enum {
    FORM_TITLE_SIZE = 32,  // FormTitle: 31 characters and the terminator
    START_POS_MAX = 9,     // last row of the visible hour list
    HOUR_MODE_MAX = 100,   // longest duration, in hours
};

// One record per extension control, held by the host (SetInstanceData).
struct PickerInstance {
    uint32_t EditCtrl;               // bound edit control; 0: none
    int32_t TimeFormat;              // 0 to 8: a picture; else the system format
    uint8_t UseCurrTime;             // 1: time-of-day preset from the clock
    uint8_t AllowEdits;              // 1: the user may type into the field too
    uint8_t EmptyOnly;               // 1: open only while the field is empty
    uint8_t Enabled;                 // 0: never open by itself
    uint8_t StartPos;                // row 0 to 9 at which the preset hour shows
    uint32_t LastFocus;              // focus value of the trigger's last run; 0: none
    char FormTitle[FORM_TITLE_SIZE]; // caption of the dialog
    int32_t HMode;                   // 0: time of day; 1 to 100: duration hours
    int32_t MMode;                   // 0, 5, 6, 10 or 15
};

// The current control's record, asked of the host at each call; null if none.
// Inline, so that the filter's one host call is its only call.
inline PickerInstance* CurrentInstance(void) {
    return (PickerInstance*)Host()->GetInstanceData(&g_ExtLinkage);
}

void OnInstanceCreate(void);
void OnInstanceDestroy(void);

// Store a mode when it is valid; 1 stored, 0 refused (or no current record).
int32_t SetHourMode(int32_t value);
int32_t SetMinuteMode(int32_t value);

// The control that a reference such as %F001.C012 names, or 0.
uint32_t ResolveControlRef(const char* text);

#endif
