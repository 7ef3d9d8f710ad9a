// Picker instances through the host: the record's defaults and layout, every
// designer property, destroying, and creating without memory.
#include <stdint.h>
#include <string.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "module_fixture.h"

using namespace sfxhost;
using namespace moduletest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// The record with no properties, in the documented field order.
PickerRecordView Defaults() {
    PickerRecordView view;
    memset(&view, 0, sizeof view);
    view.TimeFormat = INT32_MIN;
    view.Enabled = 1;
    view.StartPos = 4;
    return view;
}


// The fields of a record as text, one per line, so that a mismatch names
// the field; padding bytes are shown too, since the record is zero-filled.
std::string Fields(const PickerRecordView& r) {
    char title[33];
    memcpy(title, r.FormTitle, 32);
    title[32] = '\0';
    const uint8_t* raw = (const uint8_t*)&r;
    char text[512];
    snprintf(text, sizeof text,
             "EditCtrl=0x%08X TimeFormat=%d UseCurrTime=%u AllowEdits=%u EmptyOnly=%u Enabled=%u "
             "StartPos=%u HourLabels=%u pad=%02x%02x LastFocus=0x%08X FormTitle=\"%s\" HMode=%d MMode=%d",
             (unsigned)r.EditCtrl, (int)r.TimeFormat, r.UseCurrTime, r.AllowEdits, r.EmptyOnly,
             r.Enabled, r.StartPos, r.HourLabels, raw[14], raw[15], (unsigned)r.LastFocus, title,
             (int)r.HMode, (int)r.MMode);
    std::string fields = text;
    // Bytes after the title's terminator must stay as the zero fill left them.
    size_t end = strnlen(r.FormTitle, 32);
    for (size_t i = end; i < 32; ++i)
        if (r.FormTitle[i] != 0) fields += " FormTitle[" + std::to_string(i) + "]!=0";
    return fields;
}


const char* const kPropertyOrder[] = {"ALLOWEDITS", "EDITCTRL", "EMPTYONLY", "ENABLED", "STARTPOS",
                                      "TIMEFORMAT", "USECURRTIME", "FORMTITLE", "HMODE", "MMODE",
                                      "HOURLABELS"};


TEST_F(LoadedModule, NoPropertiesGivesTheDefaultsInA60ByteRecord) {
    host.Record(true);
    uint32_t picker = MakePicker({});
    const Block* block = host.Memory().Find(host.InstanceData(picker));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Size, 60u);
    EXPECT_EQ(Fields(Record(picker)), Fields(Defaults()));
    PickerRecordView actual = Record(picker), expected = Defaults();
    EXPECT_EQ(memcmp(&actual, &expected, sizeof actual), 0) << "byte for byte";

    std::vector<std::string> expected_calls = {"MemAlloc 60", "SetInstanceData", "GetInstanceData",
                                               "GetInstanceData", "GetInstanceData"};
    for (const char* name : kPropertyOrder) expected_calls.push_back(std::string("GetProperty ") + name);
    EXPECT_THAT(host.Briefs(), ElementsAreArray(expected_calls));
}


TEST_F(LoadedModule, CreateRegistersTheBlockItAllocated) {
    host.Record(true);
    uint32_t picker = MakePicker({});
    const std::vector<ServiceCall>& calls = host.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1].Args[1], calls[0].Result);
    EXPECT_EQ((uintptr_t)host.InstanceData(picker), calls[0].Result);
}


struct PropertyCase {
    const char* name;
    std::map<std::string, std::string> properties;
    std::function<void(PickerRecordView&)> change;  // from the defaults
};


std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}


const PropertyCase kPropertyCases[] = {
    {"ALLOWEDITS 1", {{"ALLOWEDITS", "1"}}, [](PickerRecordView& r) { r.AllowEdits = 1; }},
    {"ALLOWEDITS -1", {{"ALLOWEDITS", "-1"}}, [](PickerRecordView& r) { r.AllowEdits = 1; }},
    {"ALLOWEDITS 0", {{"ALLOWEDITS", "0"}}, [](PickerRecordView&) {}},
    {"ALLOWEDITS empty", {{"ALLOWEDITS", ""}}, [](PickerRecordView&) {}},
    {"EMPTYONLY 7", {{"EMPTYONLY", "7"}}, [](PickerRecordView& r) { r.EmptyOnly = 1; }},
    {"USECURRTIME  1", {{"USECURRTIME", "  1"}}, [](PickerRecordView& r) { r.UseCurrTime = 1; }},
    {"ENABLED 0", {{"ENABLED", "0"}}, [](PickerRecordView& r) { r.Enabled = 0; }},
    {"ENABLED abc", {{"ENABLED", "abc"}}, [](PickerRecordView& r) { r.Enabled = 0; }},
    {"ENABLED 1", {{"ENABLED", "1"}}, [](PickerRecordView&) {}},
    {"STARTPOS 1", {{"STARTPOS", "1"}}, [](PickerRecordView& r) { r.StartPos = 0; }},
    {"STARTPOS 5", {{"STARTPOS", "5"}}, [](PickerRecordView& r) { r.StartPos = 4; }},
    {"STARTPOS 10", {{"STARTPOS", "10"}}, [](PickerRecordView& r) { r.StartPos = 9; }},
    {"STARTPOS 11", {{"STARTPOS", "11"}}, [](PickerRecordView& r) { r.StartPos = 9; }},
    {"STARTPOS 0", {{"STARTPOS", "0"}}, [](PickerRecordView& r) { r.StartPos = 0; }},
    {"STARTPOS -3", {{"STARTPOS", "-3"}}, [](PickerRecordView& r) { r.StartPos = 0; }},
    {"STARTPOS x", {{"STARTPOS", "x"}}, [](PickerRecordView& r) { r.StartPos = 0; }},
    {"TIMEFORMAT -1", {{"TIMEFORMAT", "-1"}}, [](PickerRecordView& r) { r.TimeFormat = -1; }},
    {"TIMEFORMAT 9", {{"TIMEFORMAT", "9"}}, [](PickerRecordView& r) { r.TimeFormat = 9; }},
    {"TIMEFORMAT 2", {{"TIMEFORMAT", "2"}}, [](PickerRecordView& r) { r.TimeFormat = 2; }},
    {"TIMEFORMAT abc", {{"TIMEFORMAT", "abc"}}, [](PickerRecordView& r) { r.TimeFormat = 0; }},
    {"HMODE 100", {{"HMODE", "100"}}, [](PickerRecordView& r) { r.HMode = 100; }},
    {"HMODE 24", {{"HMODE", "24"}}, [](PickerRecordView& r) { r.HMode = 24; }},
    {"HMODE 101", {{"HMODE", "101"}}, [](PickerRecordView&) {}},
    {"HMODE -1", {{"HMODE", "-1"}}, [](PickerRecordView&) {}},
    {"MMODE 15", {{"MMODE", "15"}}, [](PickerRecordView& r) { r.MMode = 15; }},
    {"MMODE 5", {{"MMODE", "5"}}, [](PickerRecordView& r) { r.MMode = 5; }},
    {"MMODE 6", {{"MMODE", "6"}}, [](PickerRecordView& r) { r.MMode = 6; }},
    {"MMODE 10", {{"MMODE", "10"}}, [](PickerRecordView& r) { r.MMode = 10; }},
    {"MMODE 7", {{"MMODE", "7"}}, [](PickerRecordView&) {}},
    {"MMODE 1", {{"MMODE", "1"}}, [](PickerRecordView&) {}},
    {"MMODE 30", {{"MMODE", "30"}}, [](PickerRecordView&) {}},
    {"MMODE -5", {{"MMODE", "-5"}}, [](PickerRecordView&) {}},
    // Stored XOR 12, so that the default, 12, is the record of zeros.
    {"HOURLABELS 12", {{"HOURLABELS", "12"}}, [](PickerRecordView&) {}},
    {"HOURLABELS 24", {{"HOURLABELS", "24"}}, [](PickerRecordView& r) { r.HourLabels = 24 ^ 12; }},
    {"HOURLABELS 0", {{"HOURLABELS", "0"}}, [](PickerRecordView& r) { r.HourLabels = 0 ^ 12; }},
    {"HOURLABELS  -0", {{"HOURLABELS", " \t-0"}}, [](PickerRecordView& r) { r.HourLabels = 0 ^ 12; }},
    {"HOURLABELS 24h", {{"HOURLABELS", "24h"}}, [](PickerRecordView& r) { r.HourLabels = 24 ^ 12; }},
    {"HOURLABELS +24", {{"HOURLABELS", "+24"}}, [](PickerRecordView& r) { r.HourLabels = 24 ^ 12; }},
    // Not understood: the default, not the 0 that atoi makes of it.
    {"HOURLABELS abc", {{"HOURLABELS", "abc"}}, [](PickerRecordView&) {}},
    {"HOURLABELS empty", {{"HOURLABELS", ""}}, [](PickerRecordView&) {}},
    {"HOURLABELS blank", {{"HOURLABELS", "  "}}, [](PickerRecordView&) {}},
    {"HOURLABELS -", {{"HOURLABELS", "-"}}, [](PickerRecordView&) {}},
    {"HOURLABELS x0", {{"HOURLABELS", "x0"}}, [](PickerRecordView&) {}},
    {"HOURLABELS 1", {{"HOURLABELS", "1"}}, [](PickerRecordView&) {}},
    {"HOURLABELS 23", {{"HOURLABELS", "23"}}, [](PickerRecordView&) {}},
    {"HOURLABELS -12", {{"HOURLABELS", "-12"}}, [](PickerRecordView&) {}},
    {"HOURLABELS 268", {{"HOURLABELS", "268"}}, [](PickerRecordView&) {}},  // 12 in its low byte
    {"FORMTITLE", {{"FORMTITLE", "Start time"}},
     [](PickerRecordView& r) { strcpy(r.FormTitle, "Start time"); }},
    {"FORMTITLE of 31", {{"FORMTITLE", Repeat('T', 31)}},
     [](PickerRecordView& r) { memset(r.FormTitle, 'T', 31); }},
    {"FORMTITLE of 32 is cut", {{"FORMTITLE", Repeat('U', 32)}},
     [](PickerRecordView& r) { memset(r.FormTitle, 'U', 31); }},
    {"FORMTITLE of 200 is cut", {{"FORMTITLE", Repeat('V', 200)}},
     [](PickerRecordView& r) { memset(r.FormTitle, 'V', 31); }},
    {"every property",
     {{"ALLOWEDITS", "1"}, {"EDITCTRL", "%F001.C099"}, {"EMPTYONLY", "1"}, {"ENABLED", "0"},
      {"STARTPOS", "3"}, {"TIMEFORMAT", "8"}, {"USECURRTIME", "1"}, {"FORMTITLE", "End"},
      {"HMODE", "12"}, {"MMODE", "10"}, {"HOURLABELS", "24"}},
     [](PickerRecordView& r) {
         r.AllowEdits = 1;
         r.EmptyOnly = 1;
         r.Enabled = 0;
         r.StartPos = 2;
         r.TimeFormat = 8;
         r.UseCurrTime = 1;
         strcpy(r.FormTitle, "End");
         r.HMode = 12;
         r.MMode = 10;
         r.HourLabels = 24 ^ 12;
     }},
};


TEST_F(LoadedModule, PropertiesSetTheirFieldsAndNothingElse) {
    for (const PropertyCase& c : kPropertyCases) {
        SCOPED_TRACE(c.name);
        uint32_t picker = MakePicker(c.properties);
        PickerRecordView expected = Defaults();
        c.change(expected);
        EXPECT_EQ(Fields(Record(picker)), Fields(expected));
        EXPECT_TRUE(host.Memory().Overrun().empty());
        host.DestroyInstance(picker);
    }
}


TEST_F(LoadedModule, PropertiesAreReadInTheirOrderAndEachOnce) {
    std::map<std::string, std::string> all;
    for (const char* name : kPropertyOrder) all[name] = "1";
    host.Record(true);
    MakePicker(all);
    std::vector<std::string> asked;
    for (const ServiceCall& call : host.Calls())
        if (call.Slot == SLOT_GET_PROPERTY) asked.push_back(call.Text);
    EXPECT_THAT(asked, ElementsAreArray(kPropertyOrder));
}


struct ReferenceCase {
    const char* text;
    int asked;          // the number ControlFromNumber is asked for; -1: not asked
    bool bound;         // EditCtrl is the handle of that control
};


TEST_F(LoadedModule, EditControlReferencesAskForTheirNumber) {
    // Controls under every number a reference below can name.
    uint32_t zero = host.AddEdit(form, 0, "", Rect());
    uint32_t distant = host.AddEdit(form, 65437, "", Rect());
    std::map<int, uint32_t> handles = {{12, edit}, {0, zero}, {65437, distant}};
    const ReferenceCase cases[] = {
        {"%F001.C012", 12, true},  {"%FABC.C012", 12, true},  {"%F001.C12x", 12, true},
        {"%F001.Cxyz", 0, true},   {"%F001.C-99", 65437, true}, {"%F001.C099", 99, false},
        {"%F001.C12", -1, false},  {"%F001.C0123", -1, false}, {"%f001.C012", -1, false},
        {"%F001,C012", -1, false}, {"%F001.c012", -1, false},  {"#F001.C012", -1, false},
        {"", -1, false},
    };
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(std::string("EDITCTRL ") + c.text);
        host.ClearCalls();
        host.Record(true);
        uint32_t picker = MakePicker({{"EDITCTRL", c.text}});
        host.Record(false);
        std::vector<std::string> asked;
        for (const ServiceCall& call : host.Calls())
            if (call.Slot == SLOT_CONTROL_FROM_NUMBER) asked.push_back(call.Brief());
        if (c.asked < 0) {
            EXPECT_TRUE(asked.empty());
        } else {
            EXPECT_THAT(asked, ElementsAre("ControlFromNumber " + std::to_string(c.asked)));
        }
        PickerRecordView expected = Defaults();
        if (c.bound) expected.EditCtrl = handles[c.asked];
        EXPECT_EQ(Fields(Record(picker)), Fields(expected));
        host.DestroyInstance(picker);
    }
}


TEST_F(LoadedModule, DestroyFreesTheRecordOnceAndASecondDestroyOnlyAsks) {
    uint32_t picker = MakePicker({{"FORMTITLE", "Start"}});
    uintptr_t record = (uintptr_t)host.InstanceData(picker);
    host.Record(true);
    host.DestroyInstance(picker);
    EXPECT_THAT(host.Briefs(), ElementsAre("GetInstanceData", "MemFree", "SetInstanceData 0"));
    ASSERT_EQ(host.Calls().size(), 3u);
    EXPECT_EQ(host.Calls()[1].Args[0], record);
    EXPECT_EQ(host.InstanceData(picker), nullptr);
    EXPECT_EQ(host.Memory().Live().size(), 1u);  // the globals block alone

    host.ClearCalls();
    host.DestroyInstance(picker);
    EXPECT_THAT(host.Briefs(), ElementsAre("GetInstanceData"));
}


TEST_F(LoadedModule, InstancesKeepTheirOwnRecords) {
    uint32_t first = MakePicker({{"FORMTITLE", "First"}, {"HMODE", "8"}});
    uint32_t second = MakePicker({{"FORMTITLE", "Second"}, {"EDITCTRL", "%F001.C013"}});
    EXPECT_NE(host.InstanceData(first), host.InstanceData(second));
    PickerRecordView a = Defaults(), b = Defaults();
    strcpy(a.FormTitle, "First");
    a.HMode = 8;
    strcpy(b.FormTitle, "Second");
    b.EditCtrl = other;
    EXPECT_EQ(Fields(Record(first)), Fields(a));
    EXPECT_EQ(Fields(Record(second)), Fields(b));
    host.DestroyInstance(first);
    EXPECT_EQ(Fields(Record(second)), Fields(b));
}


TEST_F(LoadedModule, CreateWithoutMemoryRegistersNothing) {
    host.Record(true);
    host.Memory().FailAllocation(1);
    uint32_t picker = MakePicker({{"FORMTITLE", "Start"}, {"STARTPOS", "3"}});
    EXPECT_THAT(host.Briefs(), ElementsAre("MemAlloc 60"));
    EXPECT_EQ(host.InstanceData(picker), nullptr);

    host.ClearCalls();
    host.DestroyInstance(picker);
    EXPECT_THAT(host.Briefs(), ElementsAre("GetInstanceData"));

    // The next allocation works again, and so does the next instance.
    uint32_t next = MakePicker({{"STARTPOS", "3"}});
    PickerRecordView expected = Defaults();
    expected.StartPos = 2;
    EXPECT_EQ(Fields(Record(next)), Fields(expected));
}

}  // namespace
