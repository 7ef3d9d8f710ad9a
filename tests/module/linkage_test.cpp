// The linkage record and the module's load and unload, seen from the host.
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "module_fixture.h"

using namespace sfxhost;
using namespace moduletest;
using ::testing::ElementsAre;

namespace {

const size_t W = sizeof(uintptr_t);  // the record's word: 4 bytes on 32-bit targets


// The record as the system loads it, word by word.
std::vector<uint64_t> InitialWords() {
    std::vector<uint64_t> words(LINKAGE_WORDS, 0);
    words[2] = 0x53465800u;  // tag
    words[3] = 15;           // entry 0
    words[19] = 0xFFFFFFFFu; // entry 16
    return words;
}


std::vector<uint8_t> LittleEndian(const std::vector<uint64_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint64_t word : words)
        for (size_t i = 0; i < W; ++i) bytes.push_back((uint8_t)(word >> (8 * i)));
    return bytes;
}


std::string HexBytes(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    std::string text;
    char two[4];
    for (size_t i = from; i < from + count && i < bytes.size(); ++i) {
        snprintf(two, sizeof two, "%02x ", bytes[i]);
        text += two;
    }
    return text;
}


TEST_F(OpenModule, RecordBeforeLoadIsTheDocumentedBytes) {
    std::vector<uint8_t> bytes = host.LinkageBytes();
    ASSERT_EQ(bytes.size(), 20 * W);
    std::vector<uint8_t> expected = LittleEndian(InitialWords());
    for (size_t word = 0; word < LINKAGE_WORDS; ++word)
        EXPECT_EQ(HexBytes(bytes, word * W, W), HexBytes(expected, word * W, W))
            << "word " << word << " at offset " << word * W;
    if (W == 4) {
        // The 32-bit layout, offset by offset.
        EXPECT_EQ(bytes.size(), 80u);
        EXPECT_EQ(HexBytes(bytes, 8, 4), "00 58 46 53 ");
        EXPECT_EQ(HexBytes(bytes, 12, 4), "0f 00 00 00 ");
        EXPECT_EQ(HexBytes(bytes, 76, 4), "ff ff ff ff ");
    }
}


TEST_F(OpenModule, LoadSetsTheSixEntriesAndNothingElse) {
    std::vector<uint8_t> before = host.LinkageBytes();
    ASSERT_EQ(host.Start(), 1);
    const LinkageView* after = host.Linkage();
    std::vector<uint64_t> initial = InitialWords();

    EXPECT_EQ(after->Header[0], 0u);
    EXPECT_EQ(after->Header[1], 0u);
    EXPECT_EQ(after->Tag, LINKAGE_TAG);
    EXPECT_EQ(after->Entry[ENTRY_SERVICES], (uintptr_t)host.Services());
    const int set[] = {ENTRY_GLOBALS, ENTRY_UNLOAD, ENTRY_CREATE, ENTRY_DESTROY, ENTRY_FILTER,
                       ENTRY_METHOD};
    for (int i = 0; i < LINKAGE_ENTRIES; ++i) {
        bool is_set = std::find(std::begin(set), std::end(set), i) != std::end(set);
        if (is_set) {
            EXPECT_NE(after->Entry[i], 0u) << "entry " << i;
        } else if (i != ENTRY_SERVICES) {
            EXPECT_EQ(after->Entry[i], initial[3 + i]) << "entry " << i;
        }
    }
    // Five distinct handlers and the block; the handlers as the host read them.
    for (int a : set) {
        for (int b : set) {
            if (a < b) {
                EXPECT_NE(after->Entry[a], after->Entry[b]) << a << " vs " << b;
            }
        }
    }
    for (int entry : {ENTRY_UNLOAD, ENTRY_CREATE, ENTRY_DESTROY, ENTRY_FILTER, ENTRY_METHOD})
        EXPECT_EQ(host.Handler(entry), after->Entry[entry]) << "entry " << entry;
    EXPECT_EQ(before.size(), host.LinkageBytes().size());
}


TEST_F(OpenModule, LoadAllocatesThenRegistersInOrder) {
    host.Record(true);
    ASSERT_EQ(host.Start(), 1);
    EXPECT_THAT(host.Briefs(), ElementsAre("MemAlloc 12", "SetEntry 2", "SetEntry 14", "SetEntry 4",
                                           "SetEntry 5", "SetEntry 8", "SetEntry 13"));
    const std::vector<ServiceCall>& calls = host.Calls();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[1].Args[2], calls[0].Result) << "entry 2 holds the block MemAlloc gave";
    for (const ServiceCall& call : calls) {
        if (call.Slot == SLOT_SET_ENTRY) {
            EXPECT_EQ(call.Args[0], (uintptr_t)host.Linkage()) << call.Brief();
        }
    }
}


TEST_F(OpenModule, GlobalsBlockHoldsItsInitialValues) {
    ASSERT_EQ(host.Start(), 1);
    const void* block = (const void*)host.Entry(ENTRY_GLOBALS);
    ASSERT_TRUE(host.Memory().IsLive(block));
    ASSERT_EQ(host.Memory().Find(block)->Size, sizeof(GlobalsView));
    GlobalsView globals;
    memcpy(&globals, block, sizeof globals);
    EXPECT_EQ((uint32_t)globals.DefaultTimeFormat, 0x80000000u);
    EXPECT_EQ(globals.InitHour, 0);
    EXPECT_EQ(globals.InitMinute, 0);
}


TEST_F(OpenModule, UnloadFreesTheBlockOnceAndASecondUnloadCallsNothing) {
    ASSERT_EQ(host.Start(), 1);
    uintptr_t block = host.Entry(ENTRY_GLOBALS);
    std::vector<uintptr_t> handlers;
    for (int entry : {ENTRY_UNLOAD, ENTRY_CREATE, ENTRY_DESTROY, ENTRY_FILTER, ENTRY_METHOD})
        handlers.push_back(host.Entry(entry));

    host.Record(true);
    host.CallUnload();
    EXPECT_THAT(host.Briefs(), ElementsAre("MemFree", "SetEntry 2"));
    ASSERT_EQ(host.Calls().size(), 2u);
    EXPECT_EQ(host.Calls()[0].Args[0], block);
    EXPECT_EQ(host.Calls()[1].Args[2], 0u);
    EXPECT_EQ(host.Entry(ENTRY_GLOBALS), 0u);
    EXPECT_TRUE(host.Memory().Live().empty());
    size_t i = 0;
    for (int entry : {ENTRY_UNLOAD, ENTRY_CREATE, ENTRY_DESTROY, ENTRY_FILTER, ENTRY_METHOD})
        EXPECT_EQ(host.Entry(entry), handlers[i++]) << "entry " << entry << " is left as it was";

    host.ClearCalls();
    host.CallUnload();
    EXPECT_TRUE(host.Calls().empty());
    EXPECT_TRUE(host.Violations().empty());
}


TEST_F(OpenModule, LoadWithoutMemoryStillRegistersItsHandlers) {
    host.Record(true);
    host.Memory().FailAllocation(1);
    ASSERT_EQ(host.Start(), 1);
    EXPECT_THAT(host.Briefs(), ElementsAre("MemAlloc 12", "SetEntry 14", "SetEntry 4", "SetEntry 5",
                                           "SetEntry 8", "SetEntry 13"));
    EXPECT_EQ(host.Entry(ENTRY_GLOBALS), 0u);
    for (int entry : {ENTRY_UNLOAD, ENTRY_CREATE, ENTRY_DESTROY, ENTRY_FILTER, ENTRY_METHOD})
        EXPECT_NE(host.Handler(entry), 0u) << "entry " << entry;

    // With no block the unload has nothing to give back.
    host.ClearCalls();
    host.CallUnload();
    EXPECT_TRUE(host.Calls().empty());
}


TEST_F(OpenModule, InstancesStillWorkAfterALoadWithoutMemory) {
    host.Memory().FailAllocation(1);
    ASSERT_EQ(host.Start(), 1);
    int form = host.AddForm("Form");
    uint32_t picker = host.AddExtension(form, 3, {{"STARTPOS", "2"}});
    ASSERT_TRUE(host.CreateInstance(picker));
    const void* record = host.InstanceData(picker);
    ASSERT_NE(record, nullptr);
    PickerRecordView view;
    memcpy(&view, record, sizeof view);
    EXPECT_EQ(view.StartPos, 1);
    EXPECT_EQ(view.Enabled, 1);
    host.DestroyInstance(picker);
    EXPECT_EQ(host.InstanceData(picker), nullptr);
}


TEST(ModuleReload, EachLoadStartsFromTheInitialRecord) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Host host;
        ASSERT_TRUE(host.Open(MODULE_FILE)) << host.LoadError();
        EXPECT_EQ(host.LinkageBytes(), LittleEndian(InitialWords()));
        ASSERT_EQ(host.Start(), 1);
        host.Unload();
        EXPECT_EQ(host.Verdict(), "clean");
    }
}

}  // namespace
