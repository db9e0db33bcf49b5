// The board BIOS's two identification services on interrupt 15h.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class BiosIdService : public Device {
public:
    explicit BiosIdService(Board& board) {
        board.firmware.serve_interrupt(0x15, [this](Call& call) {
            if (call.ax == 0xDA8C && call.cl == 0 && newer_answer) {
                call.memory.write_text(call.es_di(), *newer_answer);
                call.cl = newer_layout;
            } else if (call.ax == 0xDA05 && older_answer) {
                call.memory.write_text(call.es_si(), *older_answer);
            } else {
                return false;
            }
            call.set_carry(false);
            return true;
        });
    }

    // Nothing: the BIOS lacks that service.
    std::optional<std::string> newer_answer = "1.00.05.CD0L";
    std::optional<std::string> older_answer;
    uint8_t newer_layout = 0;
};

}  // namespace sim
