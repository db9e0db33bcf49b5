// The simulated timer's channel 0 from its ports: how often each mode interrupts, and a timer that has
// failed.

#include <gmock/gmock.h>

#include "sim/devices/pit.h"

namespace {

constexpr uint16_t channel0 = 0x40, control = 0x43;
constexpr sim::Time bios_period = 0x10000 * sim::second / sim::Pit::frequency;

class Timer : public testing::Test {
protected:
    Timer() {
        pic.on_request = [this](int irq) { requests += irq == 0; };
    }

    // Channel 0 in that mode with the BIOS's count, then the interrupts of the next ten periods.
    int requests_in_mode(int mode) {
        board.ports.write(control, 1, 0x30 | mode << 1);
        board.ports.write(channel0, 1, 0);
        board.ports.write(channel0, 1, 0);
        requests = 0;
        advance(10 * bios_period + sim::microsecond);
        return requests;
    }

    void advance(sim::Time time) {
        const sim::Time end = board.clock.now() + time;
        while (board.clock.next_event() <= end) {
            board.clock.advance(board.clock.next_event() - board.clock.now());
            board.clock.run_due_events();
        }
        board.clock.advance(end - board.clock.now());
    }

    sim::Board board;
    sim::Pic& pic = board.add<sim::Pic>();
    sim::Pit& pit = board.add<sim::Pit>();
    int requests = 0;
};

TEST_F(Timer, InterruptsEveryPeriodOnlyInTheRateModes) {
    for (const auto& [mode, expected] : {std::pair{0, 1}, {1, 0}, {2, 10}, {3, 10}, {4, 1}, {5, 0}}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        EXPECT_EQ(requests_in_mode(mode), expected);
        EXPECT_EQ(pit.mode(0), mode);
    }
}

TEST_F(Timer, AFailedTimerGivesNoInterruptAndNoOutput) {
    pit.failed = true;
    EXPECT_EQ(requests_in_mode(3), 0);
    for (int step = 0; step < 40; ++step, advance(sim::microsecond)) {
        EXPECT_FALSE(pit.output(1) || pit.output(2));
    }
    pit.failed = false;
    EXPECT_EQ(requests_in_mode(3), 10);
}

}  // namespace
