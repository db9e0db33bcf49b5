// A fault: one processor's writes to a range of memory never arrive, as behind a broken write buffer or a bus
// interface that drops its write cycles. Its reads, and the other processors' writes, are unharmed.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class LostWrites : public Device {
public:
    LostWrites(Board& board, int processor, uint32_t address, uint32_t bytes)
        : board_(board), processor_(processor), address_(address) {
        window_ = board.memory.map(
            address, bytes,
            [this](uint32_t offset, int size) {
                return board_.memory.read(address_ + offset, size, window_);
            },
            [this](uint32_t offset, int size, uint32_t value) {
                if (!broken || board_.running_index() != processor_)
                    board_.memory.write(address_ + offset, size, value, window_);
            });
    }

    bool broken = true;

private:
    Board& board_;
    int processor_;
    uint32_t address_;
    Memory::Id window_;
};

}  // namespace sim
