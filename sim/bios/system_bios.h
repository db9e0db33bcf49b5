// The standard BIOS: the vector table, the timer tick, the keyboard, text output, memory size and the wait.
// A board's own functions of interrupts 13h, 15h and 1Ah are "not supported" until a device serves them.
#pragma once

#include "sim/devices/console.h"

namespace sim {

class SystemBios : public Device {
public:
    static constexpr uint32_t data_area = 0x400;
    static constexpr uint32_t tick_count = data_area + 0x6C;
    static constexpr uint32_t ticks_per_day = 0x1800B0;

    explicit SystemBios(Board& board);

    // NMIs that reached the BIOS's own handler, which would have stopped a real machine.
    int unhandled_nmis = 0;
    int midnights = 0;

    void record_state(MachineState& state) const override;

private:
    void add_hardware_handlers();
    void count_tick();
    bool serve_video(Call& call);
    bool serve_system(Call& call);
    bool serve_keyboard(Call& call);
    void wait(Call& call);

    Board& board_;
    Console& console_;
    std::optional<Time> wait_end_;
};

}  // namespace sim
