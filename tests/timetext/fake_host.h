// fake_host.h: a host-services table with only MemAlloc and MemFree, hung
// into entry 1 of the linkage record for the length of one test. Every block
// carries guard bytes behind the size asked for, so a write past the block
// shows up when it is freed or when the test ends.
#ifndef TIMETEXT_FAKE_HOST_H
#define TIMETEXT_FAKE_HOST_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <vector>

#include "coredll_auto.h"
#include "linkage/host_services.h"

namespace fakehost {

constexpr size_t GUARD = 16;
constexpr unsigned char GUARD_BYTE = 0xA5;

struct Ledger {
    int allocs = 0;                       // MemAlloc calls
    int frees = 0;                        // MemFree calls
    bool failAlloc = false;               // MemAlloc returns null
    uint32_t lastSize = 0;                // size of the last request
    std::map<void*, uint32_t> live;       // blocks handed out and not freed
    std::vector<void*> overrun;           // blocks whose guard was written
};

inline Ledger& TheLedger() {
    static Ledger ledger;
    return ledger;
}

inline bool GuardIntact(void* block, uint32_t size) {
    const unsigned char* p = (const unsigned char*)block + size;
    for (size_t i = 0; i < GUARD; i++)
        if (p[i] != GUARD_BYTE) return false;
    return true;
}

inline void* MemAlloc(uint32_t size) {
    Ledger& l = TheLedger();
    l.allocs++;
    l.lastSize = size;
    if (l.failAlloc) return nullptr;
    unsigned char* block = (unsigned char*)malloc(size + GUARD);
    memset(block, 0xCC, size);
    memset(block + size, GUARD_BYTE, GUARD);
    l.live[block] = size;
    return block;
}

inline void MemFree(void* block) {
    Ledger& l = TheLedger();
    l.frees++;
    auto it = l.live.find(block);
    ASSERT_NE(it, l.live.end()) << "MemFree of a block not handed out";
    if (!GuardIntact(block, it->second)) l.overrun.push_back(block);
    l.live.erase(it);
    free(block);
}

}  // namespace fakehost


// Installs the fake table before each test, and after it checks that every
// block came back unharmed. Leaves the layer's clock and locale at defaults.
class HostTest : public ::testing::Test {
protected:
    HostServices table{};

    void SetUp() override {
        fakehost::TheLedger() = fakehost::Ledger();
        table.MemAlloc = &fakehost::MemAlloc;
        table.MemFree = &fakehost::MemFree;
        g_ExtLinkage.Entry[ENTRY_SERVICES] = (uintptr_t)&table;
        AutoResetTimeAndLocale();
    }

    void TearDown() override {
        fakehost::Ledger& l = fakehost::TheLedger();
        for (auto& block : l.live) {
            EXPECT_TRUE(fakehost::GuardIntact(block.first, block.second))
                << "write past a block of " << block.second << " bytes";
            free(block.first);
        }
        EXPECT_TRUE(l.overrun.empty()) << "a freed block had been written past its end";
        l.live.clear();
        g_ExtLinkage.Entry[ENTRY_SERVICES] = 0;
        AutoResetTimeAndLocale();
    }

    // Takes a block the code under test handed out, frees it through the host.
    void Release(void* block) { table.MemFree(block); }
};

#endif
