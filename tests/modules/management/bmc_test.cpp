#include "sim/devices/bmc.h"

#include "tests/support/fixture.h"

namespace {

class BmcCommand : public ProgramTest {
protected:
    BmcCommand() : ProgramTest("bmcprobe", Fitted::nothing) {}

    RunResult send(uint8_t command) { return run(sim::format("/c %d", command)); }

    sim::Bmc& bmc = pc.add<sim::Bmc>();
};

TEST_F(BmcCommand, SendsAndReadsWhatEachCommandTakes) {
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

}  // namespace
