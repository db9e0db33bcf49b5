/*
 * Exercises the IOC card driver through a probe program and checks both what it prints and the
 * exact command bytes that reach the simulated card. The cards come from the fixture or the test
 * body, and each keeps its own list of commands.
 */
#include <cmath>
#include <numbers>

#include "sim/devices/ioc_card.h"
#include "tests/support/fixture.h"

namespace {

class Ioc : public ProgramTest {
protected:
    Ioc() : ProgramTest("iocprobe") {}

    sim::IndicatorLeds& leds = pc.add<sim::IndicatorLeds>();
    sim::IocCard& card = pc.add<sim::IocCard>();
    using Commands = std::vector<std::vector<uint8_t>>;
};

TEST_F(Ioc, ConvertsSamplesAndFindsTheStrongerOfTwoTones) {
    // Channel 12 carries an offset of 20, a wave of 64 in bin 37 and one of 30 in bin 5, over 512
    // samples. The search must pick bin 37.
    card.analog_input = [](int channel, int sample) {
        const double turn = 2 * std::numbers::pi * sample / 512;
        return channel == 12 ? std::lround(20 + 64 * std::sin(37 * turn) + 30 * std::cos(5 * turn))
                             : -channel;
    };
    EXPECT_THAT(run("/tests 1"), Prints("IOC: card not found.\n-117 mV; bin 37, 2.5 V\n"));
    EXPECT_EQ(card.commands, (Commands{{0x85, 0x15}, {0x87}, {0x85, 0x05}, {0x86, 0xFF, 0x8B}, {0x88}}));
}

TEST_F(Ioc, TalksToTheHighestCard) {
    sim::IocCard& lower = pc.add<sim::IocCard>(0xC8000);
    EXPECT_THAT(run("/tests 2"), Prints("not found.\n[FIXTURE ] 214 [Fixture card 1.0]\n"));
    EXPECT_EQ(card.commands,
              (Commands{{0x89}, {0x8A}, {0x8B, 0x1C}, {0x8C, 0xF0, 0x1C}, {0x90, 0x2C, 5, 0xFD}}));
    EXPECT_EQ(card.serial_divisors[2], 768);
    EXPECT_EQ(card.window[0x413], 0x1E);
    // The card at the lower address must not even be probed with a command.
    EXPECT_EQ(lower.commands, Commands{});
}

TEST_F(Ioc, ReportsBadArgumentsAndCommandsWithoutEffect) {
    // The card is present but does nothing, so the driver has to notice that its settings did not
    // take effect.
    card.ignores_commands = true;
    EXPECT_THAT(run("/tests 1-3"),
                AllOf(Prints("IOC: adc channel not set.\n"), Prints("IOC: manufacturing mode not enabled.\n"),
                      Prints("IOC: bad adc channel.\nIOC: bad adc rate.\nIOC: bad card address.\n"
                             "IOC: function not implemented.\n")));
}

}  // namespace
