// The 8042's command interface and its output port, which drives the A20 gate. Keys go through the Console.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class KeyboardController : public Device {
public:
    explicit KeyboardController(Board& board);

    bool stuck_busy = false;

    // The board's own commands. One may call `reply`, or set `on_data` to take the next data byte.
    std::map<uint8_t, std::function<void()>> commands;
    std::function<void(uint8_t value)> on_data;
    void reply(uint8_t value);

private:
    uint8_t read(uint16_t port);
    void write(uint16_t port, uint8_t value);

    uint8_t output_ = 0;
    bool output_full_ = false;
};

}  // namespace sim
