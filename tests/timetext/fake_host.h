// fake_host.h: the text functions' fixture: the shared fake services table
// with heap blocks behind guard bytes, hung into entry 1 of the linkage
// record for the length of one test, so that a write past a block shows up
// when it is freed or when the test ends.
#ifndef TIMETEXT_FAKE_HOST_H
#define TIMETEXT_FAKE_HOST_H

#include <gtest/gtest.h>

#include "coredll_auto.h"
#include "fake_services.h"

// Installs the table before each test, and after it checks that every
// block came back unharmed. Leaves the layer's clock and locale at defaults.
class HostTest : public ::testing::Test {
protected:
    HostServices table{};

    void SetUp() override {
        fakehost::Reset();
        table.MemAlloc = &fakehost::GuardedAlloc;
        table.MemFree = &fakehost::GuardedFree;
        fakehost::Install(&g_ExtLinkage, &table);
        AutoResetTimeAndLocale();
    }

    void TearDown() override {
        fakehost::Ledger& l = fakehost::TheLedger();
        EXPECT_EQ(l.strayFrees, 0) << "MemFree of a block not handed out";
        EXPECT_TRUE(l.overrun.empty()) << "a freed block had been written past its end";
        EXPECT_TRUE(fakehost::ReleaseGuarded()) << "write past a block still held";
        fakehost::Install(&g_ExtLinkage, nullptr);
        AutoResetTimeAndLocale();
    }

    // Takes a block the code under test handed out, frees it through the host.
    void Release(void* block) { table.MemFree(block); }
};

#endif
