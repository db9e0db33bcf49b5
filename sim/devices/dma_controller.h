// The first 8237 DMA controller, as far as software-requested block writes to memory go.
#pragma once

#include <utility>

#include "sim/machine/board.h"

namespace sim {

// A transfer runs in full inside the write to the request port and takes no clock time. Address,
// count, page and mode must be set before it, with the flip-flop cleared ahead of the address and
// count bytes.
class DmaController : public Device {
public:
    explicit DmaController(Board& board) : memory_(board.memory) {
        // Reading the status gives the bits of the finished channels and clears them.
        board.ports.map(
            0x00, 16,
            [this](uint16_t port) { return port == status ? std::exchange(terminal_counts_, 0) : 0xFF; },
            [this](uint16_t port, uint8_t value) { write(port, value); });
        // In channel order, 0 to 3.
        constexpr uint16_t page_ports[] = {0x87, 0x83, 0x81, 0x82};
        for (int i = 0; i < 4; ++i) {
            board.ports.map(page_ports[i], 1, nullptr,
                            [=, this](uint16_t, uint8_t page) { channels_[i].page = page; });
        }
    }

    // No device drives the bus in such a transfer, so memory gets what floats there.
    uint8_t bus_value = 0xFF;
    // The channel still reports its terminal count, unlike with `dead`.
    bool writes_lost = false;
    bool dead = false;

private:
    enum Port { status = 0x08, request = 0x09, mode = 0x0B, clear_flip_flop = 0x0C };

    struct Channel {
        uint16_t address_and_count[2];
        uint8_t page;
        uint8_t mode;
    };

    void write(uint16_t port, uint8_t value) {
        if (port < status) {
            uint16_t& word = channels_[port / 2].address_and_count[port % 2];
            // One flip-flop serves all channels: after a clear, 34h and then 12h to port 2 make
            // channel 1's address 1234h.
            word = high_byte_next_ ? (word & 0xFF) | value << 8 : (word & 0xFF00) | value;
            high_byte_next_ = !high_byte_next_;
        }
        if (port == mode) channels_[value & 3].mode = value;
        if (port == clear_flip_flop) high_byte_next_ = false;
        if (port == request && (value & 4) && !dead) transfer(value & 3);
    }

    void transfer(int index) {
        constexpr uint8_t mode_bits = 0xFC, ascending_block_write = 0x84;
        const Channel& channel = channels_[index];
        const auto [address, count] = channel.address_and_count;
        if ((channel.mode & mode_bits) != ascending_block_write)
            throw RunError("this DMA mode is not modelled");
        // Writes count + 1 bytes and wraps inside the 64 KiB page: page 12h, address FFFFh and
        // count 1 give 12FFFFh, then 120000h. The 32-bit index lets a count of FFFFh come to an
        // end.
        for (uint32_t i = 0; i <= count && !writes_lost; ++i)
            memory_.write8(channel.page << 16 | uint16_t(address + i), bus_value);
        terminal_counts_ |= 1 << index;
    }

    Memory& memory_;
    Channel channels_[4] = {};
    bool high_byte_next_ = false;
    uint8_t terminal_counts_ = 0;
};

}  // namespace sim
