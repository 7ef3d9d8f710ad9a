// host_internal.h: the host's state, shared by the host object and the
// service functions that reach it through the current-host global.
#ifndef SFXHOST_HOST_INTERNAL_H
#define SFXHOST_HOST_INTERNAL_H

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sfxhost/host.h"

namespace sfxhost {

struct Control {
    enum Kind { EDIT, EXTENSION, BUTTON };
    Kind Type = EDIT;
    uint32_t Handle = 0;    // what ControlFromNumber gives
    uint32_t Focus = 0;     // what ControlKey(handle, -1) and GetFocusControl give
    int Form = 0;
    uint16_t Number = 0;
    std::string Text;       // edit controls; a button's caption
    Rect Box;               // client coordinates of the form
    std::map<std::string, std::string> Properties;  // extension controls
    void* InstanceData = nullptr;  // what SetInstanceData stored
    bool Created = false;          // the create handler ran for it
    HWND Window = nullptr;         // the edit or button window of a running form
    int Clicks = 0;                // BN_CLICKED the running form had from a button
};

struct Label {
    std::string Text;
    Rect Box;  // client coordinates of the form
};

struct Form {
    int Id = 0;
    std::string Title;
    std::vector<Label> Labels;       // made when the form opens
    std::vector<uint32_t> Controls;  // handles, in the order they were added
    HWND Window = nullptr;           // the form's window while it runs
    HWND FocusWindow = nullptr;      // the control window that had the focus last
};

// The script method call in progress.
struct MethodCall {
    int32_t Number = 0;
    const std::vector<Arg>* Args = nullptr;
    size_t Next = 0;
    MethodResult* Result = nullptr;
};

struct Host::Impl {
    ServiceTable Table;

    // The module.
    std::string LoadError;
    void* Library = nullptr;  // dlopen handle or HMODULE
    LinkageView* Linkage = nullptr;
    LoadHandler OnLoad = nullptr;
    uintptr_t Handlers[LINKAGE_ENTRIES] = {};
    bool Started = false;

    // Forms and controls.
    std::map<int, Form> Forms;
    int NextForm = 1;
    int Running = 0;
    std::map<uint32_t, Control> Controls;
    uint32_t ControlsMade = 0;
    uint32_t FocusControl = 0;

    // The call in progress.
    uint32_t Current = 0;
    MethodCall* Method = nullptr;

    // What the module did.
    std::vector<std::string> Messages;
    std::vector<RaisedError> Errors;
    std::vector<TextChange> TextChanges;
    uint32_t ContextsGiven = 0;
    uint32_t LastContext = 0;

    bool Recording = false;
    std::vector<ServiceCall> Calls;

    Ledger Memory;
    std::vector<std::string> Violations;

    std::vector<FilterCall> FilterLog;
    std::vector<int> Quits;          // exit codes of the WM_QUITs RunMessages took
    bool ShiftDown = false;          // Shift pressed, as RunMessages saw its keys
    HWND FilteringWindow = nullptr;  // window of the message the filter has now
    bool ClassRegistered = false;

    Control* FindControl(uint32_t handle);
    Control* FindByFocus(uint32_t focus);
    Control* CurrentControl();
    // Appends a call to the recorder when it is on.
    void Note(int slot, std::initializer_list<uintptr_t> args, uintptr_t result,
              std::string_view text = {});
    // Checks the linkage argument of a service; a violation names the slot.
    void CheckLink(int slot, const void* link);
    // Hands a message of the running form to every instance's filter; true
    // when one claimed it.
    bool FilterAll(const MSG& message);
    // The running form's window that this window is or lies in, or null.
    bool InRunningForm(HWND window);
};

// The state of the current host (Host::Current()); null when there is none.
Host::Impl* CurrentState();

// Fills the table: the twenty services and a reporting stub in every other slot.
void FillServiceTable(ServiceTable& table);

// Host text as a window's text (WindowText, in sfxhost/host.h, reads it
// back); a window's rectangle in client coordinates of the form window.
void SetWindowText8(HWND window, const std::string& text);
Rect WindowBox(HWND window, HWND form);

}  // namespace sfxhost

#endif
