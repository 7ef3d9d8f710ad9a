// services.cpp: the host services the module calls through the table in
// linkage entry 1. They take no context argument, so each reaches the one
// current host through Host::Current(). One table below names every service
// the host provides with its slot; every other slot holds a stub that reports
// the call as a violation naming its slot.
#include <stdio.h>
#include <string.h>

#include <utility>

#include "host_internal.h"

namespace sfxhost {

namespace {

// The current host's state; services called with no host alive abort, since
// there is nothing they could answer.
Host::Impl& H() {
    Host::Impl* state = CurrentState();
    if (!state) {
        fprintf(stderr, "sfxhost: a host service was called with no host alive\n");
        fflush(stderr);
        abort();
    }
    return *state;
}


void Violate(const std::string& what) {
    Host::Current()->Violation(what);
}


// ---- Linkage -----------------------------------------------------------

int32_t SetEntry(LinkageView* link, int32_t index, uintptr_t value) {
    Host::Impl& h = H();
    h.CheckLink(SLOT_SET_ENTRY, link);
    int32_t done = 0;
    if (index < 0 || index >= LINKAGE_ENTRIES) {
        Violate("SetEntry with index " + std::to_string(index) + ", outside 0 to 16");
    } else if (link && link == h.Linkage) {
        link->Entry[index] = value;
        done = 1;
    }
    h.Note(SLOT_SET_ENTRY, {(uintptr_t)link, (uintptr_t)(intptr_t)index, value}, (uintptr_t)done);
    return done;
}


uint32_t QueryContext(LinkageView* link) {
    Host::Impl& h = H();
    h.CheckLink(SLOT_QUERY_CONTEXT, link);
    ++h.ContextsGiven;
    h.LastContext = 0x7C000000u + h.ContextsGiven * 0x0101u;
    h.Note(SLOT_QUERY_CONTEXT, {(uintptr_t)link}, h.LastContext);
    return h.LastContext;
}


// ---- Instances ---------------------------------------------------------

const char* GetProperty(LinkageView* link, const char* name) {
    Host::Impl& h = H();
    h.CheckLink(SLOT_GET_PROPERTY, link);
    const char* text = nullptr;
    Control* control = h.CurrentControl();
    if (!name) {
        Violate("GetProperty with a null name");
    } else if (!control) {
        Violate(std::string("GetProperty(\"") + name + "\") with no instance current");
    } else {
        auto found = control->Properties.find(name);
        if (found != control->Properties.end()) text = found->second.c_str();
    }
    h.Note(SLOT_GET_PROPERTY, {(uintptr_t)link, (uintptr_t)name}, (uintptr_t)text,
           name ? name : "");
    return text;
}


void* GetInstanceData(LinkageView* link) {
    Host::Impl& h = H();
    h.CheckLink(SLOT_GET_INSTANCE_DATA, link);
    Control* control = h.CurrentControl();
    void* record = control ? control->InstanceData : nullptr;
    h.Note(SLOT_GET_INSTANCE_DATA, {(uintptr_t)link}, (uintptr_t)record);
    return record;
}


void SetInstanceData(LinkageView* link, void* record) {
    Host::Impl& h = H();
    h.CheckLink(SLOT_SET_INSTANCE_DATA, link);
    Control* control = h.CurrentControl();
    if (!control)
        Violate("SetInstanceData(" + Hex((uintptr_t)record) + ") with no instance current");
    else
        control->InstanceData = record;
    h.Note(SLOT_SET_INSTANCE_DATA, {(uintptr_t)link, (uintptr_t)record}, 0);
}


// ---- Controls ----------------------------------------------------------

uint32_t ControlFromNumber(uint16_t number) {
    Host::Impl& h = H();
    uint32_t handle = 0;
    Control* current = h.CurrentControl();
    int form = current ? current->Form : h.Running;
    auto found = h.Forms.find(form);
    if (found != h.Forms.end()) {
        for (uint32_t candidate : found->second.Controls)
            if (h.Controls[candidate].Number == number) handle = candidate;
    }
    h.Note(SLOT_CONTROL_FROM_NUMBER, {number}, handle);
    return handle;
}


uint32_t ControlKey(uint32_t handle, int32_t which) {
    Host::Impl& h = H();
    uint32_t key = 0;
    Control* control = h.FindControl(handle);
    if (which != -1)
        Violate("ControlKey(" + Hex(handle) + ", " + std::to_string(which) +
                "): only -1 (the focus value) is provided");
    else if (!control)
        Violate("ControlKey of " + Hex(handle) + ", which is no control handle");
    else
        key = control->Focus;
    h.Note(SLOT_CONTROL_KEY, {handle, (uintptr_t)(intptr_t)which}, key);
    return key;
}


char* GetControlText(uint32_t handle) {
    Host::Impl& h = H();
    Control* control = h.FindControl(handle);
    std::string text;
    if (!control)
        Violate("GetControlText of " + Hex(handle) + ", which is no control handle");
    else
        text = Host::Current()->ControlText(handle);
    // Never null: an unknown control gives an empty text, still the module's to free.
    char* block = h.Memory.HandOver(text, "GetControlText(" + Hex(handle) + ")");
    h.Note(SLOT_GET_CONTROL_TEXT, {handle}, (uintptr_t)block, text);
    return block;
}


uint32_t GetFocusControl(void) {
    Host::Impl& h = H();
    uint32_t handle = Host::Current()->FocusControl();
    Control* control = h.FindControl(handle);
    uint32_t focus = control ? control->Focus : 0;
    h.Note(SLOT_GET_FOCUS_CONTROL, {}, focus);
    return focus;
}


void AfterTextChange(LinkageView* link, uint32_t context) {
    Host::Impl& h = H();
    h.CheckLink(SLOT_AFTER_TEXT_CHANGE, link);
    if (h.LastContext == 0 || context != h.LastContext)
        Violate("AfterTextChange with context " + Hex(context) +
                ", not the value QueryContext gave last (" + Hex(h.LastContext) + ")");
    TextChange change;
    change.Context = context;
    h.TextChanges.push_back(change);
    h.Note(SLOT_AFTER_TEXT_CHANGE, {(uintptr_t)link, context}, 0);
}


// The flag in the low 8 bits, over bits that a real host may leave set in
// the rest of the register: a reader that does not mask the byte sees
// every point inside.
uintptr_t HitTestControl(uint32_t handle, uint16_t x, uint16_t y) {
    Host::Impl& h = H();
    uintptr_t inside = 0;
    Control* control = h.FindControl(handle);
    if (!control) {
        Violate("HitTestControl of " + Hex(handle) + ", which is no control handle");
    } else {
        Rect box = Host::Current()->ControlRect(handle);
        // A pointer position comes in client coordinates of the window its
        // message went to: while the filter has a message of another of the
        // form's windows, the point is moved from that window's client area
        // into the form's before the test.
        POINT point = {x, y};
        auto form = h.Forms.find(control->Form);
        HWND form_window = form == h.Forms.end() ? nullptr : form->second.Window;
        HWND from = h.FilteringWindow;
        if (control->Window && form_window && from && from != form_window && h.InRunningForm(from)) {
            ClientToScreen(from, &point);
            ScreenToClient(form_window, &point);
        }
        inside = (point.x >= box.Left && point.x < box.Right && point.y >= box.Top &&
                  point.y < box.Bottom) ? 1 : 0;
    }
    uintptr_t answer = HIT_TEST_HIGH_BITS | inside;
    h.Note(SLOT_HIT_TEST_CONTROL, {handle, x, y}, answer);
    return answer;
}


void SetControlText(uint32_t focus, const char* text, uint16_t length) {
    Host::Impl& h = H();
    Control* control = h.FindByFocus(focus);
    std::string given = text ? std::string(text) : std::string();
    if (!text) {
        Violate("SetControlText with a null text");
    } else if (!control) {
        Violate("SetControlText of " + Hex(focus) + ", which is no focus value");
    } else {
        if (length != given.size())
            Violate("SetControlText(\"" + given + "\") with length " + std::to_string(length) +
                    ", not the text's " + std::to_string(given.size()));
        Host::Current()->SetText(control->Handle, given.substr(0, length));
    }
    h.Note(SLOT_SET_CONTROL_TEXT, {focus, (uintptr_t)text, length}, 0, given);
}


// ---- Messages to the user ----------------------------------------------

void ShowMessage(const char* text) {
    Host::Impl& h = H();
    if (!text) Violate("ShowMessage with a null text");
    h.Messages.push_back(text ? text : "");
    h.Note(SLOT_SHOW_MESSAGE, {(uintptr_t)text}, 0, text ? text : "");
}


void RaiseError(const char* text, int32_t number) {
    Host::Impl& h = H();
    if (!text) Violate("RaiseError with a null text");
    RaisedError error;
    error.Text = text ? text : "";
    error.Number = number;
    h.Errors.push_back(error);
    h.Note(SLOT_RAISE_ERROR, {(uintptr_t)text, (uintptr_t)(intptr_t)number}, 0, error.Text);
}


// ---- Memory ------------------------------------------------------------

void MemFree(void* block) {
    Host::Impl& h = H();
    std::string problem;
    if (!block)
        Violate("MemFree of a null block");
    else if (!h.Memory.Free(block, &problem))
        Violate(problem);
    h.Note(SLOT_MEM_FREE, {(uintptr_t)block}, 0);
}


void* MemAlloc(uint32_t size) {
    Host::Impl& h = H();
    void* block = h.Memory.Allocate(size, "MemAlloc(" + std::to_string(size) + ")");
    h.Note(SLOT_MEM_ALLOC, {size}, (uintptr_t)block);
    return block;
}


// ---- Method calls ------------------------------------------------------

// The next argument of the method call in progress, checked for its type.
// Null (with a violation) when there is none or it is of the other type.
const Arg* NextArg(bool want_string, const char* service) {
    Host::Impl& h = H();
    MethodCall* call = h.Method;
    if (!call) {
        Violate(std::string(service) + " outside a method call");
        return nullptr;
    }
    size_t index = call->Next++;
    call->Result->Fetched = (int)call->Next;
    if (index >= call->Args->size()) {
        Violate(std::string(service) + ": method " + std::to_string(call->Number) +
                " fetched argument " + std::to_string(index + 1) + " but the script passed " +
                std::to_string(call->Args->size()));
        return nullptr;
    }
    const Arg& arg = (*call->Args)[index];
    if (arg.IsString != want_string) {
        Violate(std::string(service) + ": method " + std::to_string(call->Number) +
                " fetched argument " + std::to_string(index + 1) + " as " +
                (want_string ? "a string" : "an integer") + " but the script passed " +
                arg.Describe());
        return nullptr;
    }
    return &arg;
}


int32_t NextIntArg(void) {
    Host::Impl& h = H();
    const Arg* arg = NextArg(false, "NextIntArg");
    int32_t value = arg ? arg->Number : 0;
    h.Note(SLOT_NEXT_INT_ARG, {}, (uintptr_t)(intptr_t)value);
    return value;
}


char* NextStringArg(int32_t max_length) {
    Host::Impl& h = H();
    const Arg* arg = NextArg(true, "NextStringArg");
    std::string text = arg ? arg->Text : std::string();
    if (max_length > 0 && text.size() > (size_t)max_length) text.resize((size_t)max_length);
    if (max_length < 0)
        Violate("NextStringArg with a negative maximum " + std::to_string(max_length));
    // Never null: a missing argument gives an empty text, still the module's to free.
    char* block = h.Memory.HandOver(text, "NextStringArg(" + std::to_string(max_length) + ")");
    h.Note(SLOT_NEXT_STRING_ARG, {(uintptr_t)(intptr_t)max_length}, (uintptr_t)block, text);
    return block;
}


// Checks that a result may be handed back now; false outside a method call.
bool TakeResult(const char* service) {
    Host::Impl& h = H();
    if (!h.Method) {
        Violate(std::string(service) + " outside a method call");
        return false;
    }
    MethodResult* result = h.Method->Result;
    if (++result->Results > 1)
        Violate(std::string(service) + ": method " + std::to_string(h.Method->Number) +
                " handed back more than one result");
    return true;
}


void ReturnInt(int32_t value) {
    Host::Impl& h = H();
    if (TakeResult("ReturnInt")) {
        h.Method->Result->Result = MethodResult::INT;
        h.Method->Result->Number = value;
    }
    h.Note(SLOT_RETURN_INT, {(uintptr_t)(intptr_t)value}, 0);
}


void ReturnString(char* text) {
    Host::Impl& h = H();
    std::string copy;
    if (!text) {
        Violate("ReturnString with a null text");
    } else if (!h.Memory.IsLive(text)) {
        Violate("ReturnString of " + Hex((uintptr_t)text) +
                ", which is no block from MemAlloc the module still holds");
    } else {
        copy = text;
        // The host takes the text over and gives it back at once.
        std::string problem;
        if (!h.Memory.Free(text, &problem)) Violate("ReturnString: " + problem);
    }
    if (TakeResult("ReturnString")) {
        h.Method->Result->Result = MethodResult::STRING;
        h.Method->Result->Text = copy;
    }
    h.Note(SLOT_RETURN_STRING, {(uintptr_t)text}, 0, copy);
}


// ---- Slots the host does not provide -----------------------------------

template <int SLOT>
void UnusedSlot(void) {
    Host::Impl& h = H();
    Violate("the module called service slot " + std::to_string(SLOT) +
            ", which the host does not provide");
    h.Note(SLOT, {}, 0);
}


template <int... SLOTS>
void FillUnused(ServiceTable& table, std::integer_sequence<int, SLOTS...>) {
    ServiceSlot stubs[] = {&UnusedSlot<SLOTS>...};
    for (int slot = 0; slot < SERVICE_SLOTS; ++slot) table.Slot[slot] = stubs[slot];
}

// ---- The table ---------------------------------------------------------

// One provided service: its slot, its name as calls and violations show it,
// and its function, cast through the slot's signature type (NameFn), so
// that a function whose signature differs from its type does not compile.
struct Service {
    int Slot;
    const char* Name;
    ServiceSlot Function;
};

#define SERVICE(slot, name) {slot, #name, (ServiceSlot)(name##Fn)&name}
const Service SERVICES[] = {
    SERVICE(SLOT_SET_ENTRY, SetEntry),
    SERVICE(SLOT_QUERY_CONTEXT, QueryContext),
    SERVICE(SLOT_GET_PROPERTY, GetProperty),
    SERVICE(SLOT_GET_INSTANCE_DATA, GetInstanceData),
    SERVICE(SLOT_SET_INSTANCE_DATA, SetInstanceData),
    SERVICE(SLOT_CONTROL_FROM_NUMBER, ControlFromNumber),
    SERVICE(SLOT_CONTROL_KEY, ControlKey),
    SERVICE(SLOT_GET_CONTROL_TEXT, GetControlText),
    SERVICE(SLOT_GET_FOCUS_CONTROL, GetFocusControl),
    SERVICE(SLOT_SHOW_MESSAGE, ShowMessage),
    SERVICE(SLOT_RAISE_ERROR, RaiseError),
    SERVICE(SLOT_AFTER_TEXT_CHANGE, AfterTextChange),
    SERVICE(SLOT_HIT_TEST_CONTROL, HitTestControl),
    SERVICE(SLOT_SET_CONTROL_TEXT, SetControlText),
    SERVICE(SLOT_MEM_FREE, MemFree),
    SERVICE(SLOT_MEM_ALLOC, MemAlloc),
    SERVICE(SLOT_RETURN_STRING, ReturnString),
    SERVICE(SLOT_NEXT_INT_ARG, NextIntArg),
    SERVICE(SLOT_NEXT_STRING_ARG, NextStringArg),
    SERVICE(SLOT_RETURN_INT, ReturnInt),
};
#undef SERVICE


// The provided service at a slot, or null.
const Service* FindService(int slot) {
    for (const Service& service : SERVICES)
        if (service.Slot == slot) return &service;
    return nullptr;
}

}  // namespace


const char* SlotName(int slot) {
    const Service* service = FindService(slot);
    return service ? service->Name : "unused";
}


bool IsProvidedSlot(int slot) {
    return FindService(slot) != nullptr;
}


void FillServiceTable(ServiceTable& table) {
    FillUnused(table, std::make_integer_sequence<int, SERVICE_SLOTS>());
    for (const Service& service : SERVICES) table.Slot[service.Slot] = service.Function;
}

}  // namespace sfxhost
