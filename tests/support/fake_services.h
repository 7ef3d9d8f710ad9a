// fake_services.h: the one stand-in for the host's services table that the
// unit tests, the counting programs and the benchmarks put behind entry 1.
// Every service answers from one State and none of them reaches the heap,
// so what is timed or counted is the module's own work; the few that take
// part in a check (the record handed out, the control's text, the blocks)
// keep a count of their calls.
//
//   fakehost::Reset();                      // a fresh state, bound record
//   HostServices table = fakehost::Table(); // every service the module uses
//   fakehost::Install(&g_ExtLinkage, &table);
//
// Blocks come from a small fixed pool; GuardedAlloc and GuardedFree, for the
// text functions' tests, take them from the heap instead, with guard bytes
// behind each, so that a write past a block shows when it is freed, and
// MallocBlock and FreeBlock are the heap's own, for the text timings.
#ifndef TESTS_SUPPORT_FAKE_SERVICES_H
#define TESTS_SUPPORT_FAKE_SERVICES_H

#include <stdlib.h>
#include <string.h>

#include <map>
#include <vector>

#include "instance/instance.h"
#include "linkage/host_services.h"
#include "linkage/linkage.h"

namespace fakehost {

const uint32_t EDIT_CONTROL = 0x00C0FFEEu;  // the bound edit control's handle
const uint32_t EDIT_FOCUS = 0x51000012u;    // its focus value
const uint32_t OTHER_FOCUS = 0x51000013u;   // another control's focus value

enum { TEXT_SIZE = 400, POOL_BLOCKS = 8, POOL_BLOCK_SIZE = 64 };

// What the fake host holds and saw.
struct State {
    PickerInstance record;
    PickerInstance* current;    // what GetInstanceData hands out (null: no record)
    int instanceQueries;        // CountedGetInstanceData calls
    uint32_t focus;             // GetFocusControl's answer
    uint8_t hitInside;          // HitTestControl's answer
    char text[TEXT_SIZE];       // what GetControlText hands out
    bool textOut;               // handed out and not yet given back
    int textReads;              // GetControlText calls
    char written[TEXT_SIZE];    // what the last SetControlText wrote
    int textChanges;            // AfterTextChange calls
    int memAllocs;              // MemAlloc calls
    int memFrees;               // MemFree calls
    uint32_t lastSize;          // the size of the last MemAlloc
    bool failAlloc;             // MemAlloc answers null
    int strayFrees;             // MemFree of a block the pool did not hand out
    unsigned char pool[POOL_BLOCKS][POOL_BLOCK_SIZE];
    bool inUse[POOL_BLOCKS];
    int next;                   // where the pool looks first
};

inline State g_state;

inline State& TheState() { return g_state; }

/* ---- The services ------------------------------------------------------ */

inline int32_t SetEntry(ExtLinkage* link, int32_t index, uintptr_t value) {
    link->Entry[index] = value;
    return 1;
}
inline uint32_t QueryContext(ExtLinkage*) { return 0x7E570001u; }
inline void* GetInstanceData(ExtLinkage*) { return g_state.current; }
inline void* CountedGetInstanceData(ExtLinkage*) {
    g_state.instanceQueries++;
    return g_state.current;
}
inline uint32_t ControlKey(uint32_t control, int32_t) {
    return control == EDIT_CONTROL ? EDIT_FOCUS : 0;
}
inline char* GetControlText(uint32_t) {
    g_state.textOut = true;
    g_state.textReads++;
    return g_state.text;
}
inline uint32_t GetFocusControl(void) { return g_state.focus; }
inline void AfterTextChange(ExtLinkage*, uint32_t) { g_state.textChanges++; }
// Bits set in every byte of the register but the lowest, above a result of
// which only the low byte counts: a reader that does not mask it fails.
const uintptr_t HIGH_BITS = (uintptr_t)0xA5A5A5A5A5A5A500ull;
inline uintptr_t HitTestControl(uint32_t, uint16_t, uint16_t) { return HIGH_BITS | g_state.hitInside; }
inline void SetControlText(uint32_t, const char* text, uint16_t length) {
    size_t n = length < TEXT_SIZE - 1 ? length : TEXT_SIZE - 1;
    memcpy(g_state.written, text, n);
    g_state.written[n] = '\0';
}

// A free block of the pool, or null when the request is too large or every
// block is out.
inline void* MemAlloc(uint32_t size) {
    State& s = g_state;
    s.memAllocs++;
    s.lastSize = size;
    if (s.failAlloc || size > POOL_BLOCK_SIZE) return nullptr;
    for (int i = 0; i < POOL_BLOCKS; i++) {
        int b = (s.next + i) % POOL_BLOCKS;
        if (s.inUse[b]) continue;
        s.inUse[b] = true;
        s.next = (b + 1) % POOL_BLOCKS;
        return s.pool[b];
    }
    return nullptr;
}

inline void MemFree(void* block) {
    State& s = g_state;
    s.memFrees++;
    if (block == s.text) {
        s.textOut = false;
        return;
    }
    for (int b = 0; b < POOL_BLOCKS; b++) {
        if (block == s.pool[b] && s.inUse[b]) {
            s.inUse[b] = false;
            return;
        }
    }
    s.strayFrees++;
}

// Blocks of the pool still out.
inline int BlocksOut() {
    int n = 0;
    for (bool used : g_state.inUse) n += used;
    return n;
}

/* ---- Heap blocks --------------------------------------------------------- */

// Plain heap blocks, uncounted, for timings that free the module's text with
// free() as their baseline does.
inline void* MallocBlock(uint32_t size) { return malloc(size); }
inline void FreeBlock(void* block) { free(block); }

// Heap blocks with guards.

constexpr size_t GUARD = 16;
constexpr unsigned char GUARD_BYTE = 0xA5;

struct Ledger {
    std::map<void*, uint32_t> live;  // blocks handed out and not freed
    std::vector<void*> overrun;      // blocks whose guard was written
    int strayFrees = 0;              // frees of blocks not handed out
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

inline void* GuardedAlloc(uint32_t size) {
    g_state.memAllocs++;
    g_state.lastSize = size;
    if (g_state.failAlloc) return nullptr;
    unsigned char* block = (unsigned char*)malloc(size + GUARD);
    memset(block, 0xCC, size);
    memset(block + size, GUARD_BYTE, GUARD);
    TheLedger().live[block] = size;
    return block;
}

inline void GuardedFree(void* block) {
    g_state.memFrees++;
    Ledger& l = TheLedger();
    auto it = l.live.find(block);
    if (it == l.live.end()) {
        l.strayFrees++;
        return;
    }
    if (!GuardIntact(block, it->second)) l.overrun.push_back(block);
    l.live.erase(it);
    free(block);
}

// Frees what is still out; true when every guard was intact.
inline bool ReleaseGuarded() {
    Ledger& l = TheLedger();
    bool intact = true;
    for (auto& block : l.live) {
        if (!GuardIntact(block.first, block.second)) intact = false;
        free(block.first);
    }
    l.live.clear();
    return intact;
}

/* ---- Setting up -------------------------------------------------------- */

// A fresh state with the record handed out, bound to EDIT_CONTROL, enabled,
// the picker's time of day in "h:mm tt", the hour list opening at 4.
inline void Reset() {
    memset(&g_state, 0, sizeof g_state);
    g_state.current = &g_state.record;
    g_state.record.EditCtrl = EDIT_CONTROL;
    g_state.record.TimeFormat = 1;
    g_state.record.Enabled = 1;
    g_state.record.StartPos = 4;
    TheLedger() = Ledger();
}

// Every service the module calls, answered from the state.
inline HostServices Table() {
    HostServices t{};
    t.SetEntry = SetEntry;
    t.QueryContext = QueryContext;
    t.GetInstanceData = GetInstanceData;
    t.ControlKey = ControlKey;
    t.GetControlText = GetControlText;
    t.GetFocusControl = GetFocusControl;
    t.AfterTextChange = AfterTextChange;
    t.HitTestControl = HitTestControl;
    t.SetControlText = SetControlText;
    t.MemFree = MemFree;
    t.MemAlloc = MemAlloc;
    return t;
}

inline void Install(ExtLinkage* link, const HostServices* table) {
    link->Entry[ENTRY_SERVICES] = (uintptr_t)table;
}

// A message for the filter: its number and wParam, every other field 0.
inline MSG Message(UINT number, WPARAM wParam) {
    MSG message;
    memset(&message, 0, sizeof message);
    message.message = number;
    message.wParam = wParam;
    return message;
}

}  // namespace fakehost

#endif
