// A stretch of DRAM that can be given faults. It is slow, and no code can run from it: keep it small.
#pragma once

#include "sim/devices/system_control.h"

namespace sim {

class FaultyDram : public Device {
public:
    FaultyDram(Board& board, uint32_t base, uint32_t bytes)
        : cells_(board.memory.cells()), clock_(board.clock), system_control_(board.get<SystemControl>()) {
        board.memory.map(
            base, bytes, [=, this](uint32_t offset, int size) { return read(base + offset, size); },
            [=, this](uint32_t offset, int size, uint32_t value) { write(base + offset, size, value); });
    }

    // Some bits of the byte at an address. With no bits the fault is absent.
    struct Bits {
        uint32_t address = 0;
        uint8_t mask = 0;

        uint8_t at(uint32_t cell) const { return cell == address ? mask : 0; }
    };

    Bits stuck_at_zero;
    Bits stuck_at_one;

    // Address lines that are shorted together: one that is low pulls the others down.
    uint32_t shorted_lines = 0;

    // When the aggressor goes from 0 to 1, so does the victim.
    Bits aggressor;
    Bits victim;

    // A weak cell: these bits of it lose their charge, and read 0, once `retention` has passed since the cell
    // was last written.
    Bits weak;
    Time retention = 100 * millisecond;

    // Reading this byte signals a parity error.
    std::optional<uint32_t> bad_parity;

    // See every access, and may bring faults on or off.
    std::function<void(uint32_t address)> on_read;
    std::function<void(uint32_t address, uint32_t value)> on_write;

private:
    uint32_t cell_of(uint32_t address) const {
        return (address & shorted_lines) == shorted_lines ? address : address & ~shorted_lines;
    }

    uint32_t read(uint32_t address, int size) {
        if (on_read) on_read(address);
        uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const uint32_t cell = cell_of(address + i);
            if (cell == bad_parity) system_control_.signal_parity_error();
            if (weak.at(cell) && clock_.now() - weak_written_at_ > retention) cells_[cell] &= ~weak.mask;
            value |= ((cells_[cell] & ~stuck_at_zero.at(cell)) | stuck_at_one.at(cell)) << 8 * i;
        }
        return value;
    }

    void write(uint32_t address, int size, uint32_t value) {
        if (on_write) on_write(address, value);
        for (int i = 0; i < size; ++i, value >>= 8) {
            const uint32_t cell = cell_of(address + i);
            if (value & ~cells_[cell] & aggressor.at(cell)) cells_[victim.address] |= victim.mask;
            if (weak.at(cell)) weak_written_at_ = clock_.now();
            cells_[cell] = value;
        }
    }

    std::span<uint8_t> cells_;
    Clock& clock_;
    SystemControl& system_control_;
    Time weak_written_at_ = 0;
};

}  // namespace sim
