// alloc_failure_test.cpp: each end-to-end scenario (load; instance create
// with properties; every script method; the bound field tapped and the
// picker used on a running form) is run once to count the MemAlloc calls
// it makes, then again with the first, the second, ... the last of them
// failing. At every step the module must not crash, leak or free twice
// (the host's verdict is clean) and must end with the result stated here.
#include <string.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coredll_auto.h"
#include "sfxhost/host.h"

namespace {

using sfxhost::Arg;
using sfxhost::Host;
using sfxhost::MethodResult;

const char MODULE_FILE[] = "ztk_hourdial.sfx";

// One run of a scenario on a fresh host. failAt is the MemAlloc that yields
// null (0: none) and is the scenario's to check against.
typedef std::function<void(Host& host, int failAt)> Scenario;


// Runs the scenario without failures to count its allocations, then with
// each one failing in turn; every run must end clean.
void EachAllocationFails(const char* what, const Scenario& scenario, int expectedAllocations) {
    int allocations = 0;
    {
        Host host;
        scenario(host, 0);
        allocations = host.Memory().Allocations();
        host.Unload();
        EXPECT_EQ(host.Verdict(), "clean") << what << ", no allocation failing";
    }
    EXPECT_EQ(allocations, expectedAllocations) << what << ": MemAlloc calls";
    for (int n = 1; n <= allocations; n++) {
        SCOPED_TRACE(std::string(what) + ", MemAlloc " + std::to_string(n) + " failing");
        Host host;
        host.Memory().FailAllocation(n);
        scenario(host, n);
        host.Unload();
        EXPECT_EQ(host.Verdict(), "clean");
        AutoResetWindows();
    }
}


// The module loaded; with its first allocation failing it still registers
// every handler, keeps entry 2 at 0, and its unload calls nothing.
void Load(Host& host, int failAt) {
    ASSERT_TRUE(host.Load(MODULE_FILE)) << host.LoadError();
    for (int entry : {sfxhost::ENTRY_UNLOAD, sfxhost::ENTRY_CREATE, sfxhost::ENTRY_DESTROY,
                      sfxhost::ENTRY_FILTER, sfxhost::ENTRY_METHOD})
        EXPECT_NE(host.Handler(entry), 0u) << "handler entry " << entry;
    if (failAt == 1) {
        EXPECT_EQ(host.Entry(sfxhost::ENTRY_GLOBALS), 0u) << "no globals block without memory";
    } else {
        ASSERT_NE(host.Entry(sfxhost::ENTRY_GLOBALS), 0u);
        const sfxhost::GlobalsView* globals = (const sfxhost::GlobalsView*)host.Entry(sfxhost::ENTRY_GLOBALS);
        EXPECT_EQ(globals->DefaultTimeFormat, INT32_MIN);
        EXPECT_EQ(globals->InitHour, 0);
        EXPECT_EQ(globals->InitMinute, 0);
    }
}


const std::map<std::string, std::string> PROPERTIES = {
    {"EDITCTRL", "%F001.C012"}, {"ALLOWEDITS", "0"}, {"STARTPOS", "3"},  {"TIMEFORMAT", "2"},
    {"FORMTITLE", "Start"},     {"HMODE", "24"},     {"MMODE", "15"},    {"ENABLED", "1"},
};


// A form with the bound edit field (number 12) and a picker control with
// PROPERTIES, its instance created. Allocation 1 is the globals block,
// allocation 2 the record. Without a record the instance is simply not
// there; without globals it starts from the system's time format all the
// same. Returns the picker control.
uint32_t MakeInstance(Host& host, int failAt, int* form, uint32_t* edit) {
    Load(host, failAt);
    *form = host.AddForm("Form");
    *edit = host.AddEdit(*form, 12, "1:30", sfxhost::Rect{10, 20, 110, 40});
    uint32_t picker = host.AddExtension(*form, 3, PROPERTIES);
    EXPECT_TRUE(host.CreateInstance(picker));
    if (failAt == 2) {
        EXPECT_EQ(host.InstanceData(picker), nullptr) << "no record without memory";
        return picker;
    }
    const sfxhost::PickerRecordView* record = (const sfxhost::PickerRecordView*)host.InstanceData(picker);
    EXPECT_NE(record, nullptr);
    if (!record) return picker;
    EXPECT_EQ(record->EditCtrl, *edit);
    EXPECT_EQ(record->TimeFormat, 2);
    EXPECT_EQ(record->StartPos, 2);
    EXPECT_EQ(record->HMode, 24);
    EXPECT_EQ(record->MMode, 15);
    EXPECT_STREQ(record->FormTitle, "Start");
    return picker;
}


TEST(AllocationFailure, Load) {
    EachAllocationFails("load", [](Host& host, int failAt) { Load(host, failAt); }, 1);
}


TEST(AllocationFailure, InstanceCreateAndDestroy) {
    EachAllocationFails("instance create", [](Host& host, int failAt) {
        int form;
        uint32_t edit;
        uint32_t picker = MakeInstance(host, failAt, &form, &edit);
        bool had = host.InstanceData(picker) != nullptr;
        host.Record(true);
        host.DestroyInstance(picker);
        host.Record(false);
        EXPECT_EQ(host.InstanceData(picker), nullptr);
        if (!had) {
            EXPECT_EQ(host.Briefs(), std::vector<std::string>{"GetInstanceData"});
        }
    }, 2);
}


struct MethodCase {
    int32_t number;
    std::vector<Arg> args;
    MethodResult::Kind kind;  // with every allocation served
    int32_t number_result;
    std::string text_result;
    int allocations;          // MemAlloc calls of the whole scenario
};


// Every method on an instance made with PROPERTIES; methods 1 and 2 open
// the picker, which Enter closes at once. Without a record the methods that
// need one fetch nothing and hand back nothing; the others answer as
// always. Method 24 without its text block hands back no result.
TEST(AllocationFailure, EveryMethod) {
    const MethodCase cases[] = {
        {0, {}, MethodResult::NONE, 0, "", 2},
        {1, {Arg::Int(9), Arg::Int(30), Arg::Str("Title")}, MethodResult::INT, 9 * 3600 + 30 * 60, "", 2},
        {2, {Arg::Int(5400), Arg::Str("Title")}, MethodResult::INT, 3600 + 30 * 60, "", 2},
        {10, {Arg::Int(1)}, MethodResult::NONE, 0, "", 2},
        {11, {Arg::Int(1)}, MethodResult::NONE, 0, "", 2},
        {12, {Arg::Int(0)}, MethodResult::NONE, 0, "", 2},
        {13, {Arg::Int(1)}, MethodResult::NONE, 0, "", 2},
        {14, {Arg::Int(5)}, MethodResult::NONE, 0, "", 2},
        {15, {Arg::Str("A title")}, MethodResult::NONE, 0, "", 2},
        {20, {Arg::Int(50)}, MethodResult::INT, 1, "", 2},
        {21, {Arg::Int(10)}, MethodResult::INT, 1, "", 2},
        {22, {Arg::Int(3600), Arg::Int(1800)}, MethodResult::INT, 5400, "", 2},
        {23, {Arg::Int(3600), Arg::Int(5400)}, MethodResult::INT, -1800, "", 2},
        {24, {Arg::Int(5400)}, MethodResult::STRING, 0, "1:30", 3},
        {25, {}, MethodResult::INT, 1, "", 2},
        {3, {}, MethodResult::NONE, 0, "", 2},
        {-1, {}, MethodResult::NONE, 0, "", 2},
    };
    for (const MethodCase& c : cases) {
        std::string what = "method " + std::to_string(c.number);
        bool needsInstance = c.number == 1 || c.number == 2 || (c.number >= 10 && c.number <= 21);
        EachAllocationFails(what.c_str(), [&](Host& host, int failAt) {
            int form;
            uint32_t edit;
            uint32_t picker = MakeInstance(host, failAt, &form, &edit);
            bool instance = host.InstanceData(picker) != nullptr;
            if (c.number == 1 || c.number == 2) AutoWhenIdle([] { AutoKey(VK_RETURN); });
            MethodResult r = host.CallMethod(picker, c.number, c.args);
            if (needsInstance && !instance) {
                EXPECT_EQ(r.Fetched, 0) << what << " without a record fetches nothing";
                EXPECT_EQ(r.Result, MethodResult::NONE);
            } else if (c.number == 24 && failAt == 3) {
                EXPECT_EQ(r.Result, MethodResult::NONE) << "no text block, no result";
                EXPECT_EQ(r.Fetched, 1);
            } else if ((c.number == 1 || c.number == 2) && failAt == 1) {
                EXPECT_EQ(r.Result, MethodResult::INT);
                EXPECT_EQ(r.Number, -1) << "without the globals block no picker opens";
            } else {
                EXPECT_EQ(r.Result, c.kind) << what;
                if (c.kind == MethodResult::INT) {
                    EXPECT_EQ(r.Number, c.number_result) << what;
                }
                if (c.kind == MethodResult::STRING) {
                    EXPECT_EQ(r.Text, c.text_result) << what;
                }
            }
            EXPECT_EQ(AutoFindWindow("#32770", nullptr), nullptr) << "no picker left open";
            if (instance) host.DestroyInstance(picker);
        }, c.allocations);
    }
}


// The bound field on a running form: a tap gives it the focus, the picker
// opens preset from its text, Enter takes the preset, and the duration
// (HMODE 24) is written back. Allocation 3 is the duration text: without it
// the field keeps its text, the host is told of no change, and the focus is
// released all the same.
TEST(AllocationFailure, BoundFieldTappedAndPicked) {
    EachAllocationFails("field tapped", [](Host& host, int failAt) {
        int form;
        uint32_t edit;
        Load(host, failAt);
        form = host.AddForm("Form");
        edit = host.AddEdit(form, 12, "1:30", sfxhost::Rect{10, 20, 110, 40});
        uint32_t picker = host.AddExtension(form, 3, PROPERTIES);
        ASSERT_TRUE(host.OpenForm(form));
        host.RunMessages();
        bool instance = host.InstanceData(picker) != nullptr;
        int opened = 0;
        AutoWhenIdle([&] {
            if (AutoFindWindow("#32770", nullptr)) opened++;
            AutoKey(VK_RETURN);
        });
        ASSERT_TRUE(AutoTapWindow(host.ControlWindow(edit)));
        host.RunMessages();
        if (!instance) {
            EXPECT_EQ(opened, 0) << "no record, no picker";
            EXPECT_EQ(host.ControlText(edit), "1:30");
        } else if (failAt == 3) {
            EXPECT_EQ(opened, 1);
            EXPECT_EQ(host.ControlText(edit), "1:30") << "the field keeps its text";
            EXPECT_TRUE(host.TextChanges().empty());
        } else if (failAt == 1) {
            // Without the globals block the picker cannot be preset: none opens.
            EXPECT_EQ(opened, 0);
            EXPECT_EQ(host.ControlText(edit), "1:30");
        } else {
            EXPECT_EQ(opened, 1);
            EXPECT_EQ(host.ControlText(edit), "1:30") << "the preset taken back, written anew";
            EXPECT_EQ(host.TextChanges().size(), 1u);
        }
        EXPECT_EQ(AutoFindWindow("#32770", nullptr), nullptr) << "no picker left open";
        host.CloseForm(form);
    }, 3);
}

}  // namespace
