// The board BIOS's identification on interrupt 15h.
#pragma once

#include "sim/machine/board.h"

namespace sim {

// Answers AX = DA15h on interrupt 15h with a configurable name and outcome.
class BoardNameService : public Device {
public:
    explicit BoardNameService(Board& board) {
        board.firmware.serve_interrupt(0x15, [this](Call& call) {
            if (call.ax != 0xDA15) return false;
            call.memory.write_text(call.es_di(), name);
            // The name is written even when `fails` sets carry, so only the flag tells.
            call.set_carry(fails);
            return true;
        });
    }

    std::string name = "SRV-QR7-02";
    bool fails = false;
};

}  // namespace sim
