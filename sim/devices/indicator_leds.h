// The front panel's four LEDs, and as much of the two drives as lights theirs.
#pragma once

#include "sim/machine/board.h"

namespace sim {

struct IndicatorLed {
    bool dead = false;
    bool driven = false;
    unsigned flashes = 0;  // how often it has lit up

    bool lit() const { return driven && !dead; }
    void drive(bool on) {
        flashes += on && !driven && !dead;
        driven = on;
    }
};

class IndicatorLeds : public Device {
public:
    explicit IndicatorLeds(Board& board);

    IndicatorLed power = {.driven = true};
    IndicatorLed fault, floppy, disk;

    // Drive 80h. Its reads take time, in which interrupts are served.
    bool disk_fitted = true;
    uint16_t last_cylinder = 519;
    uint8_t last_head = 15;
    uint8_t sectors_per_track = 63;
    std::vector<std::array<int, 3>> reads;  // head, cylinder, sector

    void record_state(MachineState& state) const override;

private:
    bool serve_disk(Call& call);

    Clock& clock_;
    uint8_t board_register_ = 0xF3;
    Time read_end_ = 0;
};

}  // namespace sim
