// Tests of the host stand-in itself: its services, ledger, method calls and
// recorder, driven by a small module of the test's own (a record and handlers
// attached in place of a module file), so that every fault the host must catch
// can be committed on purpose.
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sfxhost/host.h"

#if !defined(_WIN32)
#include "coredll_auto.h"
#endif

using namespace sfxhost;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// ---- The test's own module -------------------------------------------------

LinkageView g_record;
std::function<void()> g_onCreate, g_onDestroy, g_onUnload;
std::function<void(int32_t)> g_onMethod;
std::function<void(const MSG*, uint8_t*)> g_onFilter;

const ServiceTable* Table() {
    return (const ServiceTable*)g_record.Entry[ENTRY_SERVICES];
}

template <class F>
F Service(int slot) {
    return (F)Table()->Slot[slot];
}

void Create() { if (g_onCreate) g_onCreate(); }
void Destroy() { if (g_onDestroy) g_onDestroy(); }
void Unload() { if (g_onUnload) g_onUnload(); }
void Method(int32_t number) { if (g_onMethod) g_onMethod(number); }
void Filter(const MSG* message, uint8_t* handled) { if (g_onFilter) g_onFilter(message, handled); }

int32_t Load() {
    SetEntryFn set = Service<SetEntryFn>(SLOT_SET_ENTRY);
    set(&g_record, ENTRY_METHOD, (uintptr_t)&Method);
    set(&g_record, ENTRY_UNLOAD, (uintptr_t)&Unload);
    set(&g_record, ENTRY_CREATE, (uintptr_t)&Create);
    set(&g_record, ENTRY_DESTROY, (uintptr_t)&Destroy);
    set(&g_record, ENTRY_FILTER, (uintptr_t)&Filter);
    return 1;
}


class HostServices : public ::testing::Test {
protected:
    void SetUp() override {
        memset(&g_record, 0, sizeof g_record);
        g_record.Tag = LINKAGE_TAG;
        g_onCreate = g_onDestroy = g_onUnload = nullptr;
        g_onMethod = nullptr;
        g_onFilter = nullptr;
        host.Attach(&g_record, &Load);
        ASSERT_EQ(host.Start(), 1);
        form = host.AddForm("Form");
        edit = host.AddEdit(form, 12, "9:05 PM", Rect{10, 20, 110, 40});
        other = host.AddEdit(form, 13, "", Rect{10, 50, 110, 70});
        picker = host.AddExtension(form, 3, {{"EDITCTRL", "%F001.C012"}, {"EMPTY", ""}});
    }

    // The violations so far, then forgotten, so that TearDown sees only new ones.
    std::vector<std::string> TakeViolations() {
        std::vector<std::string> v = host.Violations();
        host.ClearViolations();
        return v;
    }

    void TearDown() override {
        EXPECT_EQ(host.Verdict(), "clean");
    }

    Host host;
    int form = 0;
    uint32_t edit = 0, other = 0, picker = 0;
};


// ---- The table --------------------------------------------------------------

TEST_F(HostServices, EntryOneHoldsATableOf106FilledSlots) {
    ASSERT_EQ((const void*)Table(), (const void*)host.Services());
    int provided = 0;
    for (int slot = 0; slot < SERVICE_SLOTS; ++slot) {
        EXPECT_NE(Table()->Slot[slot], nullptr) << "slot " << slot;
        if (IsProvidedSlot(slot)) ++provided;
    }
    EXPECT_EQ(provided, 20);
    EXPECT_STREQ(SlotName(91), "MemAlloc");
    EXPECT_STREQ(SlotName(99), "NextStringArg");
    EXPECT_STREQ(SlotName(98), "unused");
}


// The twenty provided slots with the names calls and violations show; each
// slot holds a function of its own, so that a service entered at another
// service's slot leaves two slots with one function.
TEST_F(HostServices, EachProvidedSlotHasItsNameAndAFunctionOfItsOwn) {
    const struct {
        int slot;
        const char* name;
    } provided[] = {
        {1, "SetEntry"},         {2, "QueryContext"},       {6, "GetProperty"},
        {7, "GetInstanceData"},  {8, "SetInstanceData"},    {11, "ControlFromNumber"},
        {19, "ControlKey"},      {44, "GetControlText"},    {46, "GetFocusControl"},
        {58, "ShowMessage"},     {59, "RaiseError"},        {70, "AfterTextChange"},
        {73, "HitTestControl"},  {84, "SetControlText"},    {90, "MemFree"},
        {91, "MemAlloc"},        {96, "ReturnString"},      {97, "NextIntArg"},
        {99, "NextStringArg"},   {105, "ReturnInt"},
    };
    for (const auto& p : provided) {
        EXPECT_TRUE(IsProvidedSlot(p.slot)) << "slot " << p.slot;
        EXPECT_STREQ(SlotName(p.slot), p.name) << "slot " << p.slot;
        for (int other = 0; other < SERVICE_SLOTS; ++other) {
            if (other == p.slot) continue;
            EXPECT_NE(Table()->Slot[other], Table()->Slot[p.slot]) << p.name << " also at slot " << other;
        }
    }
}


TEST_F(HostServices, EveryUnprovidedSlotReportsItsNumber) {
    for (int slot = 0; slot < SERVICE_SLOTS; ++slot) {
        if (IsProvidedSlot(slot)) continue;
        Table()->Slot[slot]();
        std::vector<std::string> v = TakeViolations();
        ASSERT_EQ(v.size(), 1u) << "slot " << slot;
        EXPECT_THAT(v[0], HasSubstr("service slot " + std::to_string(slot) + ","));
    }
}


TEST_F(HostServices, SetEntryStoresAndChecksItsArguments) {
    SetEntryFn set = Service<SetEntryFn>(SLOT_SET_ENTRY);
    EXPECT_EQ(set(&g_record, 2, 0x1234), 1);
    EXPECT_EQ(g_record.Entry[2], 0x1234u);
    EXPECT_TRUE(TakeViolations().empty());

    LinkageView stranger = {};
    set(&stranger, 2, 7);
    EXPECT_EQ(stranger.Entry[2], 0u);
    EXPECT_THAT(TakeViolations(), ElementsAre(HasSubstr("SetEntry given")));

    set(&g_record, 17, 7);
    set(&g_record, -1, 7);
    EXPECT_EQ(TakeViolations().size(), 2u);
}


TEST_F(HostServices, LoadReadsTheFiveHandlerEntries) {
    EXPECT_EQ(host.Handler(ENTRY_METHOD), (uintptr_t)&Method);
    EXPECT_EQ(host.Handler(ENTRY_UNLOAD), (uintptr_t)&Unload);
    EXPECT_EQ(host.Handler(ENTRY_CREATE), (uintptr_t)&Create);
    EXPECT_EQ(host.Handler(ENTRY_DESTROY), (uintptr_t)&Destroy);
    EXPECT_EQ(host.Handler(ENTRY_FILTER), (uintptr_t)&Filter);
    int unloads = 0;
    g_onUnload = [&] { ++unloads; };
    host.CallUnload();
    EXPECT_EQ(unloads, 1);
}


// ---- Memory ledger --------------------------------------------------------------

TEST_F(HostServices, LedgerBlockFreedOnceIsClean) {
    void* block = Service<MemAllocFn>(SLOT_MEM_ALLOC)(60);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(((uint8_t*)block)[0], Ledger::FRESH_BYTE);  // not zeroed for the module
    EXPECT_EQ(host.Memory().Live().size(), 1u);
    Service<MemFreeFn>(SLOT_MEM_FREE)(block);
    EXPECT_TRUE(host.Memory().Live().empty());
    EXPECT_TRUE(host.Violations().empty());
}


TEST_F(HostServices, LedgerReportsLeaksDoubleFreesAndStrangers) {
    MemAllocFn alloc = Service<MemAllocFn>(SLOT_MEM_ALLOC);
    MemFreeFn release = Service<MemFreeFn>(SLOT_MEM_FREE);
    void* kept = alloc(12);
    std::vector<std::string> leaks = host.Memory().Leaks();
    ASSERT_EQ(leaks.size(), 1u);
    EXPECT_THAT(leaks[0], HasSubstr("MemAlloc(12)"));
    EXPECT_THAT(host.Verdict(), HasSubstr("leaked: MemAlloc(12)"));

    release(kept);
    release(kept);
    EXPECT_THAT(TakeViolations(), ElementsAre(HasSubstr("freed before")));

    int local = 0;
    release(&local);
    release(nullptr);
    std::vector<std::string> v = TakeViolations();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_THAT(v[0], HasSubstr("never handed out"));
    EXPECT_THAT(v[1], HasSubstr("null"));
}


TEST_F(HostServices, LedgerCatchesWritesPastTheEnd) {
    char* block = (char*)Service<MemAllocFn>(SLOT_MEM_ALLOC)(8);
    memset(block, 'x', 9);
    EXPECT_EQ(host.Memory().Overrun().size(), 1u);
    Service<MemFreeFn>(SLOT_MEM_FREE)(block);
    EXPECT_THAT(TakeViolations(), ElementsAre(HasSubstr("written past the end of MemAlloc(8)")));
}


TEST_F(HostServices, FailingTheNthAllocationYieldsNullOnce) {
    MemAllocFn alloc = Service<MemAllocFn>(SLOT_MEM_ALLOC);
    MemFreeFn release = Service<MemFreeFn>(SLOT_MEM_FREE);
    host.Memory().FailAllocation(2);
    void* first = alloc(4);
    void* second = alloc(4);
    void* third = alloc(4);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    release(first);
    release(third);
}


// ---- Instances and properties ------------------------------------------------------

TEST_F(HostServices, InstanceServicesReferToTheCurrentControl) {
    uint32_t second = host.AddExtension(form, 4, {{"FORMTITLE", "Second"}});
    static int records[2];
    std::vector<std::string> seen;
    g_onCreate = [&] {
        void* mine = host.CurrentControl() == picker ? &records[0] : &records[1];
        Service<SetInstanceDataFn>(SLOT_SET_INSTANCE_DATA)(&g_record, mine);
        const char* title = Service<GetPropertyFn>(SLOT_GET_PROPERTY)(&g_record, "FORMTITLE");
        const char* ref = Service<GetPropertyFn>(SLOT_GET_PROPERTY)(&g_record, "EDITCTRL");
        seen.push_back(std::string(title ? title : "(null)") + "/" + (ref ? ref : "(null)"));
    };
    ASSERT_TRUE(host.CreateInstance(picker));
    ASSERT_TRUE(host.CreateInstance(second));
    EXPECT_THAT(seen, ElementsAre("(null)/%F001.C012", "Second/(null)"));
    EXPECT_EQ(host.InstanceData(picker), &records[0]);
    EXPECT_EQ(host.InstanceData(second), &records[1]);
    EXPECT_EQ(host.CurrentControl(), 0u);

    void* got = nullptr;
    g_onDestroy = [&] {
        got = Service<GetInstanceDataFn>(SLOT_GET_INSTANCE_DATA)(&g_record);
        Service<SetInstanceDataFn>(SLOT_SET_INSTANCE_DATA)(&g_record, nullptr);
    };
    host.DestroyInstance(second);
    EXPECT_EQ(got, &records[1]);
    EXPECT_EQ(host.InstanceData(second), nullptr);
    EXPECT_EQ(host.InstanceData(picker), &records[0]);
}


TEST_F(HostServices, NoCurrentInstanceGivesNullAndSettingIsAViolation) {
    EXPECT_EQ(Service<GetInstanceDataFn>(SLOT_GET_INSTANCE_DATA)(&g_record), nullptr);
    EXPECT_TRUE(host.Violations().empty());
    int record = 0;
    Service<SetInstanceDataFn>(SLOT_SET_INSTANCE_DATA)(&g_record, &record);
    EXPECT_THAT(TakeViolations(), ElementsAre(HasSubstr("no instance current")));
}


TEST_F(HostServices, ALinkArgumentOtherThanTheRecordIsAViolation) {
    LinkageView stranger = {};
    g_onCreate = [&] { Service<GetPropertyFn>(SLOT_GET_PROPERTY)(&stranger, "EDITCTRL"); };
    host.CreateInstance(picker);
    EXPECT_THAT(TakeViolations(), ElementsAre(HasSubstr("GetProperty given")));
}


// ---- Controls and focus ------------------------------------------------------------

TEST_F(HostServices, HandlesFocusValuesAndContextsAreUnrelated) {
    uint32_t handles[] = {edit, other, picker};
    for (uint32_t h : handles) {
        EXPECT_EQ(h & 0xFF000000u, 0x4A000000u);
        EXPECT_EQ(host.FocusValue(h) & 0xFFF00000u, 0x00F00000u);
        EXPECT_NE(host.FocusValue(h), h);
    }
    EXPECT_NE(edit, other);
    uint32_t context = Service<QueryContextFn>(SLOT_QUERY_CONTEXT)(&g_record);
    EXPECT_EQ(context & 0xFF000000u, 0x7C000000u);
    EXPECT_NE(Service<QueryContextFn>(SLOT_QUERY_CONTEXT)(&g_record), context);
}


TEST_F(HostServices, ControlFromNumberSearchesTheCurrentForm) {
    int second = host.AddForm("Second");
    uint32_t elsewhere = host.AddEdit(second, 12, "", Rect());
    uint32_t there = host.AddExtension(second, 3, {});
    struct Case { uint32_t current; uint16_t number; uint32_t expected; };
    const Case cases[] = {
        {picker, 12, edit}, {picker, 13, other}, {picker, 14, 0}, {there, 12, elsewhere},
    };
    for (const Case& c : cases) {
        uint32_t found = 0;
        g_onCreate = [&] { found = Service<ControlFromNumberFn>(SLOT_CONTROL_FROM_NUMBER)(c.number); };
        host.CreateInstance(c.current);
        EXPECT_EQ(found, c.expected) << "number " << c.number;
    }
}


TEST_F(HostServices, ControlKeyAndGetFocusControlAgree) {
    ControlKeyFn key = Service<ControlKeyFn>(SLOT_CONTROL_KEY);
    GetFocusControlFn focus = Service<GetFocusControlFn>(SLOT_GET_FOCUS_CONTROL);
    EXPECT_EQ(focus(), 0u);
    host.SetFocusControl(edit);
    EXPECT_EQ(focus(), key(edit, -1));
    EXPECT_NE(focus(), key(other, -1));
    host.SetFocusControl(0);
    EXPECT_EQ(focus(), 0u);
    EXPECT_TRUE(host.Violations().empty());

    key(edit, 0);
    key(host.FocusValue(edit), -1);  // a focus value where a handle belongs
    EXPECT_EQ(TakeViolations().size(), 2u);
}


TEST_F(HostServices, ControlTextIsACopyTheModuleFrees) {
    char* text = Service<GetControlTextFn>(SLOT_GET_CONTROL_TEXT)(edit);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "9:05 PM");
    text[0] = '1';  // the copy is the module's
    EXPECT_EQ(host.ControlText(edit), "9:05 PM");
    EXPECT_THAT(host.Memory().Leaks(), ElementsAre(HasSubstr("GetControlText")));
    Service<MemFreeFn>(SLOT_MEM_FREE)(text);

    char* empty = Service<GetControlTextFn>(SLOT_GET_CONTROL_TEXT)(other);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    Service<MemFreeFn>(SLOT_MEM_FREE)(empty);
}


TEST_F(HostServices, SetControlTextTakesAFocusValueAndTheLength) {
    SetControlTextFn set = Service<SetControlTextFn>(SLOT_SET_CONTROL_TEXT);
    set(host.FocusValue(edit), "21:30", 5);
    EXPECT_EQ(host.ControlText(edit), "21:30");
    EXPECT_TRUE(host.Violations().empty());

    set(edit, "1:30", 4);  // a handle where the focus value belongs
    EXPECT_EQ(host.ControlText(edit), "21:30");
    EXPECT_THAT(TakeViolations(), ElementsAre(HasSubstr("no focus value")));

    set(host.FocusValue(other), "1:30", 3);
    EXPECT_THAT(TakeViolations(), ElementsAre(HasSubstr("with length 3")));
}


TEST_F(HostServices, AfterTextChangeWantsTheLatestContext) {
    QueryContextFn query = Service<QueryContextFn>(SLOT_QUERY_CONTEXT);
    AfterTextChangeFn changed = Service<AfterTextChangeFn>(SLOT_AFTER_TEXT_CHANGE);
    changed(&g_record, 0x7C000101u);  // before any context was given
    EXPECT_EQ(TakeViolations().size(), 1u);
    uint32_t stale = query(&g_record);
    uint32_t fresh = query(&g_record);
    changed(&g_record, fresh);
    EXPECT_TRUE(host.Violations().empty());
    changed(&g_record, stale);
    EXPECT_EQ(TakeViolations().size(), 1u);
    ASSERT_EQ(host.TextChanges().size(), 3u);
    EXPECT_EQ(host.TextChanges()[1].Context, fresh);
}


TEST_F(HostServices, HitTestUsesTheControlRectangle) {
    HitTestControlFn hit = Service<HitTestControlFn>(SLOT_HIT_TEST_CONTROL);
    struct Case { uint16_t x, y; uint8_t inside; };
    const Case cases[] = {
        {10, 20, 1}, {109, 39, 1}, {110, 30, 0}, {50, 40, 0}, {9, 30, 0}, {0, 0, 0}, {65535, 65535, 0},
    };
    for (const Case& c : cases) {
        uintptr_t answer = hit(edit, c.x, c.y);
        EXPECT_EQ(answer & 0xFF, c.inside) << c.x << "," << c.y;
        EXPECT_EQ(answer & ~(uintptr_t)0xFF, HIT_TEST_HIGH_BITS) << "the rest of the register is not cleared";
    }
}


// ---- Method calls ----------------------------------------------------------------------

TEST_F(HostServices, MethodArgumentsComeInOrderAndResultsAreCaptured) {
    std::vector<std::string> got;
    g_onMethod = [&](int32_t number) {
        int32_t a = Service<NextIntArgFn>(SLOT_NEXT_INT_ARG)();
        char* s = Service<NextStringArgFn>(SLOT_NEXT_STRING_ARG)(number == 15 ? 5 : 0);
        got.push_back(std::to_string(a) + ":" + s);
        Service<MemFreeFn>(SLOT_MEM_FREE)(s);
        Service<ReturnIntFn>(SLOT_RETURN_INT)(a * 2);
    };
    MethodResult r = host.CallMethod(picker, 1, {Arg::Int(21), Arg::Str("Start time")});
    EXPECT_TRUE(r.Called);
    EXPECT_EQ(r.Result, MethodResult::INT);
    EXPECT_EQ(r.Number, 42);
    EXPECT_EQ(r.Fetched, 2);
    r = host.CallMethod(picker, 15, {Arg::Int(-1), Arg::Str("Start time")});
    EXPECT_THAT(got, ElementsAre("21:Start time", "-1:Start"));
    EXPECT_TRUE(host.Violations().empty());
}


TEST_F(HostServices, FetchingTooManyOrTheWrongTypeIsAViolation) {
    g_onMethod = [&](int32_t) {
        char* s = Service<NextStringArgFn>(SLOT_NEXT_STRING_ARG)(0);  // an integer was passed
        EXPECT_STREQ(s, "");
        Service<MemFreeFn>(SLOT_MEM_FREE)(s);
        EXPECT_EQ(Service<NextIntArgFn>(SLOT_NEXT_INT_ARG)(), 0);  // none left
    };
    MethodResult r = host.CallMethod(picker, 2, {Arg::Int(7)});
    EXPECT_EQ(r.Fetched, 2);
    EXPECT_EQ(r.Result, MethodResult::NONE);
    std::vector<std::string> v = TakeViolations();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_THAT(v[0], HasSubstr("as a string but the script passed 7"));
    EXPECT_THAT(v[1], HasSubstr("fetched argument 2 but the script passed 1"));

    Service<NextIntArgFn>(SLOT_NEXT_INT_ARG)();  // no method call in progress
    Service<ReturnIntFn>(SLOT_RETURN_INT)(1);
    EXPECT_EQ(TakeViolations().size(), 2u);
}


TEST_F(HostServices, ReturnStringTakesTheBlockOver) {
    g_onMethod = [&](int32_t) {
        char* text = (char*)Service<MemAllocFn>(SLOT_MEM_ALLOC)(7);
        strcpy(text, "1:30");
        Service<ReturnStringFn>(SLOT_RETURN_STRING)(text);
    };
    MethodResult r = host.CallMethod(picker, 24, {Arg::Int(5400)});
    EXPECT_EQ(r.Result, MethodResult::STRING);
    EXPECT_EQ(r.Text, "1:30");
    EXPECT_TRUE(host.Memory().Live().empty());

    static char not_ours[] = "x";
    g_onMethod = [&](int32_t) {
        Service<ReturnStringFn>(SLOT_RETURN_STRING)(not_ours);
        Service<ReturnIntFn>(SLOT_RETURN_INT)(1);
    };
    r = host.CallMethod(picker, 24, {});
    EXPECT_EQ(r.Results, 2);
    std::vector<std::string> v = TakeViolations();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_THAT(v[0], HasSubstr("no block from MemAlloc"));
    EXPECT_THAT(v[1], HasSubstr("more than one result"));
}


TEST_F(HostServices, MessagesAndErrorsAreKept) {
    g_onMethod = [&](int32_t number) {
        Service<ShowMessageFn>(SLOT_SHOW_MESSAGE)("about");
        Service<RaiseErrorFn>(SLOT_RAISE_ERROR)("unknown", number);
    };
    host.CallMethod(picker, 3, {});
    EXPECT_THAT(host.Messages(), ElementsAre("about"));
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0].Text, "unknown");
    EXPECT_EQ(host.Errors()[0].Number, 3);
}


// ---- Filter --------------------------------------------------------------------------

TEST_F(HostServices, FilterGetsTheMessageAndARecognisableFlag) {
    uint8_t seen_flag = 0;
    uint32_t seen_current = 1;
    UINT seen_message = 0;
    g_onFilter = [&](const MSG* m, uint8_t* handled) {
        seen_flag = *handled;
        seen_message = m->message;
        seen_current = host.CurrentControl();
        *handled = 0;
    };
    MSG message = {};
    message.message = WM_KEYDOWN;
    EXPECT_EQ(host.Filter(picker, message), 0);
    EXPECT_EQ(seen_flag, HANDLED_INITIAL);
    EXPECT_EQ(seen_message, (UINT)WM_KEYDOWN);
    EXPECT_EQ(seen_current, picker);
    g_onFilter = [&](const MSG*, uint8_t*) { seen_current = host.CurrentControl(); };
    EXPECT_EQ(host.Filter(0, message), HANDLED_INITIAL);
    EXPECT_EQ(seen_current, 0u);
}


// ---- The recorder ----------------------------------------------------------------------

TEST_F(HostServices, RecorderKeepsEveryCallInOrder) {
    host.Record(true);
    g_onCreate = [&] {
        void* block = Service<MemAllocFn>(SLOT_MEM_ALLOC)(60);
        Service<SetInstanceDataFn>(SLOT_SET_INSTANCE_DATA)(&g_record, block);
        Service<GetPropertyFn>(SLOT_GET_PROPERTY)(&g_record, "EDITCTRL");
        Service<ControlFromNumberFn>(SLOT_CONTROL_FROM_NUMBER)(12);
        Table()->Slot[50]();
        Service<MemFreeFn>(SLOT_MEM_FREE)(block);
        Service<SetInstanceDataFn>(SLOT_SET_INSTANCE_DATA)(&g_record, nullptr);
    };
    host.CreateInstance(picker);
    EXPECT_THAT(host.Briefs(), ElementsAre("MemAlloc 60", "SetInstanceData", "GetProperty EDITCTRL",
                                           "ControlFromNumber 12", "unused slot 50", "MemFree",
                                           "SetInstanceData 0"));
    EXPECT_EQ(host.Calls()[3].Result, edit);
    EXPECT_EQ(TakeViolations().size(), 1u);
}

// ---- Another run on the same host -------------------------------------------------

TEST_F(HostServices, ResetLeavesWhatANewHostWouldForTheNextRun) {
    static int record;
    uint32_t firstContext = 0;
    g_onCreate = [&] {
        Service<SetInstanceDataFn>(SLOT_SET_INSTANCE_DATA)(&g_record, &record);
        Service<MemAllocFn>(SLOT_MEM_ALLOC)(60);  // never freed
        firstContext = Service<QueryContextFn>(SLOT_QUERY_CONTEXT)(&g_record);
    };
    host.Record(true);
    ASSERT_TRUE(host.OpenForm(form));
    HWND window = host.FormWindow(form);
    host.SetFocusControl(other);
    host.Violation("a fault of the first run");
    host.SetText(edit, "10:30");
    host.SetProperties(picker, {{"HMODE", "24"}});
    ASSERT_NE(host.InstanceData(picker), nullptr);
    ASSERT_NE(host.Verdict(), "clean");

    host.Reset();
    EXPECT_EQ(host.Verdict(), "clean") << "the block and the violation are forgotten";
    EXPECT_EQ(host.Memory().HandedOut(), 0u);
    EXPECT_TRUE(host.Calls().empty());
    EXPECT_EQ(host.InstanceData(picker), nullptr);
    EXPECT_EQ(host.FocusControl(), 0u);
    EXPECT_EQ(host.LastContext(), 0u);
    EXPECT_EQ(host.FormWindow(form), nullptr);
    EXPECT_FALSE(IsWindow(window)) << "the form's windows went";
    EXPECT_EQ(host.ControlText(edit), "10:30") << "the texts stay";

    std::string hmode;
    uint32_t secondContext = 0;
    void* block = nullptr;
    g_onCreate = [&] {
        const char* value = Service<GetPropertyFn>(SLOT_GET_PROPERTY)(&g_record, "HMODE");
        hmode = value ? value : "(null)";
        block = Service<MemAllocFn>(SLOT_MEM_ALLOC)(8);
        secondContext = Service<QueryContextFn>(SLOT_QUERY_CONTEXT)(&g_record);
        Service<MemFreeFn>(SLOT_MEM_FREE)(block);
    };
    ASSERT_EQ(host.Start(), 1) << "the module stays attached";
    ASSERT_TRUE(host.OpenForm(form)) << "the form opens again";
    EXPECT_EQ(hmode, "24") << "the properties set for this run";
    EXPECT_EQ(secondContext, firstContext) << "contexts are given as by a new host";
    ASSERT_NE(host.Memory().Find(block), nullptr);
    EXPECT_EQ(host.Memory().Find(block)->Serial, 1u) << "blocks are counted from 1 again";
    EXPECT_EQ(host.ControlText(edit), "10:30");
    host.CloseForm(form);
}


// ---- The form's windows -----------------------------------------------------

std::vector<WCHAR> Units(HWND window) {
    WCHAR text[64] = {};
    int n = GetWindowTextW(window, text, 64);
    return std::vector<WCHAR>(text, text + (n > 0 ? n : 0));
}


TEST_F(HostServices, FieldTextsAreReadAndWrittenInTheSystemCodePage) {
    // Code page 1252 (en-US here and under Wine): 0x80 is the euro sign,
    // which a byte-for-unit reading would make U+0080.
    uint32_t field = host.AddEdit(form, 14, "\x80 caf\xE9", Rect{10, 80, 110, 100});
    ASSERT_TRUE(host.OpenForm(form));
    EXPECT_EQ(Units(host.ControlWindow(field)),
              (std::vector<WCHAR>{0x20AC, ' ', 'c', 'a', 'f', 0xE9}));
    EXPECT_EQ(host.ControlText(field), "\x80 caf\xE9");
    SetWindowTextW(host.ControlWindow(field), SFXHOST_WIDE("\u00FC \uC624"));  // no U+C624 in 1252
    EXPECT_EQ(host.ControlText(field), "\xFC ?");
    host.CloseForm(form);
}


#if !defined(_WIN32)
TEST_F(HostServices, AKoreanFieldHoldsItsCharactersAndHandsOverCodePage949) {
    ASSERT_TRUE(AutoSetLocale("ko-KR"));
    const char ko_pm[] = "\xBF\xC0\xC8\xC4";  // 오후 in 949
    uint32_t field = host.AddEdit(form, 14, std::string("9:05 ") + ko_pm, Rect{10, 80, 110, 100});
    ASSERT_TRUE(host.OpenForm(form));
    EXPECT_EQ(Units(host.ControlWindow(field)),
              (std::vector<WCHAR>{'9', ':', '0', '5', ' ', 0xC624, 0xD6C4}));
    EXPECT_EQ(host.ControlText(field), std::string("9:05 ") + ko_pm);
    host.CloseForm(form);
    AutoResetTimeAndLocale();
}
#endif


TEST_F(HostServices, TabMovesTheFocusAlongTheFormsFieldsAndShiftTabBack) {
    uint32_t third = host.AddEdit(form, 14, "", Rect{10, 80, 110, 100});
    ASSERT_TRUE(host.OpenForm(form));
    HWND first = host.ControlWindow(edit), second = host.ControlWindow(other),
         last = host.ControlWindow(third);
    auto tab = [&](HWND from, bool shift) {
        if (shift) PostMessageW(from, WM_KEYDOWN, VK_SHIFT, 1);
        PostMessageW(from, WM_KEYDOWN, VK_TAB, 1);
        PostMessageW(from, WM_KEYUP, VK_TAB, 0xC0000001);
        if (shift) PostMessageW(from, WM_KEYUP, VK_SHIFT, 0xC0000001);
        host.RunMessages();
        return GetFocus();
    };
    SetFocus(first);
    EXPECT_EQ(tab(first, false), second);
    EXPECT_EQ(tab(second, false), last);
    EXPECT_EQ(tab(last, false), first) << "round the end";
    EXPECT_EQ(tab(first, true), last) << "Shift-Tab goes back, round the start";
    EXPECT_EQ(tab(last, true), second);
    EnableWindow(first, FALSE);
    EXPECT_EQ(tab(second, true), last) << "a disabled field is passed over";
    host.CloseForm(form);
}

}  // namespace
