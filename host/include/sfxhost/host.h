// host.h: the stand-in for the host forms runtime. One Host object at a time
// loads an extension module file, owns the services table, the forms and
// their controls, the current instance of each call, script method calls and
// their results, and a ledger of every block of memory handed to the module.
// Every breach of the contract by the module (a call of a slot the host does
// not provide, a block freed twice, an argument fetched that the script did
// not pass, ...) is printed to stderr and kept as a violation that tests check.
#ifndef SFXHOST_HOST_H
#define SFXHOST_HOST_H

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sfxhost/abi.h"
#include "sfxhost/ledger.h"

namespace sfxhost {

// A number as the host writes handles and addresses: 0x4A001357.
std::string Hex(uintptr_t value);

// Text of a code page as UTF-16 and back, with the results of
// MultiByteToWideChar and WideCharToMultiByte: on Windows those calls; on
// the Linux layer, whose device calls name only CP_ACP and CP_OEMCP, its
// conversion by page number for every other page (CP_UTF8 among them). With
// `used_default` the way back takes only exact mappings (no look-alikes)
// and says whether a character became the default character.
int CodePageToWide(UINT code_page, const char* bytes, int count, WCHAR* wide, int capacity);
int WideToCodePage(UINT code_page, const WCHAR* wide, int units, char* bytes, int capacity,
                   BOOL* used_default);
// The same for whole texts (without a terminator); empty where the system
// cannot convert.
std::vector<WCHAR> ToUtf16(UINT code_page, const std::string& text);
std::string FromUtf16(UINT code_page, const WCHAR* wide, size_t length);

// Host text as system text: the 8-bit text read in the system's ANSI code
// page (CP_ACP, which follows the locale), then the terminator. Bytes that
// are no character there become its default character; where the code page
// cannot be read at all, each byte is the UTF-16 unit of the same value.
std::vector<WCHAR> AnsiToUtf16(const std::string& text);

// System text as host text, in the ANSI code page; a character the page
// lacks becomes '?'.
std::string Utf16ToAnsi(const WCHAR* wide, size_t length);

// A window's text as host text.
std::string WindowText(HWND window);

// UTF-8 as UTF-16 (without a terminator) and back, by the system's UTF-8
// conversion (on the Linux layer its automation's, by number). A malformed
// sequence reads as U+FFFD (on the layer one for each byte that begins no
// character); an unpaired surrogate writes as U+FFFD.
std::vector<WCHAR> Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const WCHAR* wide, size_t length);

// A form's window: the device's screen, in pixels.
const int FORM_WIDTH = 240;
const int FORM_HEIGHT = 320;

// One argument of a script method call: an integer or a string.
struct Arg {
    bool IsString = false;
    int32_t Number = 0;
    std::string Text;

    static Arg Int(int32_t value);
    static Arg Str(std::string text);
    std::string Describe() const;  // 42 or "text"
};

// What one script method call handed back and what it did to get there.
struct MethodResult {
    enum Kind { NONE, INT, STRING };
    Kind Result = NONE;      // which result service was called
    int32_t Number = 0;      // ReturnInt's value
    std::string Text;        // ReturnString's text (the host freed the block)
    int Fetched = 0;         // arguments fetched by the method
    int Results = 0;         // result services called (more than 1 is a violation)
    bool Called = false;     // the method handler was there and ran
};

// One call of a host service, as the recorder keeps it.
struct ServiceCall {
    int Slot = 0;
    std::string Name;              // the slot's name, "unused" for the others
    std::vector<uintptr_t> Args;   // the arguments as numbers, in order
    std::string Text;              // the string argument, if the slot takes one
    uintptr_t Result = 0;          // the result as a number; 0 for void
    std::string Brief() const;     // the name and its telling arguments: "SetEntry 2"
    std::string Describe() const;  // every argument and the result
};

struct RaisedError {
    std::string Text;
    int32_t Number = 0;
};

struct TextChange {
    uint32_t Context = 0;  // AfterTextChange's context value
};

// A rectangle in client coordinates of the form: left/top inside,
// right/bottom outside.
struct Rect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The handled flag the host puts into every filter call before the call.
// A filter that sets it to HANDLED_CLAIMED keeps the message from being
// dispatched; every other value lets it through.
const uint8_t HANDLED_INITIAL = 0x5A;
const uint8_t HANDLED_CLAIMED = 1;

// What HitTestControl leaves above its flag byte: bits set in every byte of
// the register but the lowest (0x5A5A5A00 on 32-bit targets), as a host may
// leave anything there. Its recorded result is the whole register.
const uintptr_t HIT_TEST_HIGH_BITS = (uintptr_t)0x5A5A5A5A5A5A5A00ull;

// One message handed to a filter while a form runs.
struct FilterCall {
    HWND Window = nullptr;  // the message's window
    UINT Message = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    uint32_t Control = 0;   // the extension control current during the call
    uint8_t Handled = 0;    // the flag as the filter left it
};

class Host {
public:
    Host();   // becomes the current host; only one may exist at a time
    ~Host();  // unloads a module still loaded and frees every block
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The host the services reach; null when there is none.
    static Host* Current();

    // ---- The module --------------------------------------------------------

    // Loads the module file and finds its two exports; calls nothing in it.
    // False with LoadError() naming the file and what is wrong.
    bool Open(const std::string& path);
    const std::string& LoadError() const;
    // Uses a record and a load function of the caller's own in place of a
    // module file, so that the services can be driven without one.
    void Attach(LinkageView* record, LoadHandler on_load);
    // Writes entry 1, calls OnExtensionLoad and reads the handler entries
    // back. Returns what OnExtensionLoad returned.
    int32_t Start();
    // Open and Start; true when both worked and the load returned 1.
    bool Load(const std::string& path);
    // Calls the unload handler read at load (entry 4), when there is one.
    void CallUnload();
    // Unloads the library file. The record is no longer reachable after it.
    void Close();
    // CallUnload, then Close.
    void Unload();
    bool IsOpen() const;

    LinkageView* Linkage() const;  // the module's g_ExtLinkage, or null
    std::vector<uint8_t> LinkageBytes() const;  // the record's bytes as they are now
    uintptr_t Entry(int index) const;
    uintptr_t Handler(int entry) const;  // the handler entry as read after the load
    const ServiceTable* Services() const;

    // ---- Forms and controls ------------------------------------------------

    int AddForm(const std::string& title);
    // An edit control with its text at a rectangle of the form; its handle.
    uint32_t AddEdit(int form, uint16_t number, const std::string& text, Rect rect = Rect());
    // A push button with its caption at a rectangle of the form; its handle.
    // On the running form it is a BUTTON window, and the clicks the form
    // receives from it are counted.
    uint32_t AddButton(int form, uint16_t number, const std::string& caption, Rect rect = Rect());
    int Clicks(uint32_t button) const;  // BN_CLICKED from the button so far
    // A label: a STATIC window with the text at a rectangle of the form, made
    // when the form opens (after its instances) and gone with the form's
    // window. Not a control: the module cannot reach it.
    void AddLabel(int form, const std::string& text, Rect rect);
    // An extension control with the designer's properties; absent names give
    // null from GetProperty. Returns its handle.
    uint32_t AddExtension(int form, uint16_t number,
                          const std::map<std::string, std::string>& properties);
    // The designer's properties of an extension control, replaced; the
    // module reads them when its next instance is created.
    void SetProperties(uint32_t control, const std::map<std::string, std::string>& properties);

    uint32_t FocusValue(uint32_t control) const;  // what ControlKey(control, -1) gives
    void SetFocusControl(uint32_t control);       // 0: no control has the focus
    uint32_t FocusControl() const;                // handle of the focused control, or 0
    std::string ControlText(uint32_t control) const;
    void SetText(uint32_t control, const std::string& text);
    Rect ControlRect(uint32_t control) const;  // client coordinates of its form

    // ---- Instances and calls ----------------------------------------------

    // Calls the create handler while the control is current. False when the
    // control is unknown, not an extension control, or no module is loaded.
    bool CreateInstance(uint32_t control);
    // Calls the destroy handler while the control is current.
    bool DestroyInstance(uint32_t control);
    // What the module stored with SetInstanceData for the control, or null.
    void* InstanceData(uint32_t control) const;
    // Runs one script method of the control with these arguments.
    MethodResult CallMethod(uint32_t control, int32_t number, const std::vector<Arg>& args);
    // Hands one message to the filter while the control is current (0: with
    // no instance current); the handled flag starts at HANDLED_INITIAL.
    // Returns the flag as the filter left it.
    uint8_t Filter(uint32_t control, const MSG& message);
    // As Filter, but the filter is given a null handled pointer, as by a host
    // that keeps no flag.
    void FilterWithoutFlag(uint32_t control, const MSG& message);
    uint32_t CurrentControl() const;  // the control current in this call, or 0

    // ---- The running form ----------------------------------------------------

    // Makes the form run: a top-level window of the host's form class with
    // an EDIT child for every edit control and a BUTTON child for every
    // button at its rectangle (client coordinates of the form, control
    // number as the child's id), then the instance of every extension
    // control, in the order they were added. From then on focus, text and
    // hit tests are the windows' own. As a form of the system does, the form
    // keeps the control that had the focus last and gives the focus back to
    // it when the form is activated again (after a dialog over it closes).
    bool OpenForm(int form);
    // Destroys the form's instances, then its windows. WM_CLOSE to the
    // form's window does the same.
    void CloseForm(int form);
    HWND FormWindow(int form) const;
    HWND ControlWindow(uint32_t control) const;  // null for no window
    // The host's message loop: takes every pending message off the thread's
    // queue and, for one of the running form's windows, hands it to the
    // filter of each instance on the form before dispatching it. WM_COMMAND
    // notifications reach the filters from the form's window procedure, so
    // that the ones the controls send (EN_SETFOCUS) are seen too. Returns
    // the number of messages taken; stops at WM_QUIT (noting its code in
    // Quits) or after `limit` messages.
    int RunMessages(int limit = 100000);
    const std::vector<int>& Quits() const;  // exit codes of the WM_QUITs taken, in order
    const std::vector<FilterCall>& FilterCalls() const;
    void ClearFilterCalls();

    // ---- What the module did ------------------------------------------------

    const std::vector<std::string>& Messages() const;  // ShowMessage texts
    const std::vector<RaisedError>& Errors() const;    // RaiseError calls
    const std::vector<TextChange>& TextChanges() const;
    uint32_t LastContext() const;  // the last value QueryContext gave; 0 before any

    // The recorder of every service call, off until switched on.
    void Record(bool on);
    const std::vector<ServiceCall>& Calls() const;
    std::vector<std::string> Briefs() const;  // Brief() of every recorded call
    void ClearCalls();

    Ledger& Memory();
    const Ledger& Memory() const;

    // Breaches of the contract, in order; also printed to stderr.
    const std::vector<std::string>& Violations() const;
    void ClearViolations();
    void Violation(const std::string& what);

    // Every violation and every block still held by the module (with what
    // handed it out); empty when clean.
    std::vector<std::string> Problems() const;
    // "clean", or the problems one per line.
    std::string Verdict() const;

    // Makes the host ready for another run on the same forms, as a new host
    // with the same module attached and the same forms and controls would
    // be: forgets the records, the violations, the ledger's blocks and
    // counts, the contexts given, the focus, the instances and the clicks.
    // For after a run whose forms are closed and whose module has been
    // unloaded (CallUnload): a form still open loses its windows without its
    // instances being destroyed. The window class of the forms is registered
    // again when a form opens next. Controls keep their texts and properties.
    void Reset();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace sfxhost

#endif
