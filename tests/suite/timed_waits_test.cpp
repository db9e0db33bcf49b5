// Every wait that stands for a time, with its event never coming: from the wait's first poll to the verdict
// it lasts its time, within one timer tick (55 ms) either way, whatever the phase of the tick when it begins;
// and its port accesses, at a microsecond each, take no longer either.

#include "sim/devices/smbus_host.h"
#include "tests/support/fixture.h"

namespace {

using namespace std::chrono_literals;

struct TimedWait {
    std::string program;
    std::string arguments;
    std::string what;                              // the device fault that keeps the event from coming
    std::function<void(sim::Pc&, int run)> fault;  // done before each run, undone after
    std::function<void(sim::Pc&)> mend;
    uint16_t port;           // the one the wait polls
    sim::Time time;          // that the wait stands for
    std::string verdict;     // the end of the print that gives the wait's verdict
    std::string error_code;  // that the test gives
    sim::Time after = 0;     // what the program does between the wait's end and the verdict, at most
    std::string setup = "/tests 0";
};

void PrintTo(const TimedWait& wait, std::ostream* out) {
    *out << wait.program << " " << wait.arguments << " with " << wait.what;
}

constexpr sim::Time tick = 55 * sim::millisecond;

const TimedWait waits[] = {
    {"memcheck", "/tests 1", "a refresh request that never toggles",
     [](sim::Pc& pc, int) { pc.system_control.refresh_dead = true; },
     [](sim::Pc& pc) { pc.system_control.refresh_dead = false; }, 0x61, 3 * sim::second,
     "not sensed after 3 seconds", "00401014"},
    {"cfgimg", "/tests 20 /file gen", "a real-time clock that SET holds",
     // Each run a second of its own: a held clock that showed a base in use would show it for ever.
     [](sim::Pc& pc, int run) {
         pc.cmos.set_time({1997, 3, 14, 12, 0, run});
         pc.cmos.bytes[0x0B] |= 0x80;
         pc.dos.set_variable("RANDNAME", "");
     },
     [](sim::Pc& pc) { pc.cmos.bytes[0x0B] &= ~0x80; }, 0x71, 3 * sim::second, "Test 20: PASSED", ""},
    // Already asked on every poll: the SMBus host's transfer.
    {"smbmon", "/tests 9", "an SMBus host that stays busy in the read of register 47h",
     [](sim::Pc& pc, int) {
         pc.get<sim::SmbusHost>().fault = [](bool reading, uint8_t command) -> uint8_t {
             return reading && command == 0x47 ? sim::SmbusHost::busy : 0;
         };
     },
     [](sim::Pc& pc) { pc.get<sim::SmbusHost>().fault = nullptr; }, 0x7000, sim::second / 2,
     "Standard Error Code = 0990900C", "0990900C", 2 * tick},  // the kill's kolmu_delay(1): two tick edges
};

class TimedWaits : public ProgramTest, public testing::WithParamInterface<TimedWait> {
protected:
    TimedWaits() : ProgramTest(GetParam().program) {
        sample_package();
        if (!GetParam().setup.empty()) run(GetParam().setup);
    }
};

TEST_P(TimedWaits, EndAtTheirTimeWithinATick) {
    const TimedWait& wait = GetParam();
    // The tick's phase at the wait's start moves by a third of a tick each time.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(sim::format("run %d", run));
        pc.clock.advance(run * tick / 3);
        wait.fault(pc, run);
        RunResult result;
        const std::optional<WaitCost> cost = measure_wait(wait.arguments, wait.port, wait.verdict, result);
        wait.mend(pc);
        if (wait.error_code.empty()) {
            EXPECT_THAT(result, Passes());
        } else {
            EXPECT_THAT(result, FailsWith(wait.error_code, wait.verdict));
        }
        ASSERT_TRUE(cost) << result.output;
        EXPECT_GE(cost->polled, wait.time - tick);
        EXPECT_LE(cost->polled, wait.time + tick);
        EXPECT_GE(cost->time, wait.time - tick);
        EXPECT_LE(cost->time, wait.time + wait.after + tick);
        EXPECT_LE(cost->accesses * sim::microsecond, wait.time + wait.after + tick);
        std::cout << wait.program << " " << wait.arguments << ": polled " << cost->polled / sim::microsecond
                  << " us, verdict after " << cost->time / sim::microsecond << " us and " << cost->accesses
                  << " port accesses\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Suite, TimedWaits, testing::ValuesIn(waits),
                         [](const testing::TestParamInfo<TimedWait>& info) { return info.param.program; });

}  // namespace
