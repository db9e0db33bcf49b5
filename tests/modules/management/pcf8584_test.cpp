/*
 * Runs a probe program against a simulated machine and compares what it prints: the bytes of
 * requests, the decoding of replies, and the panel driver's results with and without the chip. The
 * replies reach the program through its package, one byte per line.
 */
#include "sim/devices/pcf8584.h"

#include "sim/devices/backplane.h"
#include "tests/support/fixture.h"

namespace {

class DirectBus : public ProgramTest {
protected:
    DirectBus() : ProgramTest("i2cprobe", Fitted::nothing) {}
};

// The third byte brings the first three to 0 modulo 256: 9C + E8 + 7C = 200h. The last does so for
// the rest: 3 + 11 + 22 + 20 + AA = 100h.
TEST_F(DirectBus, BuildsBothFormsOfARequest) {
    EXPECT_THAT(run("/tests 1"),
                Prints("short 9C E8 7C 3 11 22 0 0 0 20 AA, long 9C E9 7B 0 0 0 A0 3 11 22 2A"));
}

TEST_F(DirectBus, TellsAsMuchOfAReplyAsArrived) {
    // Result 5 marks a reply cut short, and 4 a wrong sum: 1 to 6 plus F1 gives 106h, not 100h.
    const std::pair<sim::I2cBytes, const char*> cases[] = {
        {{0xA0, 0xE6}, "5 form FF ends A0 0 header 0 command E600 status FF FF FF FF data\n"},
        {{0xA0, 0xE6, 0x7A, 1}, "5 form FF ends A0 1 header 7A command E600 status FF FF FF FF data\n"},
        {{0xA0, 0xE6, 0x7A, 1, 0xFF}, "0 form 0 ends A0 FF header 7A command E601 status FF FF FF FF data\n"},
        {{0xA0, 0xE7, 0x79, 1, 2}, "5 form 1 ends A0 2 header 79 command E700 status 1 2 FF FF data\n"},
        {{0xA0, 0xE7, 0x79, 1, 2, 3, 4, 5},
         "5 form 1 ends A0 5 header 79 command E705 status 1 2 3 4 data\n"},
        {{0xA0, 0xE7, 0x79, 1, 2, 3, 4, 5, 0xF1},
         "0 form 1 ends A0 F1 header 79 command E705 status 1 2 3 4 data\n"},
        {{0xA0, 0xE9, 0x77, 1, 2, 3, 4, 5, 6, 0xF1},
         "4 form 1 ends A0 F1 header 77 command E905 status 1 2 3 4 data 6\n"},
    };
    for (const auto& [reply, shown] : cases) {
        std::string lines;
        for (size_t i = 0; i < reply.size(); ++i) lines += sim::format("byte_%zu = 0x%X\n", i, reply[i]);
        package(lines);
        EXPECT_THAT(run("/tests 2"), Prints(std::string("result ") + shown));
    }
}

TEST_F(DirectBus, ThePanelDriverNoticesAMissingChipAndRefusesBadLengths) {
    EXPECT_THAT(run("/tests 3"), Prints("init 40 empty FF count -1: 3 count 0: 2"));
    // Added between two runs on one machine, so the first run must miss the chip.
    const sim::Pcf8584& pcf = pc.add<sim::Pcf8584>(sim::Pcf8584::board_port);
    pc.add<sim::Backplane>(sim::Backplane::primary_address);
    EXPECT_THAT(run("/tests 3"), Prints("init 0 empty FF count -1: 3 count 0: 0"));
    EXPECT_EQ(pcf.starts, 1);
}

}  // namespace
