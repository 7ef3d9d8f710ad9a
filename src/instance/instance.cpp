// instance.cpp: creating and destroying picker records, reading the
// designer's properties, and the two mode setters.
#include "instance/instance.h"

#include <stdlib.h>
#include <string.h>

#include "linkage/host_services.h"


// The designer's text of a property of the instance being created, or null.
static const char* Property(const char* name) {
    return Host()->GetProperty(&g_ExtLinkage, name);
}


static uint8_t Flag(const char* text) {
    return atoi(text) != 0 ? 1 : 0;
}


// Hands a flag property to its field when the host has it.
#define READ_FLAG(name, field)                                             \
    do {                                                                   \
        const char* text = Property(name);                                 \
        if (text) {                                                        \
            uint8_t value = Flag(text);                                    \
            PickerInstance* record = CurrentInstance();                    \
            if (record) record->field = value;                             \
        }                                                                  \
    } while (0)


// Reads the ten properties in their fixed order; an absent one leaves its
// field as it is. Every field is written to the record the host holds now.
static void ReadProperties(void) {
    const char* text;
    PickerInstance* record;

    READ_FLAG("ALLOWEDITS", AllowEdits);

    if ((text = Property("EDITCTRL"))) {
        uint32_t control = ResolveControlRef(text);
        if (control && (record = CurrentInstance())) record->EditCtrl = control;
    }

    READ_FLAG("EMPTYONLY", EmptyOnly);
    READ_FLAG("ENABLED", Enabled);

    if ((text = Property("STARTPOS"))) {
        // The designer counts rows from 1: v - 1, limited to 0 to 9. Compared
        // before subtracting, so that the most negative number is row 0 too.
        int32_t v = atoi(text);
        int32_t row = v < 1 ? 0 : v > START_POS_MAX + 1 ? START_POS_MAX : v - 1;
        if ((record = CurrentInstance())) record->StartPos = (uint8_t)row;
    }

    if ((text = Property("TIMEFORMAT"))) {
        int32_t format = atoi(text);
        if ((record = CurrentInstance())) record->TimeFormat = format;
    }

    READ_FLAG("USECURRTIME", UseCurrTime);

    if ((text = Property("FORMTITLE"))) {
        // A longer title is cut to what the field holds, and terminated.
        size_t length = strlen(text);
        if (length > FORM_TITLE_SIZE - 1) length = FORM_TITLE_SIZE - 1;
        if ((record = CurrentInstance())) {
            memcpy(record->FormTitle, text, length);
            record->FormTitle[length] = '\0';
        }
    }

    if ((text = Property("HMODE"))) SetHourMode(atoi(text));
    if ((text = Property("MMODE"))) SetMinuteMode(atoi(text));
}
#undef READ_FLAG


// Allocates the record, hands it to the host, sets the defaults and reads
// the properties. Without memory from the host nothing is registered.
void OnInstanceCreate(void) {
    void* block = Host()->MemAlloc(sizeof(PickerInstance));
    if (!block) return;
    Host()->SetInstanceData(&g_ExtLinkage, block);
    memset(block, 0, sizeof(PickerInstance));

    ExtensionGlobals* globals = Globals();
    int32_t format = globals ? globals->DefaultTimeFormat : DEFAULT_TIME_FORMAT;
    PickerInstance* record;
    if ((record = CurrentInstance())) record->TimeFormat = format;
    if ((record = CurrentInstance())) record->StartPos = 4;
    if ((record = CurrentInstance())) record->Enabled = 1;
    ReadProperties();
}


// Gives the current record back; without one, nothing happens.
void OnInstanceDestroy(void) {
    PickerInstance* record = CurrentInstance();
    if (!record) return;
    Host()->MemFree(record);
    Host()->SetInstanceData(&g_ExtLinkage, 0);
}


int32_t SetHourMode(int32_t value) {
    if (value < 0 || value > HOUR_MODE_MAX) return 0;
    PickerInstance* record = CurrentInstance();
    if (!record) return 0;
    record->HMode = value;
    return 1;
}


int32_t SetMinuteMode(int32_t value) {
    if (value != 0 && value != 5 && value != 6 && value != 10 && value != 15) return 0;
    PickerInstance* record = CurrentInstance();
    if (!record) return 0;
    record->MMode = value;
    return 1;
}


// A reference is exactly ten characters, "%F" then the form number (not
// examined), '.', 'C' and the control number read with atoi. Its low 16
// bits go to the host; any other shape gives 0 without asking the host.
uint32_t ResolveControlRef(const char* text) {
    if (strlen(text) != 10) return 0;
    if (text[0] != '%' || text[1] != 'F' || text[5] != '.' || text[6] != 'C') return 0;
    uint16_t number = (uint16_t)atoi(text + 7);
    return Host()->ControlFromNumber(number);
}
