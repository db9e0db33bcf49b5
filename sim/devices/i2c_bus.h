// The management I2C bus. Everybody on it only ever writes: a reply is a write to the requester's address.
#pragma once

#include <numeric>

#include "sim/machine/board.h"

namespace sim {

using I2cBytes = std::vector<uint8_t>;

// The byte that makes the sum of the bytes from `first` on zero; so 0 when they end in their checksum.
inline uint8_t i2c_checksum(const I2cBytes& bytes, size_t first = 0, size_t end = SIZE_MAX) {
    return -std::accumulate(bytes.begin() + first, bytes.begin() + std::min(end, bytes.size()), 0);
}

class I2cBus : public Device {
public:
    explicit I2cBus(Board&) {}

    // The board's bus, which is added when the first device asks for it.
    static I2cBus& of(Board& board) {
        I2cBus* bus = board.find<I2cBus>();
        return bus ? *bus : board.add<I2cBus>();
    }

    // Gets every frame written to its address; the address is the frame's first byte.
    using Receiver = std::function<void(const I2cBytes& frame)>;
    void attach(uint8_t address, Receiver receiver) { receivers_[address] = std::move(receiver); }
    void detach(uint8_t address) { receivers_.erase(address); }
    bool acknowledges(uint8_t address) const { return receivers_.contains(address); }

    // False when nobody acknowledges the address.
    bool write(const I2cBytes& frame) {
        if (frame.empty() || !acknowledges(frame[0])) return false;
        const Receiver receiver = receivers_[frame[0]];  // a copy: it may detach itself
        receiver(frame);
        return true;
    }

private:
    std::map<uint8_t, Receiver> receivers_;
};

}  // namespace sim
