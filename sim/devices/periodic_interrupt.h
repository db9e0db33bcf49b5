// The real-time clock's periodic interrupt on IRQ 8.
#pragma once

#include "sim/devices/cmos.h"
#include "sim/devices/pic.h"

namespace sim {

class PeriodicInterrupt : public Device {
public:
    explicit PeriodicInterrupt(Board& board)
        : clock_(board.clock), cmos_(board.get<Cmos>()), pic_(board.get<Pic>()) {
        cmos_.write_hooks[status_b] = [this](uint8_t) { schedule(); };
        // The line stays high, and so makes no further edge, until the flags are read.
        cmos_.on_flags_read = [this] { pic_.set_line(irq, false); };
    }

    bool line_open = false;

private:
    static constexpr int irq = 8;
    static constexpr uint8_t status_a = 0x0A, status_b = 0x0B;
    static constexpr uint8_t periodic = 0x40, interrupt_requested = 0x80;

    void schedule() {
        clock_.cancel(next_);
        const int rate = cmos_.bytes[status_a] & 0x0F;
        if (rate == 0 || !(cmos_.bytes[status_b] & periodic)) return;
        next_ = clock_.after((second << rate) / 65536, [this] {
            cmos_.raise_flags(periodic | interrupt_requested);
            pic_.set_line(irq, !line_open);
            schedule();
        });
    }

    Clock& clock_;
    Cmos& cmos_;
    Pic& pic_;
    Clock::EventId next_;
};

}  // namespace sim
