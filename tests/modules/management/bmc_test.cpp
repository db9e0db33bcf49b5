/*
 * Checks programs that talk through the BMC. With bmcprobe, a hook in the simulated BMC notes the
 * request and offers a chosen number of bytes, and the test compares what was sent and what was
 * read. With pbccheck and psccheck, the controller is made silent so that the printed retry count
 * shows how many attempts were made.
 */
#include "sim/devices/bmc.h"
#include "sim/devices/pbc.h"
#include "sim/devices/psc.h"

#include "tests/support/fixture.h"

namespace {

class BmcCommand : public ProgramTest {
protected:
    BmcCommand() : ProgramTest("bmcprobe", Fitted::nothing) {}

    RunResult send(uint8_t command) { return run(sim::format("/c %d", command)); }

    sim::Bmc& bmc = pc.add<sim::Bmc>();
};

TEST_F(BmcCommand, SendsAndReadsWhatEachCommandTakes) {
    // Each command has its own limits on what it sends and reads, and the program prints six
    // places with 0 for those not read. 0x27 takes one byte of the three offered; 0x3F takes four
    // of six, but two when no more are offered.
    const struct {
        sim::I2cBytes request;
        size_t bytes_offered;
        const char* read;
    } cases[] = {
        {{0x10, 0x20}, 2, "0 0 0 0 0 0 "}, {{0x26, 0xD0, 0xD1, 0xD2}, 0, "0 0 0 0 0 0 "},
        {{0x77}, 2, "0 0 0 0 0 0 "},       {{0x27, 0xD0, 0xD1}, 3, "7 0 0 0 0 0 "},
        {{0x3F}, 6, "7 7 7 7 0 0 "},       {{0x3F}, 2, "7 7 0 0 0 0 "},
        {{0x11}, 5, "7 7 7 7 7 0 "},       {{0x11}, 20, "7 7 7 7 7 7 "},
    };
    for (const auto& [request, bytes_offered, read] : cases) {
        std::vector<sim::I2cBytes> requests;
        bmc.other_commands = [&, count = bytes_offered](const sim::I2cBytes& got) {
            requests.push_back(got);
            return sim::I2cBytes(count, 7);
        };
        EXPECT_THAT(send(request[0]), AllOf(ExitsWith(0), Prints(read)));
        EXPECT_THAT(requests, testing::ElementsAre(request));
    }
}

TEST_F(BmcCommand, FailsWhenTheAnswerNeverComes) {
    for (const uint8_t command : {0x11, 0x25, 0x2D}) EXPECT_THAT(send(command), ExitsWith(0xFF));
}

// The programs whose controllers sit behind the BMC count their tries the same way: self-sense makes one, the
// other tests seven more.
struct Retrying {
    std::string program;
    sim::Time port_time;
    // A function and not a reference, because the parameters are made before a test has its Pc.
    sim::IpmbController& (*controller)(sim::Pc& pc);
    std::string display_key;
    int later_test;
    std::string error_code;
};

void PrintTo(const Retrying& retrying, std::ostream* out) { *out << retrying.program; }

class RetryCount : public ProgramTest, public testing::WithParamInterface<Retrying> {
protected:
    RetryCount() : ProgramTest(GetParam().program) { pc.clock.port_time = GetParam().port_time; }
};

TEST_P(RetryCount, CountsTheAttemptsMadeSoFar) {
    const Retrying& retrying = GetParam();
    retrying.controller(pc).silent = true;
    // The count is that of attempts already made, so a single attempt prints 0, and the eight
    // attempts of the later test print 0 to 7.
    EXPECT_THAT(run("/tests 0 /V"), AllOf(Prints("\nTotal Retry Count 0\n"), Not(Prints("Retry Count 1"))));
    EXPECT_EQ(drive.record(retrying.display_key, "display.cfg"), "Not Found");
    EXPECT_THAT(
        run(sim::format("/tests %d /V", retrying.later_test)),
        AllOf(FailsWith(retrying.error_code), Prints("Total Retry Count 7\n"), Not(Prints("Retry Count 8"))));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, RetryCount,
    testing::Values(Retrying{"pbccheck", 20 * sim::microsecond,
                             [](sim::Pc& pc) -> sim::IpmbController& { return pc.get<sim::Pbc>(); },
                             "(I2C) Processor Board Controller:", 4, "07B04013"},
                    Retrying{"psccheck", 50 * sim::microsecond,
                             [](sim::Pc& pc) -> sim::IpmbController& { return pc.get<sim::Psc>(); },
                             "(I2C) Power Share Controller:", 7, "07C07010"}),
    [](const testing::TestParamInfo<Retrying>& info) { return info.param.program; });

}  // namespace
