// methods.cpp: the script-method dispatcher. Each method is a row of the
// table: its number, the shape of its arguments, whether it acts on the
// current instance, and its handler.
#include "methods/methods.h"

#include <string.h>

#include "binding/binding.h"
#include "instance/instance.h"
#include "linkage/host_services.h"
#include "module_version.h"
#include "picker/picker.h"
#include "timetext/timetext.h"

static const char UNKNOWN_METHOD_TEXT[] = "Internal error: Unknown method called - ";
static const char ABOUT_BANNER[] = "ZTK_HourDial V" MODULE_VERSION_TEXT "\n";  // VERSION's number
static const char ABOUT_CREDITS[] =
    "Hour and minute picker for forms\n"
    "Opens on a bound edit field or from a script\n"
    "Writes times of day and durations as text\n";
enum { ABOUT_TEXT_SIZE = 256 };  // the About message: 255 characters and the terminator

// Arguments of one call, fetched in the order of the method's shape:
// 'i' an integer, 's' a string of any length, 't' a title of at most 31.
enum { MAX_INT_ARGS = 2 };
struct MethodArgs {
    int32_t Int[MAX_INT_ARGS];  // integers, in order of fetching
    char* Text;                 // the one string argument, owned until freed
};

typedef void (*MethodHandler)(int32_t method, const MethodArgs* args);

enum { SHAPE_SIZE = 4 };  // the longest shape, "iis", and its terminator

// Sixteen bytes a row on 64-bit targets: the shape is held in place and the
// number is small, so that the table carries one address a row.
struct MethodEntry {
    int8_t Number;           // the script's method number, 0 to 25
    char Shape[SHAPE_SIZE];  // arguments, in order of fetching
    uint8_t NeedsInstance;   // 1: does nothing without a current instance
    MethodHandler Handler;   // acts and hands back the result, if any
};


// Shows the banner and the credit lines in one message.
static void ShowAbout(void) {
    char text[ABOUT_TEXT_SIZE];
    size_t length = strlen(ABOUT_BANNER);
    if (length > ABOUT_TEXT_SIZE - 1) length = ABOUT_TEXT_SIZE - 1;
    memcpy(text, ABOUT_BANNER, length);
    size_t credits = sizeof ABOUT_CREDITS - 1;
    if (credits > ABOUT_TEXT_SIZE - 1 - length) credits = ABOUT_TEXT_SIZE - 1 - length;
    memcpy(text + length, ABOUT_CREDITS, credits);
    text[length + credits] = '\0';
    Host()->ShowMessage(text);
}


static void About(int32_t, const MethodArgs*) {
    ShowAbout();
}

static void PickTime(int32_t, const MethodArgs* a) {
    Host()->ReturnInt(RunPicker(a->Int[0], a->Int[1], a->Text));
}

static void PickFromValue(int32_t, const MethodArgs* a) {
    Host()->ReturnInt(PickFromTimeValue((TimeValue)a->Int[0], a->Text));
}

// Methods 10 to 13 store a flag: any nonzero value is 1.
static void StoreFlag(int32_t method, const MethodArgs* a) {
    switch (method) {
    case METHOD_ALLOWEDITS: SetAllowEdits(a->Int[0]); break;
    case METHOD_EMPTYONLY: SetEmptyOnly(a->Int[0]); break;
    case METHOD_ENABLED: SetEnabled(a->Int[0]); break;
    case METHOD_USECURRTIME: SetUseCurrTime(a->Int[0]); break;
    }
}

// Positions count from 1; 0, negative values and values above 10 give the
// last row, since position - 1 is saturated as an unsigned number.
static void StartPos(int32_t, const MethodArgs* a) {
    uint32_t row = (uint32_t)a->Int[0] - 1u;
    if (row > START_POS_MAX) row = START_POS_MAX;
    SetStartPos((uint8_t)row);
}

static void FormTitle(int32_t, const MethodArgs* a) {
    SetFormTitle(a->Text);
}

static void HourLabels(int32_t, const MethodArgs* a) {
    Host()->ReturnInt(SetHourLabels(a->Int[0]));
}

static void HourMode(int32_t, const MethodArgs* a) {
    Host()->ReturnInt(SetHourMode(a->Int[0]));
}

static void MinuteMode(int32_t, const MethodArgs* a) {
    Host()->ReturnInt(SetMinuteMode(a->Int[0]));
}

// Sums and differences wrap in 32-bit two's complement.
static void AddTimes(int32_t, const MethodArgs* a) {
    Host()->ReturnInt((int32_t)((uint32_t)a->Int[0] + (uint32_t)a->Int[1]));
}

static void SubtractTimes(int32_t, const MethodArgs* a) {
    Host()->ReturnInt((int32_t)((uint32_t)a->Int[0] - (uint32_t)a->Int[1]));
}

// The host takes the text over; without memory there is no result.
static void DurationText(int32_t, const MethodArgs* a) {
    char* text = FormatDuration(a->Int[0]);
    if (text) Host()->ReturnString(text);
}

static void ReleaseFocusMethod(int32_t, const MethodArgs*) {
    Host()->ReturnInt(ReleaseFocus());
}


static const MethodEntry METHODS[] = {
    {METHOD_ABOUT, "", 0, About},
    {METHOD_PICKTIME, "iis", 1, PickTime},
    {METHOD_PICKFROMVALUE, "is", 1, PickFromValue},
    {METHOD_ALLOWEDITS, "i", 1, StoreFlag},
    {METHOD_EMPTYONLY, "i", 1, StoreFlag},
    {METHOD_ENABLED, "i", 1, StoreFlag},
    {METHOD_USECURRTIME, "i", 1, StoreFlag},
    {METHOD_STARTPOS, "i", 1, StartPos},
    {METHOD_FORMTITLE, "t", 1, FormTitle},
    {METHOD_HOURLABELS, "i", 1, HourLabels},
    {METHOD_HMODE, "i", 1, HourMode},
    {METHOD_MMODE, "i", 1, MinuteMode},
    {METHOD_ADDTIMES, "ii", 0, AddTimes},
    {METHOD_SUBTRACTTIMES, "ii", 0, SubtractTimes},
    {METHOD_DURATIONTEXT, "i", 0, DurationText},
    {METHOD_RELEASEFOCUS, "", 0, ReleaseFocusMethod},
};


static const MethodEntry* FindMethod(int32_t number) {
    for (size_t i = 0; i < sizeof METHODS / sizeof METHODS[0]; i++)
        if (METHODS[i].Number == number) return &METHODS[i];
    return 0;
}


// A negative number only asks the host for its context; a number without a
// method is reported through RaiseError. Otherwise the method's arguments
// are fetched one host call each, in order, the handler runs, and a string
// argument is given back after it (after the result has been handed over).
void OnMethodCall(int32_t method) {
    if (method < 0) {
        Host()->QueryContext(&g_ExtLinkage);
        return;
    }
    const MethodEntry* entry = FindMethod(method);
    if (!entry) {
        Host()->RaiseError(UNKNOWN_METHOD_TEXT, method);
        return;
    }
    if (entry->NeedsInstance && !CurrentInstance()) return;

    MethodArgs args = {{0, 0}, 0};
    int ints = 0;
    for (const char* shape = entry->Shape; *shape; shape++) {
        if (*shape == 'i') {
            args.Int[ints++] = Host()->NextIntArg();
        } else {
            args.Text = Host()->NextStringArg(*shape == 't' ? FORM_TITLE_SIZE - 1 : 0);
        }
    }
    if (strchr(entry->Shape, 's') || strchr(entry->Shape, 't')) {
        if (!args.Text) return;  // the host had no string to give
    }
    entry->Handler(method, &args);
    if (args.Text) Host()->MemFree(args.Text);
}
