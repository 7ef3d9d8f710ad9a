// instance.cpp: creating and destroying picker records, reading the
// designer's properties, and the writers that check what they store.
#include "instance/instance.h"

#include <stdlib.h>
#include <string.h>

#include "linkage/host_services.h"

enum { DEFAULT_START_POS = 4 };  // row of the preset hour in a new record


// The designer's text of a property of the instance being created, or null.
__attribute__((noinline)) static const char* Property(const char* name) {
    return Host()->GetProperty(&g_ExtLinkage, name);
}


// A reference is exactly ten characters, "%F" then the form number (not
// examined), '.', 'C' and the control number read with atoi. Its low 16
// bits go to the host; any other shape gives 0 without asking the host.
static uint32_t ResolveControlRef(const char* text) {
    if (strlen(text) != 10) return 0;
    if (text[0] != '%' || text[1] != 'F' || text[5] != '.' || text[6] != 'C') return 0;
    uint16_t number = (uint16_t)atoi(text + 7);
    return Host()->ControlFromNumber(number);
}


// 1 when atoi finds a number in text: past the white space and a sign, a
// digit. A text without one is not read as 0 where 0 means more than none.
static int HoldsNumber(const char* text) {
    while (*text == ' ' || (uint8_t)(*text - '\t') <= '\r' - '\t') text++;
    if (*text == '+' || *text == '-') text++;
    return (uint8_t)(*text - '0') <= 9;
}


// A flag property, when the designer gives it: 1 for any nonzero number, at
// offset in the record (SetRecordByte). One call a flag.
static __attribute__((noinline)) void FlagProperty(const char* name, size_t offset) {
    if (const char* text = Property(name)) SetRecordByte(offset, atoi(text) != 0);
}


// Reads the eleven properties in their fixed order; an absent one leaves its
// field as it is. Every field is written to the record the host holds now.
static void ReadProperties(void) {
    const char* text;
    FlagProperty("ALLOWEDITS", offsetof(PickerInstance, AllowEdits));

    if ((text = Property("EDITCTRL"))) {
        uint32_t control = ResolveControlRef(text);
        if (control) SetEditCtrl(control);
    }

    FlagProperty("EMPTYONLY", offsetof(PickerInstance, EmptyOnly));
    FlagProperty("ENABLED", offsetof(PickerInstance, Enabled));

    if ((text = Property("STARTPOS"))) {
        // The designer counts rows from 1: v - 1, limited to 0 to 9. Compared
        // before subtracting, so that the most negative number is row 0 too.
        int32_t v = atoi(text);
        SetStartPos((uint8_t)(v < 1 ? 0 : v > START_POS_MAX + 1 ? START_POS_MAX : v - 1));
    }

    if ((text = Property("TIMEFORMAT"))) SetTimeFormat(atoi(text));
    FlagProperty("USECURRTIME", offsetof(PickerInstance, UseCurrTime));
    if ((text = Property("FORMTITLE"))) SetFormTitle(text);
    if ((text = Property("HMODE"))) SetHourMode(atoi(text));
    if ((text = Property("MMODE"))) SetMinuteMode(atoi(text));
    // Not a number, or not a value of its own: the fixed labels stay.
    if ((text = Property("HOURLABELS")) && HoldsNumber(text)) SetHourLabels(atoi(text));
}


// Allocates the record, hands it to the host, sets the defaults and reads
// the properties. Without memory from the host nothing is registered.
void OnInstanceCreate(void) {
    void* block = Host()->MemAlloc(sizeof(PickerInstance));
    if (!block) return;
    Host()->SetInstanceData(&g_ExtLinkage, block);
    memset(block, 0, sizeof(PickerInstance));

    ExtensionGlobals* globals = Globals();
    SetTimeFormat(globals ? globals->DefaultTimeFormat : DEFAULT_TIME_FORMAT);
    SetStartPos(DEFAULT_START_POS);
    SetEnabled(1);
    ReadProperties();
}


// Gives the current record back; without one, nothing happens.
void OnInstanceDestroy(void) {
    PickerInstance* record = CurrentInstance();
    if (!record) return;
    Host()->MemFree(record);
    Host()->SetInstanceData(&g_ExtLinkage, 0);
}


void CopyFormTitle(char* title) {
    title[0] = '\0';
    PickerInstance* record = CurrentInstance();
    if (!record) return;
    memcpy(title, record->FormTitle, FORM_TITLE_SIZE - 1);
    title[FORM_TITLE_SIZE - 1] = '\0';
}


size_t WholeCharacterBytes(const char* text, size_t max) {
    size_t length = 0, next;
    for (; text[length]; length = next) {
        next = length + 1 + (IsDBCSLeadByteEx(CP_ACP, (BYTE)text[length]) != 0);
        if (next > max || !text[next - 1]) break;  // no room, or a lead byte alone
    }
    return length;
}


// The caption is widened from the system's code page (CP_ACP), so it is
// cut character by character in that page (the host cuts method 15's title
// at 31 bytes without looking).
void SetFormTitle(const char* text) {
    size_t length = WholeCharacterBytes(text, FORM_TITLE_SIZE - 1);
    PickerInstance* record = CurrentInstance();
    if (!record) return;
    memcpy(record->FormTitle, text, length);
    record->FormTitle[length] = '\0';
}


__attribute__((noinline)) int32_t SetHourMode(int32_t value) {
    if (value < 0 || value > HOUR_MODE_MAX) return 0;
    PickerInstance* record = CurrentInstance();
    if (!record) return 0;
    record->HMode = value;
    return 1;
}


__attribute__((noinline)) int32_t SetMinuteMode(int32_t value) {
    if (value != MMODE_TENS_AND_UNITS && !IsStepMinuteMode(value)) return 0;
    PickerInstance* record = CurrentInstance();
    if (!record) return 0;
    record->MMode = value;
    return 1;
}


// Not inlined: the create handler and method 17 share it.
__attribute__((noinline)) int32_t SetHourLabels(int32_t value) {
    if (value != 12 && value != 24 && value != 0) return 0;
    PickerInstance* record = CurrentInstance();
    if (!record) return 0;
    record->HourLabels = (uint8_t)(value ^ HOUR_LABELS_STORED_AS);
    return 1;
}


// Not inlined: the create handler and the flag methods share it.
__attribute__((noinline)) void SetRecordByte(size_t offset, uint8_t value) {
    if (PickerInstance* r = CurrentInstance()) ((uint8_t*)r)[offset] = value;
}
