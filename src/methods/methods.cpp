// methods.cpp: the script-method dispatcher. Each method is a row of the
// table: its number, the shape of its arguments, whether it acts on the
// current instance and whether its result goes back to the script, and its
// handler.
#include "methods/methods.h"

#include "binding/binding.h"
#include "instance/instance.h"
#include "linkage/host_services.h"
#include "module_version.h"
#include "picker/picker.h"
#include "timetext/timetext.h"

static const char UNKNOWN_METHOD_TEXT[] = "Internal error: Unknown method called - ";
// The About message: the banner with VERSION's number, then the credit lines.
static const char ABOUT_TEXT[] =
    "ZTK_HourDial V" MODULE_VERSION_TEXT "\n"
    "Hour and minute picker for forms\n"
    "Opens on a bound edit field or from a script\n"
    "Writes times of day and durations as text\n";
enum { ABOUT_TEXT_SIZE = 256 };  // the About message: 255 characters and the terminator
static_assert(sizeof ABOUT_TEXT <= ABOUT_TEXT_SIZE, "the About message holds at most 255 characters");

// Arguments of one call, fetched in the order of the method's shape:
// 'i' an integer, 's' a string of any length, 't' a title of at most 31.
enum { MAX_INT_ARGS = 2 };
struct MethodArgs {
    int32_t Int[MAX_INT_ARGS];  // integers, in order of fetching
    char* Text;                 // the one string argument, owned until freed
};

// A handler's result goes to the host (ReturnInt) when its row says so.
typedef int32_t (*MethodHandler)(int32_t method, const MethodArgs* args);

enum { SHAPE_SIZE = 4 };  // the longest shape, "iis", and its terminator

// Sixteen bytes a row on 64-bit targets: the shape is held in place and the
// number is small, so that the table carries one address a row.
struct MethodEntry {
    int8_t Number;           // the script's method number, 0 to 25
    char Shape[SHAPE_SIZE];  // arguments, in order of fetching
    uint8_t Flags;           // METHOD_NEEDS_INSTANCE, METHOD_RETURNS_INT
    MethodHandler Handler;   // acts, and gives the result, if any
};

enum {
    METHOD_NEEDS_INSTANCE = 1,  // does nothing without a current instance
    METHOD_RETURNS_INT = 2,     // the handler's result is handed back to the script
};


// Shows the banner and the credit lines in one message, made whole at
// compile time.
static void ShowAbout(void) {
    Host()->ShowMessage(ABOUT_TEXT);
}


static int32_t About(int32_t, const MethodArgs*) {
    ShowAbout();
    return 0;
}

static int32_t PickTime(int32_t, const MethodArgs* a) {
    return RunPicker(a->Int[0], a->Int[1], a->Text);
}

static int32_t PickFromValue(int32_t, const MethodArgs* a) {
    return PickFromTimeValue((TimeValue)a->Int[0], a->Text);
}

// Methods 10 to 13 store a flag: any nonzero value is 1.
static int32_t StoreFlag(int32_t method, const MethodArgs* a) {
    switch (method) {
    case METHOD_ALLOWEDITS: SetAllowEdits(a->Int[0]); break;
    case METHOD_EMPTYONLY: SetEmptyOnly(a->Int[0]); break;
    case METHOD_ENABLED: SetEnabled(a->Int[0]); break;
    case METHOD_USECURRTIME: SetUseCurrTime(a->Int[0]); break;
    }
    return 0;
}

// Positions count from 1; 0, negative values and values above 10 give the
// last row, since position - 1 is saturated as an unsigned number.
static int32_t StartPos(int32_t, const MethodArgs* a) {
    uint32_t row = (uint32_t)a->Int[0] - 1u;
    if (row > START_POS_MAX) row = START_POS_MAX;
    SetStartPos((uint8_t)row);
    return 0;
}

static int32_t FormTitle(int32_t, const MethodArgs* a) {
    SetFormTitle(a->Text);
    return 0;
}

static int32_t HourLabels(int32_t, const MethodArgs* a) {
    return SetHourLabels(a->Int[0]);
}

static int32_t HourMode(int32_t, const MethodArgs* a) {
    return SetHourMode(a->Int[0]);
}

static int32_t MinuteMode(int32_t, const MethodArgs* a) {
    return SetMinuteMode(a->Int[0]);
}

// Sums and differences wrap in 32-bit two's complement.
static int32_t AddTimes(int32_t, const MethodArgs* a) {
    return (int32_t)((uint32_t)a->Int[0] + (uint32_t)a->Int[1]);
}

static int32_t SubtractTimes(int32_t, const MethodArgs* a) {
    return (int32_t)((uint32_t)a->Int[0] - (uint32_t)a->Int[1]);
}

// The host takes the text over; without memory there is no result.
static int32_t DurationText(int32_t, const MethodArgs* a) {
    char* text = FormatDuration(a->Int[0]);
    if (text) Host()->ReturnString(text);
    return 0;
}

static int32_t ReleaseFocusMethod(int32_t, const MethodArgs*) {
    return ReleaseFocus();
}


enum { NEEDS = METHOD_NEEDS_INSTANCE, RESULT = METHOD_RETURNS_INT };
static const MethodEntry METHODS[] = {
    {METHOD_ABOUT, "", 0, About},
    {METHOD_PICKTIME, "iis", NEEDS | RESULT, PickTime},
    {METHOD_PICKFROMVALUE, "is", NEEDS | RESULT, PickFromValue},
    {METHOD_ALLOWEDITS, "i", NEEDS, StoreFlag},
    {METHOD_EMPTYONLY, "i", NEEDS, StoreFlag},
    {METHOD_ENABLED, "i", NEEDS, StoreFlag},
    {METHOD_USECURRTIME, "i", NEEDS, StoreFlag},
    {METHOD_STARTPOS, "i", NEEDS, StartPos},
    {METHOD_FORMTITLE, "t", NEEDS, FormTitle},
    {METHOD_HOURLABELS, "i", NEEDS | RESULT, HourLabels},
    {METHOD_HMODE, "i", NEEDS | RESULT, HourMode},
    {METHOD_MMODE, "i", NEEDS | RESULT, MinuteMode},
    {METHOD_ADDTIMES, "ii", RESULT, AddTimes},
    {METHOD_SUBTRACTTIMES, "ii", RESULT, SubtractTimes},
    {METHOD_DURATIONTEXT, "i", 0, DurationText},
    {METHOD_RELEASEFOCUS, "", RESULT, ReleaseFocusMethod},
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
    if ((entry->Flags & METHOD_NEEDS_INSTANCE) && !CurrentInstance()) return;

    MethodArgs args = {{0, 0}, 0};
    int ints = 0, texts = 0;
    for (const char* shape = entry->Shape; *shape; shape++) {
        if (*shape == 'i') {
            args.Int[ints++] = Host()->NextIntArg();
        } else {  // 's' or 't'
            texts = 1;
            args.Text = Host()->NextStringArg(*shape == 't' ? FORM_TITLE_SIZE - 1 : 0);
        }
    }
    if (texts && !args.Text) return;  // the host had no string to give
    // Every text argument is a title, shown as the caption as it comes: cut
    // to the whole characters of the bytes a caption shows, so that a
    // double-byte character is never halved into a "?". The text is the
    // module's own until it is freed.
    if (texts) args.Text[WholeCharacterBytes(args.Text, PICKER_CAPTION_BYTES)] = '\0';
    int32_t result = entry->Handler(method, &args);
    if (entry->Flags & METHOD_RETURNS_INT) Host()->ReturnInt(result);
    if (args.Text) Host()->MemFree(args.Text);
}
