// A fault: one processor's cache holds a line of memory and misses what the others write to it.
#pragma once

#include "sim/bios/cache_service.h"

namespace sim {

// Lays a window over one line of memory and gives one processor an old copy of it, while the
// others see memory itself. The copy is taken when the object is made and never loaded again, so
// it stays stale even after the cache was off for a while.
class StaleCacheLine : public Device {
public:
    static constexpr uint32_t size = 32;

    StaleCacheLine(Board& board, int processor, uint32_t address)
        : board_(board),
          cache_(board.get<CacheService>()),
          processor_(processor),
          address_(address),
          copy_(board.memory.read_bytes(address, size)) {
        window_ = board.memory.map(
            address, size, [this](uint32_t offset, int bytes) { return read(offset, bytes); },
            [this](uint32_t offset, int bytes, uint32_t value) { write(offset, bytes, value); });
    }

    bool misses_own_writes = false;

private:
    // The copy counts only while that processor is the one running and has its cache enabled.
    bool in_use() const { return cache_.enabled_on(processor_) && board_.running_index() == processor_; }

    uint32_t read(uint32_t offset, int bytes) {
        // Passing window_ takes the access to what lies beneath this window instead of back into
        // it.
        if (!in_use()) return board_.memory.read(address_ + offset, bytes, window_);
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= copy_[offset + i] << 8 * i;
        return value;
    }

    void write(uint32_t offset, int bytes, uint32_t value) {
        // Memory gets each write, whoever makes it. The copy follows only for the processor's own
        // writes, and not even then with misses_own_writes.
        board_.memory.write(address_ + offset, bytes, value, window_);
        if (!in_use() || misses_own_writes) return;
        for (int i = 0; i < bytes; ++i) copy_[offset + i] = value >> 8 * i;
    }

    Board& board_;
    CacheService& cache_;
    int processor_;
    uint32_t address_;
    std::vector<uint8_t> copy_;
    Memory::Id window_;
};

}  // namespace sim
