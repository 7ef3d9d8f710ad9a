// ledger.cpp: the host's memory ledger.
#include "sfxhost/ledger.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace sfxhost {

namespace {

std::string Address(const void* p) {
    char text[32];
    snprintf(text, sizeof text, "%p", p);
    return text;
}

std::string Describe(const Block& block) {
    return block.Origin + " #" + std::to_string(block.Serial) + " at " + Address(block.Address);
}

}  // namespace


Ledger::~Ledger() {
    Reset();
}


void* Ledger::Take(uint32_t size, const std::string& origin) {
    uint8_t* memory = (uint8_t*)malloc((size_t)size + GUARD_SIZE);
    if (!memory) return nullptr;
    memset(memory + size, GUARD_BYTE, GUARD_SIZE);
    Block block;
    block.Address = memory;
    block.Size = size;
    block.Origin = origin;
    block.Serial = ++serial_;
    blocks_[memory] = block;
    return memory;
}


void* Ledger::Allocate(uint32_t size, const std::string& origin) {
    ++allocations_;
    if (fail_at_ != 0 && allocations_ == fail_at_) return nullptr;
    void* block = Take(size, origin);
    if (block) memset(block, FRESH_BYTE, size);
    return block;
}


char* Ledger::HandOver(const std::string& text, const std::string& origin) {
    char* block = (char*)Take((uint32_t)text.size() + 1, origin);
    if (block) memcpy(block, text.c_str(), text.size() + 1);
    return block;
}


bool Ledger::GuardIntact(const Block& block) const {
    const uint8_t* guard = (const uint8_t*)block.Address + block.Size;
    for (size_t i = 0; i < GUARD_SIZE; ++i)
        if (guard[i] != GUARD_BYTE) return false;
    return true;
}


bool Ledger::Free(void* address, std::string* problem) {
    auto found = blocks_.find(address);
    if (found == blocks_.end()) {
        if (problem) *problem = "MemFree of a block the host never handed out: " + Address(address);
        return false;
    }
    Block& block = found->second;
    if (block.Freed) {
        if (problem) *problem = "MemFree of a block freed before: " + Describe(block);
        return false;
    }
    bool intact = GuardIntact(block);
    block.Freed = true;
    memset(block.Address, FREED_BYTE, block.Size);
    if (!intact) {
        if (problem) *problem = "written past the end of " + Describe(block);
        return false;
    }
    return true;
}


void Ledger::FailAllocation(int nth) {
    fail_at_ = nth > 0 ? allocations_ + nth : 0;
}


int Ledger::Allocations() const {
    return allocations_;
}


bool Ledger::IsLive(const void* address) const {
    auto found = blocks_.find(address);
    return found != blocks_.end() && !found->second.Freed;
}


const Block* Ledger::Find(const void* address) const {
    auto found = blocks_.find(address);
    return found == blocks_.end() ? nullptr : &found->second;
}


std::vector<Block> Ledger::Live() const {
    std::vector<Block> live;
    for (const auto& entry : blocks_)
        if (!entry.second.Freed) live.push_back(entry.second);
    return live;
}


std::vector<Block> Ledger::Overrun() const {
    std::vector<Block> overrun;
    for (const auto& entry : blocks_)
        if (!entry.second.Freed && !GuardIntact(entry.second)) overrun.push_back(entry.second);
    return overrun;
}


size_t Ledger::HandedOut() const {
    return blocks_.size();
}


std::vector<std::string> Ledger::Leaks() const {
    std::vector<Block> live = Live();
    // In the order they were handed out, which reads better than by address.
    std::sort(live.begin(), live.end(),
              [](const Block& a, const Block& b) { return a.Serial < b.Serial; });
    std::vector<std::string> leaks;
    for (const Block& block : live) leaks.push_back("leaked: " + Describe(block));
    return leaks;
}


void Ledger::Reset() {
    for (auto& entry : blocks_) free(entry.second.Address);
    blocks_.clear();
    serial_ = 0;
    allocations_ = 0;
    fail_at_ = 0;
}

}  // namespace sfxhost
