// host.cpp: the host object: loading and unloading a module file, forms and
// controls, instances, method calls and filter calls, and the observations
// the tests read back.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "host_internal.h"

#if !defined(_WIN32)
#include <dlfcn.h>

#include <set>

#include "coredll_auto.h"
#endif

namespace sfxhost {

const char* const EXPORT_LOAD = "OnExtensionLoad";
const char* const EXPORT_LINKAGE = "g_ExtLinkage";

namespace {

Host* g_host = nullptr;  // the one current host; services reach it through Current()
Host::Impl* g_state = nullptr;  // its state, for the services and the form's windows


// ---- The library file, per system ----------------------------------------

#if defined(_WIN32)

void* OpenLibrary(const std::string& path, std::string* error) {
    std::vector<WCHAR> wide = Utf8ToUtf16(path);
    wide.push_back(0);
    HMODULE module = LoadLibraryW(wide.data());
    if (!module) *error = "the system cannot load it (error " + std::to_string(GetLastError()) + ")";
    return (void*)module;
}

void* FindSymbol(void* library, const char* name) {
    return (void*)GetProcAddress((HMODULE)library, name);
}

void CloseLibrary(void* library) {
    FreeLibrary((HMODULE)library);
}

#else

// Device DLLs (PE images, "MZ") that the layer's LoadLibraryW mapped; every
// other library is a dlopen handle.
std::set<void*> g_images;

bool IsImage(void* library) {
    return g_images.count(library) != 0;
}

bool BeginsWithMz(const std::string& path) {
    char magic[2] = {};
    FILE* file = fopen(path.c_str(), "rb");
    size_t got = file ? fread(magic, 1, sizeof magic, file) : 0;
    if (file) fclose(file);
    return got == sizeof magic && magic[0] == 'M' && magic[1] == 'Z';
}

void* OpenLibrary(const std::string& path, std::string* error) {
    // A bare name would send dlopen searching the library path.
    std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    if (BeginsWithMz(where)) {
        std::vector<WCHAR> wide = Utf8ToUtf16(where);
        wide.push_back(0);
        HMODULE module = LoadLibraryW(wide.data());
        if (!module) {
            *error = "the system cannot load it (" + AutoLastLoadError() + "; error " +
                     std::to_string(GetLastError()) + ")";
            return nullptr;
        }
        g_images.insert(module);
        return module;
    }
    void* library = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        *error = std::string("the system cannot load it (") + (why ? why : "unknown reason") + ")";
    }
    return library;
}

void* FindSymbol(void* library, const char* name) {
    if (IsImage(library)) return (void*)GetProcAddress((HMODULE)library, name);
    return dlsym(library, name);
}

void CloseLibrary(void* library) {
    if (IsImage(library)) {
        g_images.erase(library);
        FreeLibrary((HMODULE)library);
        return;
    }
    dlclose(library);
}

#endif


// The services a device DLL's code may call: on the Linux targets each slot
// goes through the layer's thunk that realigns the stack for this process's
// code (the device keeps it 4-byte aligned). No service takes more than three
// words. False when the layer has no memory for them.
bool TableForImage(void* library, ServiceTable& table) {
#if defined(_WIN32)
    (void)library;
    (void)table;
#else
    if (!IsImage(library)) return true;
    for (ServiceSlot& slot : table.Slot) {
        void* callable = AutoImageCallable((void*)slot, 3);
        if (!callable) return false;
        slot = (ServiceSlot)callable;
    }
#endif
    return true;
}

}  // namespace


std::string Hex(uintptr_t value) {
    char text[32];
    snprintf(text, sizeof text, "0x%08llX", (unsigned long long)value);
    return text;
}


// ---- Arguments, calls ------------------------------------------------------

Arg Arg::Int(int32_t value) {
    Arg arg;
    arg.Number = value;
    return arg;
}


Arg Arg::Str(std::string text) {
    Arg arg;
    arg.IsString = true;
    arg.Text = std::move(text);
    return arg;
}


std::string Arg::Describe() const {
    return IsString ? "\"" + Text + "\"" : std::to_string(Number);
}


namespace {

std::string Signed(uintptr_t value) {
    return std::to_string((int32_t)(uint32_t)value);
}

}  // namespace


std::string ServiceCall::Brief() const {
    auto arg = [this](size_t i) { return i < Args.size() ? Args[i] : 0; };
    switch (Slot) {
    case SLOT_SET_ENTRY: return Name + " " + Signed(arg(1));
    case SLOT_GET_PROPERTY: return Name + " " + Text;
    case SLOT_SET_INSTANCE_DATA: return arg(1) ? Name : Name + " 0";
    case SLOT_CONTROL_FROM_NUMBER: return Name + " " + std::to_string(arg(0));
    case SLOT_CONTROL_KEY: return Name + " " + Hex(arg(0)) + " " + Signed(arg(1));
    case SLOT_GET_CONTROL_TEXT: return Name + " " + Hex(arg(0));
    case SLOT_RAISE_ERROR: return Name + " \"" + Text + "\" " + Signed(arg(1));
    case SLOT_SHOW_MESSAGE: return Name + " \"" + Text + "\"";
    case SLOT_AFTER_TEXT_CHANGE: return Name + " " + Hex(arg(1));
    case SLOT_HIT_TEST_CONTROL:
        return Name + " " + Hex(arg(0)) + " " + std::to_string(arg(1)) + " " +
               std::to_string(arg(2));
    case SLOT_SET_CONTROL_TEXT:
        return Name + " " + Hex(arg(0)) + " \"" + Text + "\" " + std::to_string(arg(2));
    case SLOT_MEM_ALLOC: return Name + " " + std::to_string(arg(0));
    case SLOT_RETURN_STRING: return Name + " \"" + Text + "\"";
    case SLOT_NEXT_STRING_ARG: return Name + " " + Signed(arg(0));
    case SLOT_RETURN_INT: return Name + " " + Signed(arg(0));
    default: break;
    }
    if (!IsProvidedSlot(Slot)) return "unused slot " + std::to_string(Slot);
    return Name;
}


std::string ServiceCall::Describe() const {
    std::string text = Name + "(";
    for (size_t i = 0; i < Args.size(); ++i) text += (i ? ", " : "") + Hex(Args[i]);
    text += ")";
    if (!Text.empty()) text += " \"" + Text + "\"";
    return text + " -> " + Hex(Result);
}


// ---- State helpers ---------------------------------------------------------

Control* Host::Impl::FindControl(uint32_t handle) {
    auto found = Controls.find(handle);
    return found == Controls.end() ? nullptr : &found->second;
}


Control* Host::Impl::FindByFocus(uint32_t focus) {
    if (focus == 0) return nullptr;
    for (auto& entry : Controls)
        if (entry.second.Focus == focus) return &entry.second;
    return nullptr;
}


Control* Host::Impl::CurrentControl() {
    return Current ? FindControl(Current) : nullptr;
}


void Host::Impl::Note(int slot, std::initializer_list<uintptr_t> args, uintptr_t result,
                      std::string_view text) {
    if (!Recording) return;
    ServiceCall call;
    call.Slot = slot;
    call.Name = SlotName(slot);
    call.Args.assign(args.begin(), args.end());
    call.Text = text;
    call.Result = result;
    Calls.push_back(call);
}


void Host::Impl::CheckLink(int slot, const void* link) {
    if (Linkage && link == Linkage) return;
    g_host->Violation(std::string(SlotName(slot)) + " given " + Hex((uintptr_t)link) +
                      " where the linkage record " + Hex((uintptr_t)Linkage) + " belongs");
}


// ---- The host object ---------------------------------------------------------

Host::Host() : impl_(new Impl) {
    if (g_host) {
        fprintf(stderr, "sfxhost: a second host was made while one is alive\n");
        fflush(stderr);
        abort();
    }
    g_host = this;
    g_state = impl_.get();
    FillServiceTable(impl_->Table);
}


Host::~Host() {
    // As a closing host does: forms close, instances go, then the module.
    for (auto& form : impl_->Forms)
        if (form.second.Window) CloseForm(form.first);
    if (impl_->Linkage) Unload();
    g_host = nullptr;
    g_state = nullptr;
}


Host* Host::Current() {
    return g_host;
}


Host::Impl* CurrentState() {
    return g_state;
}


bool Host::Open(const std::string& path) {
    Impl& h = *impl_;
    if (h.Library || h.Linkage) Close();
    h.LoadError.clear();
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        h.LoadError = "module file '" + path + "' not found";
        return false;
    }
    std::string why;
    void* library = OpenLibrary(path, &why);
    if (!library) {
        h.LoadError = "module file '" + path + "' is not a loadable module: " + why;
        return false;
    }
    void* on_load = FindSymbol(library, EXPORT_LOAD);
    void* linkage = FindSymbol(library, EXPORT_LINKAGE);
    if (!on_load || !linkage) {
        h.LoadError = "module file '" + path + "' is not an extension module: it does not export " +
                      (!on_load ? EXPORT_LOAD : EXPORT_LINKAGE);
        CloseLibrary(library);
        return false;
    }
    if (!TableForImage(library, h.Table)) {
        h.LoadError = "module file '" + path + "': no memory for the services of a device DLL";
        FillServiceTable(h.Table);
        CloseLibrary(library);
        return false;
    }
    h.Library = library;
    h.OnLoad = (LoadHandler)on_load;
    h.Linkage = (LinkageView*)linkage;
    h.Started = false;
    for (uintptr_t& handler : h.Handlers) handler = 0;
    return true;
}


void Host::Attach(LinkageView* record, LoadHandler on_load) {
    Impl& h = *impl_;
    if (h.Library || h.Linkage) Close();
    h.LoadError.clear();
    h.Linkage = record;
    h.OnLoad = on_load;
    h.Started = false;
    for (uintptr_t& handler : h.Handlers) handler = 0;
}


const std::string& Host::LoadError() const {
    return impl_->LoadError;
}


int32_t Host::Start() {
    Impl& h = *impl_;
    if (!h.Linkage || !h.OnLoad) {
        Violation("Start with no module open");
        return 0;
    }
    h.Linkage->Entry[ENTRY_SERVICES] = (uintptr_t)&h.Table;
    int32_t result = h.OnLoad();
    h.Started = true;
    for (int entry : {ENTRY_UNLOAD, ENTRY_CREATE, ENTRY_DESTROY, ENTRY_FILTER, ENTRY_METHOD})
        h.Handlers[entry] = h.Linkage->Entry[entry];
    return result;
}


bool Host::Load(const std::string& path) {
    if (!Open(path)) return false;
    int32_t result = Start();
    if (result != 1) {
        impl_->LoadError = "module file '" + path + "': OnExtensionLoad returned " +
                           std::to_string(result);
        return false;
    }
    return true;
}


void Host::CallUnload() {
    Impl& h = *impl_;
    if (!h.Linkage || !h.Handlers[ENTRY_UNLOAD]) return;
    uint32_t saved = h.Current;
    h.Current = 0;
    ((PlainHandler)h.Handlers[ENTRY_UNLOAD])();
    h.Current = saved;
}


void Host::Close() {
    Impl& h = *impl_;
    if (h.Library) {
        CloseLibrary(h.Library);
        FillServiceTable(h.Table);  // the host's own functions again, if a DLL had thunks
    }
    h.Library = nullptr;
    h.Linkage = nullptr;
    h.OnLoad = nullptr;
    h.Started = false;
    for (uintptr_t& handler : h.Handlers) handler = 0;
}


void Host::Unload() {
    CallUnload();
    Close();
}


bool Host::IsOpen() const {
    return impl_->Linkage != nullptr;
}


LinkageView* Host::Linkage() const {
    return impl_->Linkage;
}


std::vector<uint8_t> Host::LinkageBytes() const {
    std::vector<uint8_t> bytes;
    if (!impl_->Linkage) return bytes;
    const uint8_t* p = (const uint8_t*)impl_->Linkage;
    bytes.assign(p, p + sizeof(LinkageView));
    return bytes;
}


uintptr_t Host::Entry(int index) const {
    if (!impl_->Linkage || index < 0 || index >= LINKAGE_ENTRIES) return 0;
    return impl_->Linkage->Entry[index];
}


uintptr_t Host::Handler(int entry) const {
    if (entry < 0 || entry >= LINKAGE_ENTRIES) return 0;
    return impl_->Handlers[entry];
}


const ServiceTable* Host::Services() const {
    return &impl_->Table;
}


// ---- Forms and controls --------------------------------------------------------

int Host::AddForm(const std::string& title) {
    Impl& h = *impl_;
    Form form;
    form.Id = h.NextForm++;
    form.Title = title;
    h.Forms[form.Id] = form;
    if (!h.Running) h.Running = form.Id;
    return form.Id;
}


namespace {

// Handles, focus values and context values come from unrelated ranges, so
// that one passed where another belongs is noticed.
Control MakeControl(Host::Impl& h, int form, uint16_t number) {
    Control control;
    ++h.ControlsMade;
    control.Handle = 0x4A000000u + h.ControlsMade * 0x1357u;
    control.Focus = 0x00F0C000u + h.ControlsMade * 0x02B1u;
    control.Form = form;
    control.Number = number;
    return control;
}


// An edit field or a button with its text (a button's caption) and box, put
// on form; its handle, or 0 with a violation naming call when there is no
// such form.
uint32_t AddBoxedControl(Host& host, Host::Impl& h, const char* call, int form, uint16_t number,
                         Control::Kind type, const std::string& text, Rect rect) {
    if (!h.Forms.count(form)) {
        host.Violation(std::string(call) + " on form " + std::to_string(form) + ", which does not exist");
        return 0;
    }
    Control control = MakeControl(h, form, number);
    control.Type = type;
    control.Text = text;
    control.Box = rect;
    h.Controls[control.Handle] = control;
    h.Forms[form].Controls.push_back(control.Handle);
    return control.Handle;
}

}  // namespace


uint32_t Host::AddEdit(int form, uint16_t number, const std::string& text, Rect rect) {
    return AddBoxedControl(*this, *impl_, "AddEdit", form, number, Control::EDIT, text, rect);
}


uint32_t Host::AddButton(int form, uint16_t number, const std::string& caption, Rect rect) {
    return AddBoxedControl(*this, *impl_, "AddButton", form, number, Control::BUTTON, caption, rect);
}


void Host::AddLabel(int form, const std::string& text, Rect rect) {
    auto found = impl_->Forms.find(form);
    if (found == impl_->Forms.end()) {
        Violation("AddLabel on form " + std::to_string(form) + ", which does not exist");
        return;
    }
    found->second.Labels.push_back(Label{text, rect});
}


int Host::Clicks(uint32_t handle) const {
    Control* control = impl_->FindControl(handle);
    return control ? control->Clicks : 0;
}


uint32_t Host::AddExtension(int form, uint16_t number,
                            const std::map<std::string, std::string>& properties) {
    Impl& h = *impl_;
    if (!h.Forms.count(form)) {
        Violation("AddExtension on form " + std::to_string(form) + ", which does not exist");
        return 0;
    }
    Control control = MakeControl(h, form, number);
    control.Type = Control::EXTENSION;
    control.Properties = properties;
    h.Controls[control.Handle] = control;
    h.Forms[form].Controls.push_back(control.Handle);
    return control.Handle;
}


void Host::SetProperties(uint32_t handle, const std::map<std::string, std::string>& properties) {
    Control* control = impl_->FindControl(handle);
    if (!control || control->Type != Control::EXTENSION) {
        Violation("SetProperties of " + Hex(handle) + ", which is no extension control");
        return;
    }
    control->Properties = properties;
}


uint32_t Host::FocusValue(uint32_t handle) const {
    Control* control = impl_->FindControl(handle);
    return control ? control->Focus : 0;
}


void Host::SetFocusControl(uint32_t handle) {
    Impl& h = *impl_;
    Control* control = h.FindControl(handle);
    if (handle && !control) {
        Violation("SetFocusControl of " + Hex(handle) + ", which is no control handle");
        return;
    }
    h.FocusControl = handle;
    // On a running form the focus is the system's, and moving it sends the
    // controls' notifications.
    HWND form = h.Forms.count(h.Running) ? h.Forms[h.Running].Window : nullptr;
    if (form) SetFocus(control ? control->Window : nullptr);
}


uint32_t Host::FocusControl() const {
    Impl& h = *impl_;
    HWND form = h.Forms.count(h.Running) ? h.Forms[h.Running].Window : nullptr;
    if (!form) return h.FocusControl;
    HWND focus = GetFocus();
    if (!focus) return 0;
    for (uint32_t handle : h.Forms[h.Running].Controls)
        if (h.Controls[handle].Window == focus) return handle;
    return 0;
}


std::string Host::ControlText(uint32_t handle) const {
    Control* control = impl_->FindControl(handle);
    if (!control) return std::string();
    return control->Window ? WindowText(control->Window) : control->Text;
}


Rect Host::ControlRect(uint32_t handle) const {
    Control* control = impl_->FindControl(handle);
    if (!control) return Rect();
    if (!control->Window) return control->Box;
    auto form = impl_->Forms.find(control->Form);
    return WindowBox(control->Window, form == impl_->Forms.end() ? nullptr : form->second.Window);
}


void Host::SetText(uint32_t handle, const std::string& text) {
    Control* control = impl_->FindControl(handle);
    if (!control) {
        Violation("SetText of " + Hex(handle) + ", which is no control handle");
        return;
    }
    control->Text = text;
    if (control->Window) SetWindowText8(control->Window, text);
}


// ---- Instances and calls ---------------------------------------------------------

namespace {

// Makes a control current for the length of one handler call.
struct CurrentScope {
    Host::Impl& H;
    uint32_t Saved;
    CurrentScope(Host::Impl& h, uint32_t control) : H(h), Saved(h.Current) { h.Current = control; }
    ~CurrentScope() { H.Current = Saved; }
};

}  // namespace


bool Host::CreateInstance(uint32_t handle) {
    Impl& h = *impl_;
    Control* control = h.FindControl(handle);
    if (!control || control->Type != Control::EXTENSION) {
        Violation("CreateInstance of " + Hex(handle) + ", which is no extension control");
        return false;
    }
    if (!h.Started || !h.Handlers[ENTRY_CREATE]) {
        Violation("CreateInstance with no create handler registered");
        return false;
    }
    CurrentScope scope(h, handle);
    control->Created = true;
    ((PlainHandler)h.Handlers[ENTRY_CREATE])();
    return true;
}


bool Host::DestroyInstance(uint32_t handle) {
    Impl& h = *impl_;
    Control* control = h.FindControl(handle);
    if (!control || control->Type != Control::EXTENSION) {
        Violation("DestroyInstance of " + Hex(handle) + ", which is no extension control");
        return false;
    }
    if (!h.Started || !h.Handlers[ENTRY_DESTROY]) {
        Violation("DestroyInstance with no destroy handler registered");
        return false;
    }
    CurrentScope scope(h, handle);
    ((PlainHandler)h.Handlers[ENTRY_DESTROY])();
    return true;
}


void* Host::InstanceData(uint32_t handle) const {
    Control* control = impl_->FindControl(handle);
    return control ? control->InstanceData : nullptr;
}


MethodResult Host::CallMethod(uint32_t handle, int32_t number, const std::vector<Arg>& args) {
    Impl& h = *impl_;
    MethodResult result;
    Control* control = h.FindControl(handle);
    if (!control || control->Type != Control::EXTENSION) {
        Violation("CallMethod on " + Hex(handle) + ", which is no extension control");
        return result;
    }
    if (!h.Started || !h.Handlers[ENTRY_METHOD]) {
        Violation("CallMethod with no method handler registered");
        return result;
    }
    MethodCall call;
    call.Number = number;
    call.Args = &args;
    call.Result = &result;
    MethodCall* saved = h.Method;
    h.Method = &call;
    {
        CurrentScope scope(h, handle);
        ((MethodHandler)h.Handlers[ENTRY_METHOD])(number);
    }
    h.Method = saved;
    result.Called = true;
    return result;
}


uint8_t Host::Filter(uint32_t handle, const MSG& message) {
    Impl& h = *impl_;
    uint8_t handled = HANDLED_INITIAL;
    if (handle) {
        Control* control = h.FindControl(handle);
        if (!control || control->Type != Control::EXTENSION) {
            Violation("Filter for " + Hex(handle) + ", which is no extension control");
            return handled;
        }
    }
    if (!h.Started || !h.Handlers[ENTRY_FILTER]) {
        Violation("Filter with no message filter registered");
        return handled;
    }
    CurrentScope scope(h, handle);
    HWND saved = h.FilteringWindow;
    h.FilteringWindow = message.hwnd;
    ((FilterHandler)h.Handlers[ENTRY_FILTER])(&message, &handled);
    h.FilteringWindow = saved;
    return handled;
}


void Host::FilterWithoutFlag(uint32_t handle, const MSG& message) {
    Impl& h = *impl_;
    if (!h.Started || !h.Handlers[ENTRY_FILTER]) {
        Violation("Filter with no message filter registered");
        return;
    }
    CurrentScope scope(h, handle);
    HWND saved = h.FilteringWindow;
    h.FilteringWindow = message.hwnd;
    ((FilterHandler)h.Handlers[ENTRY_FILTER])(&message, nullptr);
    h.FilteringWindow = saved;
}


uint32_t Host::CurrentControl() const {
    return impl_->Current;
}


// ---- Observations ---------------------------------------------------------------

const std::vector<std::string>& Host::Messages() const {
    return impl_->Messages;
}


const std::vector<RaisedError>& Host::Errors() const {
    return impl_->Errors;
}


const std::vector<TextChange>& Host::TextChanges() const {
    return impl_->TextChanges;
}


uint32_t Host::LastContext() const {
    return impl_->LastContext;
}


void Host::Record(bool on) {
    impl_->Recording = on;
}


const std::vector<ServiceCall>& Host::Calls() const {
    return impl_->Calls;
}


std::vector<std::string> Host::Briefs() const {
    std::vector<std::string> briefs;
    for (const ServiceCall& call : impl_->Calls) briefs.push_back(call.Brief());
    return briefs;
}


void Host::ClearCalls() {
    impl_->Calls.clear();
}


Ledger& Host::Memory() {
    return impl_->Memory;
}


const Ledger& Host::Memory() const {
    return impl_->Memory;
}


const std::vector<std::string>& Host::Violations() const {
    return impl_->Violations;
}


void Host::ClearViolations() {
    impl_->Violations.clear();
}


void Host::Violation(const std::string& what) {
    impl_->Violations.push_back(what);
    fprintf(stderr, "sfxhost: violation: %s\n", what.c_str());
    fflush(stderr);
}


std::vector<std::string> Host::Problems() const {
    std::vector<std::string> problems = impl_->Violations;
    for (const Block& block : impl_->Memory.Overrun())
        problems.push_back("written past the end of " + block.Origin + " #" +
                           std::to_string(block.Serial));
    for (const std::string& leak : impl_->Memory.Leaks()) problems.push_back(leak);
    return problems;
}


std::string Host::Verdict() const {
    std::vector<std::string> problems = Problems();
    if (problems.empty()) return "clean";
    std::string text;
    for (const std::string& problem : problems) text += problem + "\n";
    return text;
}


void Host::Reset() {
    Impl& h = *impl_;
    for (auto& entry : h.Forms) {
        Form& form = entry.second;
        if (form.Window) DestroyWindow(form.Window);
        form.Window = nullptr;
        form.FocusWindow = nullptr;
    }
    for (auto& entry : h.Controls) {
        Control& control = entry.second;
        control.InstanceData = nullptr;
        control.Created = false;
        control.Window = nullptr;
        control.Clicks = 0;
    }
    h.Running = h.Forms.empty() ? 0 : h.Forms.begin()->first;
    h.FocusControl = 0;
    h.Current = 0;
    h.Method = nullptr;
    h.Messages.clear();
    h.Errors.clear();
    h.TextChanges.clear();
    h.ContextsGiven = 0;
    h.LastContext = 0;
    h.Recording = false;
    h.Calls.clear();
    h.Memory.Reset();
    h.Violations.clear();
    h.FilterLog.clear();
    h.Quits.clear();
    h.FilteringWindow = nullptr;
    h.ClassRegistered = false;
}

}  // namespace sfxhost
