// ledger.h: the host's memory ledger. Every block handed to the module
// (MemAlloc, GetControlText, NextStringArg) is written down with what handed
// it out; each must come back exactly once through MemFree. Freed blocks are
// kept (poisoned) until the ledger goes, so an address is never reused and a
// second free is always recognised. A guard band after each block catches
// writes past its end.
#ifndef SFXHOST_LEDGER_H
#define SFXHOST_LEDGER_H

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

namespace sfxhost {

// One block as the ledger knows it.
struct Block {
    void* Address = nullptr;
    uint32_t Size = 0;
    std::string Origin;   // what handed it out: "MemAlloc(60)", "GetControlText(0x4A001357)"
    uint64_t Serial = 0;  // 1 for the first block handed out, and so on
    bool Freed = false;
};

class Ledger {
public:
    // Bytes a new MemAlloc block is filled with, so that a block used without
    // being initialised shows; bytes of a freed block; the guard band.
    static constexpr uint8_t FRESH_BYTE = 0xA5;
    static constexpr uint8_t FREED_BYTE = 0xDD;
    static constexpr uint8_t GUARD_BYTE = 0xFD;
    static constexpr size_t GUARD_SIZE = 16;

    Ledger() = default;
    ~Ledger();
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    // A block for MemAlloc, filled with FRESH_BYTE; null when the switch
    // says this allocation fails.
    void* Allocate(uint32_t size, const std::string& origin);
    // A block holding a copy of the text and its terminator, for the services
    // that hand strings to the module. These never fail.
    char* HandOver(const std::string& text, const std::string& origin);
    // Takes a block back. False, with the problem described, for a block the
    // ledger never handed out, one freed already, or one whose guard band was
    // overwritten (that block is freed all the same).
    bool Free(void* block, std::string* problem);

    // The nth MemAlloc from now (1: the next one) yields null; 0 switches
    // failing off. Only Allocate counts.
    void FailAllocation(int nth);
    int Allocations() const;  // Allocate calls so far, failed ones included

    bool IsLive(const void* block) const;
    const Block* Find(const void* block) const;  // live or freed; null if unknown
    std::vector<Block> Live() const;             // blocks not yet given back
    // Blocks still live whose guard band was overwritten.
    std::vector<Block> Overrun() const;
    size_t HandedOut() const;                    // blocks handed out in all

    // Descriptions of every block still live: "leaked: MemAlloc(60) #3 at 0x...".
    std::vector<std::string> Leaks() const;

    // Forgets every block and releases their memory; the counts and the
    // failing switch start again as in a new ledger.
    void Reset();

private:
    bool GuardIntact(const Block& block) const;
    void* Take(uint32_t size, const std::string& origin);

    std::map<const void*, Block> blocks_;
    uint64_t serial_ = 0;
    int allocations_ = 0;
    int fail_at_ = 0;  // allocation number that fails; 0: none
};

}  // namespace sfxhost

#endif
