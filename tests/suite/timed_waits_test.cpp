// Every wait that stands for a time, with its event never coming: from the wait's first poll to the verdict
// it lasts its time, within one timer tick (55 ms) either way, whatever the phase of the tick when it begins;
// and its port accesses, at a microsecond each, take no longer either.

#include "sim/devices/dac960.h"
#include "sim/devices/fpc.h"
#include "sim/devices/hot_swap_controller.h"
#include "sim/devices/smbus_host.h"
#include "sim/devices/x470.h"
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
    sim::Time poll_gap = sim::millisecond;  // between two polls, at most
    // Where the polls show when not as reads of `port`: hooks `poll` to be called at each, or unhooks it.
    std::function<void(sim::Pc&, std::function<void()> poll)> watch;
};

void PrintTo(const TimedWait& wait, std::ostream* out) {
    *out << wait.program << " " << wait.arguments << " with " << wait.what;
}

constexpr sim::Time tick = 55 * sim::millisecond;
constexpr uint8_t start_diagnostic = 0x32;  // the RAID controller's opcode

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
    // Waits that pause between their polls.
    {.program = "raidchk",
     .arguments = "/tests 9",
     .what = "a controller that never answers a diagnostic",
     .fault = [](sim::Pc& pc, int) { pc.get<sim::Dac960>().unanswered_opcodes = {start_diagnostic}; },
     .mend = [](sim::Pc& pc) { pc.get<sim::Dac960>().unanswered_opcodes.clear(); },
     .time = 150 * sim::second,
     .verdict = "COMMAND TIMEOUT DURING DIAGNOSTICS \n",
     .error_code = "06209084",
     .poll_gap = 4 * sim::second,  // a poll every 3 s
     // Reads of the system doorbell, up to the verdict: the next command's wait reads it too.
     .watch =
         [](sim::Pc& pc, std::function<void()> poll) {
             constexpr uint16_t system_doorbell = sim::Dac960::io_base + 0x41;
             if (!poll) {
                 pc.ports.on_read = nullptr;
                 return;
             }
             const auto watching = std::make_shared<bool>(true);
             pc.console.when_printed("COMMAND TIMEOUT", [watching] { *watching = false; });
             pc.ports.on_read = [watching, poll](uint16_t port) {
                 if (*watching && port == system_doorbell) poll();
             };
         }},
    {.program = "iopcheck",
     .arguments = "/tests 7",
     .what = "a self test that never ends",
     .fault = [](sim::Pc& pc, int) { pc.get<sim::X470>().self_test_time = 60 * sim::second; },
     .mend = [](sim::Pc& pc) { pc.get<sim::X470>().self_test_time = 400 * sim::millisecond; },
     .time = 2 * sim::second,
     .verdict = "BIST Error Code: 0h",
     .error_code = "08E07007",
     .poll_gap = sim::second / 2,  // a poll every 3 ticks
     // Reads of the self-test register through the PCI BIOS, from the write that starts the test.
     .watch =
         [](sim::Pc& pc, std::function<void()> poll) {
             constexpr uint16_t read_dword = 0xB10A, write_dword = 0xB10D, self_test_register = 0x0C;
             if (!poll) {
                 pc.pci_bios.fault = nullptr;
                 return;
             }
             pc.pci_bios.fault = [poll, started = false](const sim::Call& call) mutable -> uint8_t {
                 if (call.di != self_test_register) return 0;
                 if (call.ax == write_dword && call.ecx & 1 << 30) started = true;
                 if (call.ax == read_dword && started) poll();
                 return 0;
             };
         }},
    {.program = "hsccheck",
     .arguments = "/tests 17",
     .what = "a temperature sensor whose comparator never raises an event",
     .fault =
         [](sim::Pc& pc, int) {
             pc.get<sim::HotSwapController>().sensors[sim::HotSwapController::temperature].comparator_dead =
                 true;
         },
     .mend =
         [](sim::Pc& pc) {
             pc.get<sim::HotSwapController>().sensors[sim::HotSwapController::temperature].comparator_dead =
                 false;
         },
     .time = 5 * sim::second,
     .verdict = "Flags: 00h",
     .error_code = "07D11017",
     .after = sim::second / 4,  // the sensor's settings put back, in three messages
     .poll_gap = sim::second / 2,
     // Each poll asks the controller for the sensor's event status.
     .watch =
         [](sim::Pc& pc, std::function<void()> poll) {
             constexpr uint8_t get_event_status = 0x2B;
             auto& controller = pc.get<sim::HotSwapController>();
             if (!poll) {
                 controller.on_request = nullptr;
                 return;
             }
             controller.on_request = [poll](const sim::IpmbController::Request& request) {
                 if (request.command == get_event_status) poll();
             };
         }},
    {.program = "fpccheck",
     .arguments = "/tests 13",
     .what = "a power button that nobody presses",
     .fault = [](sim::Pc& pc, int) { pc.console.answers = {"N"}; },  // to the offer of another try
     .mend = [](sim::Pc& pc) { pc.console.answers.clear(); },
     .port = 0x61,
     .time = 30 * sim::second,
     .verdict = "RETRY the TEST press [Y]es or [N]o...",
     .error_code = "0780D00D",
     .poll_gap = sim::second,
     // The module's pauses count the refresh's toggles on port 61h: the wait's reads of it, from the prompt
     // to the offer of another try.
     .watch =
         [](sim::Pc& pc, std::function<void()> poll) {
             if (!poll) {
                 pc.ports.on_read = nullptr;
                 return;
             }
             const auto watching = std::make_shared<bool>(false);
             pc.console.when_printed("PUSH and HOLD the POWER", [watching] { *watching = true; });
             pc.console.when_printed("RETRY the TEST", [watching] { *watching = false; });
             pc.ports.on_read = [watching, poll](uint16_t port) {
                 if (*watching && port == 0x61) poll();
             };
         }},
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
        const std::optional<WaitCost> cost =
            wait.watch
                ? measure_wait(
                      wait.arguments, [&](std::function<void()> poll) { wait.watch(pc, std::move(poll)); },
                      wait.verdict, result, wait.poll_gap)
                : measure_wait(wait.arguments, wait.port, wait.verdict, result, wait.poll_gap);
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
