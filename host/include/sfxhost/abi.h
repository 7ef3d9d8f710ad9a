// abi.h: the binary interface between the host and an extension module, as
// the host knows it: the linkage record the module exports, the entries the
// host reads, the slots of the services table with their signatures, the
// argument shapes of the script methods, and the documented layout of the
// picker's per-control record. Nothing here comes from the module's own
// sources; the layouts are checked against the built module by the
// end-to-end tests.
#ifndef SFXHOST_ABI_H
#define SFXHOST_ABI_H

#include <stddef.h>
#include <stdint.h>

#include "sfxhost/system.h"

namespace sfxhost {

// ---- The linkage record ---------------------------------------------------

// g_ExtLinkage: twenty address-width words (80 bytes on 32-bit targets).
struct LinkageView {
    uintptr_t Header[2];  // the host's two header words
    uintptr_t Tag;        // 0x53465800
    uintptr_t Entry[17];  // entries 0 to 16
};
static_assert(sizeof(LinkageView) == 20 * sizeof(uintptr_t), "twenty words");
static_assert(offsetof(LinkageView, Entry) == 3 * sizeof(uintptr_t), "entries follow the tag");

enum : int {
    LINKAGE_WORDS = 20,
    LINKAGE_ENTRIES = 17,
};

const uintptr_t LINKAGE_TAG = 0x53465800u;
const uintptr_t LINKAGE_ENTRY0 = 15;              // initial value of entry 0
const uintptr_t LINKAGE_ENTRY16 = 0xFFFFFFFFu;    // initial value of entry 16

enum : int {
    ENTRY_SERVICES = 1,  // the host's services table, written before load
    ENTRY_GLOBALS = 2,   // the module's extension-wide block
    ENTRY_UNLOAD = 4,    // void (void)
    ENTRY_CREATE = 5,    // void (void), while the new instance is current
    ENTRY_DESTROY = 8,   // void (void), while the instance to go is current
    ENTRY_FILTER = 13,   // void (const MSG*, uint8_t* handled)
    ENTRY_METHOD = 14,   // void (int32_t method)
};

typedef int32_t (*LoadHandler)(void);
typedef void (*PlainHandler)(void);
typedef void (*FilterHandler)(const MSG* message, uint8_t* handled);
typedef void (*MethodHandler)(int32_t method);

// The names of the two exports every module file carries.
extern const char* const EXPORT_LOAD;     // "OnExtensionLoad"
extern const char* const EXPORT_LINKAGE;  // "g_ExtLinkage"

// ---- The services table ---------------------------------------------------

enum : int {
    SERVICE_SLOTS = 106,
    SLOT_SET_ENTRY = 1,
    SLOT_QUERY_CONTEXT = 2,
    SLOT_GET_PROPERTY = 6,
    SLOT_GET_INSTANCE_DATA = 7,
    SLOT_SET_INSTANCE_DATA = 8,
    SLOT_CONTROL_FROM_NUMBER = 11,
    SLOT_CONTROL_KEY = 19,
    SLOT_GET_CONTROL_TEXT = 44,
    SLOT_GET_FOCUS_CONTROL = 46,
    SLOT_SHOW_MESSAGE = 58,
    SLOT_RAISE_ERROR = 59,
    SLOT_AFTER_TEXT_CHANGE = 70,
    SLOT_HIT_TEST_CONTROL = 73,
    SLOT_SET_CONTROL_TEXT = 84,
    SLOT_MEM_FREE = 90,
    SLOT_MEM_ALLOC = 91,
    SLOT_RETURN_STRING = 96,
    SLOT_NEXT_INT_ARG = 97,
    SLOT_NEXT_STRING_ARG = 99,
    SLOT_RETURN_INT = 105,
};

// The signature of each slot the host provides, in the platform's default
// C calling convention.
typedef int32_t (*SetEntryFn)(LinkageView* link, int32_t index, uintptr_t value);
typedef uint32_t (*QueryContextFn)(LinkageView* link);
typedef const char* (*GetPropertyFn)(LinkageView* link, const char* name);
typedef void* (*GetInstanceDataFn)(LinkageView* link);
typedef void (*SetInstanceDataFn)(LinkageView* link, void* record);
typedef uint32_t (*ControlFromNumberFn)(uint16_t number);
typedef uint32_t (*ControlKeyFn)(uint32_t control, int32_t which);
typedef char* (*GetControlTextFn)(uint32_t control);
typedef uint32_t (*GetFocusControlFn)(void);
typedef void (*ShowMessageFn)(const char* text);
typedef void (*RaiseErrorFn)(const char* text, int32_t number);
typedef void (*AfterTextChangeFn)(LinkageView* link, uint32_t context);
// Only the low 8 bits of the result count; the rest of the register is
// whatever the host left there, so the result is typed register-wide.
typedef uintptr_t (*HitTestControlFn)(uint32_t control, uint16_t x, uint16_t y);
typedef void (*SetControlTextFn)(uint32_t focus, const char* text, uint16_t length);
typedef void (*MemFreeFn)(void* block);
typedef void* (*MemAllocFn)(uint32_t size);
typedef void (*ReturnStringFn)(char* text);
typedef int32_t (*NextIntArgFn)(void);
typedef char* (*NextStringArgFn)(int32_t max_length);
typedef void (*ReturnIntFn)(int32_t value);

typedef void (*ServiceSlot)(void);

// The table whose address goes into entry 1: one function address per slot.
struct ServiceTable {
    ServiceSlot Slot[SERVICE_SLOTS];
};
static_assert(sizeof(ServiceTable) == SERVICE_SLOTS * sizeof(void*), "106 slots");

// The name of a slot the host provides ("MemAlloc"), or "unused".
const char* SlotName(int slot);

// True for the twenty slots the host provides.
bool IsProvidedSlot(int slot);

// ---- The script methods -----------------------------------------------------

// The arguments a script method of the picker fetches, in order: 'i' an
// integer (NextIntArg), 's' a string (NextStringArg); with their names for
// messages. A number missing from the table is no method: the module raises
// an error for it and fetches nothing.
struct MethodShape {
    int32_t Number;     // the script's method number
    const char* Shape;  // "iis": the arguments in order of fetching
    const char* Names;  // "hour, minute, title"
};

inline constexpr MethodShape METHOD_SHAPES[] = {
    {0, "", ""},                        // shows the about text
    {1, "iis", "hour, minute, title"},  // opens the picker preset to hour:minute
    {2, "is", "time value, title"},     // opens the picker preset from seconds
    {10, "i", "flag"},                  // sets ALLOWEDITS
    {11, "i", "flag"},                  // sets EMPTYONLY
    {12, "i", "flag"},                  // sets ENABLED
    {13, "i", "flag"},                  // sets USECURRTIME
    {14, "i", "position"},              // sets STARTPOS
    {15, "s", "title"},                 // sets FORMTITLE
    {17, "i", "clock"},                 // sets HOURLABELS
    {20, "i", "hour mode"},             // sets HMODE
    {21, "i", "minute mode"},           // sets MMODE
    {22, "ii", "a, b"},                 // a + b
    {23, "ii", "a, b"},                 // a - b
    {24, "i", "seconds"},               // the duration as text
    {25, "", ""},                       // takes the focus away
};

// The row of a method number, or null when there is no such method.
inline const MethodShape* FindMethod(int32_t number) {
    for (const MethodShape& method : METHOD_SHAPES)
        if (method.Number == number) return &method;
    return nullptr;
}

// ---- The picker dialog -------------------------------------------------------

// The control IDs of the picker dialog's children; its buttons are IDOK
// and IDCANCEL.
enum : int {
    DIALOG_HOUR_LIST = 1000,    // hours of the day, or 0 to the hour mode
    DIALOG_MINUTE_LIST = 1001,  // tens of minutes, or the only minute list
    DIALOG_UNIT_LIST = 1002,    // units of minutes, minute mode 0 only
    DIALOG_MINUTE_LABEL = 1003, // "Min" over the minute lists
};

// ---- The picker's properties --------------------------------------------------

// The values the module takes; others it ignores (HMODE, MMODE), clamps
// (STARTPOS) or reads as the system's format (TIMEFORMAT).
enum : int {
    HMODE_MAX = 100,      // 0: time of day; 1 to 100: hours of a duration
    STARTPOS_MIN = 1,     // the preset hour's row of the list, from 1
    STARTPOS_MAX = 10,
    TIMEFORMAT_MAX = 8,   // 0 to 8: a picture of its own
    FORMTITLE_BYTES = 31, // the caption keeps this many bytes of FORMTITLE
};
inline constexpr int MMODE_VALUES[] = {0, 5, 6, 10, 15};
// HOURLABELS: 12 the fixed labels (the default), 24 "0" to "23", 0 the
// user's clock. The record stores the value XOR HOURLABELS_STORED_AS, so
// that a zeroed record means 12.
inline constexpr int HOURLABELS_VALUES[] = {12, 24, 0};
const int HOURLABELS_DEFAULT = 12;
const uint8_t HOURLABELS_STORED_AS = 12;

// The property names a picker control reads, in the order it reads them.
inline constexpr const char* PICKER_PROPERTIES[] = {
    "ALLOWEDITS", "EDITCTRL",    "EMPTYONLY", "ENABLED", "STARTPOS",   "TIMEFORMAT",
    "USECURRTIME", "FORMTITLE",  "HMODE",     "MMODE",   "HOURLABELS",
};

inline bool IsMinuteMode(int32_t value) {
    for (int mode : MMODE_VALUES)
        if (value == mode) return true;
    return false;
}

// ---- The picker's per-control record --------------------------------------

// The documented field order of the record a picker instance hands to
// SetInstanceData, with natural alignment: 60 bytes on every target.
struct PickerRecordView {
    uint32_t EditCtrl;     // bound edit control's handle; 0: none
    int32_t TimeFormat;    // 0 to 8: a picture; other values: system format
    uint8_t UseCurrTime;   // flag
    uint8_t AllowEdits;    // flag
    uint8_t EmptyOnly;     // flag
    uint8_t Enabled;       // flag
    uint8_t StartPos;      // STARTPOS less 1: 0 to 9
    uint8_t HourLabels;    // HOURLABELS XOR HOURLABELS_STORED_AS; 0: 12
    uint32_t LastFocus;    // a focus value; 0: none
    char FormTitle[FORMTITLE_BYTES + 1];  // caption and the terminator
    int32_t HMode;         // 0: time of day; 1 to HMODE_MAX: duration hours
    int32_t MMode;         // one of MMODE_VALUES
};
static_assert(sizeof(PickerRecordView) == 60, "the record is 60 bytes");
static_assert(offsetof(PickerRecordView, StartPos) == 12, "StartPos after the four flags");
static_assert(offsetof(PickerRecordView, HourLabels) == 13, "HourLabels in StartPos's padding");
static_assert(offsetof(PickerRecordView, LastFocus) == 16, "LastFocus after the padding");
static_assert(offsetof(PickerRecordView, FormTitle) == 20, "FormTitle follows LastFocus");
static_assert(offsetof(PickerRecordView, HMode) == 52, "HMode follows FormTitle");

// The module's extension-wide block behind entry 2.
struct GlobalsView {
    int32_t DefaultTimeFormat;  // TimeFormat of every new instance
    int32_t InitHour;           // preset hour of the dialog about to open
    int32_t InitMinute;         // preset minute of the dialog about to open
};
static_assert(sizeof(GlobalsView) == 12, "three 32-bit fields");

}  // namespace sfxhost

#endif
