// The 8254 interval timer: channel 0 on IRQ 0, channel 1 pacing the refresh, channel 2 gated by port 61h.
// Channel 0 interrupts at every period in modes 2 and 3, once at the end of its count in modes 0 and 4, and
// never in modes 1 and 5, whose gate input is tied high and so never triggers them.
#pragma once

#include "sim/devices/pic.h"

namespace sim {

class Pit : public Device {
public:
    static constexpr uint64_t frequency = 1193182;

    explicit Pit(Board& board);

    // A failed timer: its counters may count, but no output changes, so no interrupt comes and the refresh
    // request of port 61h stands still.
    bool failed = false;

    int mode(int channel) const { return channels_[channel].mode; }

    uint32_t divisor(int channel) const { return channels_[channel].divisor; }
    bool output(int channel) const;
    void set_channel2_gate(bool open);

    void record_state(MachineState& state) const override;

private:
    enum Access { low_byte = 1, high_byte = 2, both_bytes = 3 };

    struct Channel {
        uint32_t divisor = 0x10000;
        int mode = 3;
        int access = both_bytes;
        Time started = 0;
        std::optional<Time> gated_off;
        std::optional<uint16_t> latch;
        bool reads_high = false;
        std::optional<uint8_t> written_low;
    };

    uint64_t elapsed_counts(const Channel& channel) const;
    uint16_t count(const Channel& channel) const;
    uint8_t read(Channel& channel);
    void write(int index, uint8_t value);
    void write_control(uint8_t value);
    void schedule_interrupt();

    Clock& clock_;
    Pic& pic_;
    Channel channels_[3];
    Clock::EventId next_interrupt_;
};

}  // namespace sim
