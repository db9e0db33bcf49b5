// The simulated clock chip from its ports: the update, its flag, the formats and the rollovers.

#include <gmock/gmock.h>

#include "sim/devices/cmos.h"

namespace {

using sim::ClockTime;

constexpr uint8_t status_a = 0x0A, status_b = 0x0B, status_c = 0x0C;

class CmosClock : public testing::Test {
protected:
    uint8_t read(uint8_t index) {
        board.ports.write(0x70, 1, index);
        return board.ports.read(0x71);
    }
    void write(uint8_t index, uint8_t value) {
        board.ports.write(0x70, 1, index);
        board.ports.write(0x71, 1, value);
    }
    std::array<uint8_t, 8> time_registers() {
        return {read(0), read(2), read(4), read(6), read(7), read(8), read(9), read(0x32)};
    }
    bool updating() { return read(status_a) & 0x80; }
    void advance_to(sim::Time moment) { board.clock.advance(moment - board.clock.now()); }

    sim::Board board;
    sim::Cmos& cmos = board.add<sim::Cmos>();
};

TEST_F(CmosClock, TheFlagRisesAheadOfEachChangeAndTheRegistersChangeOnceASecond) {
    const sim::Time change = cmos.next_update();
    const sim::Time flag_up = change - sim::Cmos::update_flag_lead - sim::Cmos::update_length;
    const auto before = time_registers();
    advance_to(flag_up - sim::microsecond);
    EXPECT_FALSE(updating());
    advance_to(flag_up);
    EXPECT_TRUE(updating());
    advance_to(change - 1);
    EXPECT_TRUE(updating());
    EXPECT_EQ(time_registers(), before);
    advance_to(change);
    EXPECT_FALSE(updating());
    EXPECT_EQ(cmos.time(), (ClockTime{1997, 3, 14, 12, 0, 1}));
    EXPECT_EQ(read(status_c) & 0x90, 0x10);  // update ended, no interrupt asked for
    EXPECT_EQ(read(status_c), 0);
    advance_to(change + 10 * sim::second);
    EXPECT_EQ(cmos.time(), (ClockTime{1997, 3, 14, 12, 0, 11}));
}

TEST_F(CmosClock, SetOrAStoppedDividerHoldsTheClock) {
    const auto held_for = [&](uint8_t a, uint8_t b) {
        write(status_a, a);
        write(status_b, b);
        const auto before = time_registers();
        advance_to(board.clock.now() + 3 * sim::second);
        const bool flag_seen = updating();
        const bool held = time_registers() == before;
        write(status_b, 0x02);
        write(status_a, 0x26);
        return held && !flag_seen;
    };
    EXPECT_TRUE(held_for(0x26, 0x82));   // SET
    EXPECT_TRUE(held_for(0x06, 0x02));   // no oscillator
    EXPECT_TRUE(held_for(0x66, 0x02));   // divider in reset
    EXPECT_FALSE(held_for(0x36, 0x02));  // the second bank, running

    // The first update comes half a second after the divider leaves its reset.
    write(status_a, 0x66);
    advance_to(board.clock.now() + 5 * sim::second);
    const ClockTime held = cmos.time();
    write(status_a, 0x26);
    const sim::Time released = board.clock.now();
    advance_to(released + 499 * sim::millisecond);
    EXPECT_EQ(cmos.time(), held);
    advance_to(released + 500 * sim::millisecond);
    EXPECT_EQ(cmos.time().second, held.second + 1);
}

TEST_F(CmosClock, RollsOverInEveryFormat) {
    struct Case {
        ClockTime from, to;
    };
    const Case cases[] = {
        {{1999, 12, 31, 23, 59, 59}, {2000, 1, 1, 0, 0, 0}},
        {{2000, 2, 28, 23, 59, 59}, {2000, 2, 29, 0, 0, 0}},
        {{2000, 2, 29, 23, 59, 59}, {2000, 3, 1, 0, 0, 0}},
        {{1999, 2, 28, 23, 59, 59}, {1999, 3, 1, 0, 0, 0}},
        {{2100, 2, 28, 23, 59, 59}, {2100, 3, 1, 0, 0, 0}},
        {{1998, 4, 30, 23, 59, 59}, {1998, 5, 1, 0, 0, 0}},
        {{1997, 3, 14, 11, 59, 59}, {1997, 3, 14, 12, 0, 0}},
        {{1997, 3, 14, 12, 59, 59}, {1997, 3, 14, 13, 0, 0}},
        {{1997, 3, 14, 0, 59, 59}, {1997, 3, 14, 1, 0, 0}},
        {{1997, 3, 14, 9, 59, 59}, {1997, 3, 14, 10, 0, 0}},
    };
    for (const uint8_t mode : {0x02, 0x06, 0x00, 0x04}) {
        write(status_b, mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", " << c.from.year << "-"
                                            << c.from.month << "-" << c.from.day << " " << c.from.hour);
            cmos.set_time(c.from);
            const int weekday = read(6);
            advance_to(cmos.next_update());
            EXPECT_EQ(cmos.time(), c.to);
            EXPECT_EQ(read(6), c.to.day == c.from.day ? weekday : weekday % 7 + 1);
        }
    }
    // The registers themselves: 12 PM is 12h with bit 7, BCD or binary.
    write(status_b, 0x00);
    cmos.set_time({1999, 12, 31, 23, 59, 59});
    EXPECT_EQ(time_registers(), (std::array<uint8_t, 8>{0x59, 0x59, 0x91, 0x06, 0x31, 0x12, 0x99, 0x19}));
    advance_to(cmos.next_update());
    EXPECT_EQ(time_registers(), (std::array<uint8_t, 8>{0x00, 0x00, 0x12, 0x07, 0x01, 0x01, 0x00, 0x20}));
    write(status_b, 0x04);
    cmos.set_time({2000, 1, 1, 12, 30, 0});
    EXPECT_EQ(time_registers(), (std::array<uint8_t, 8>{0, 30, 0x8C, 7, 1, 1, 0, 20}));
}

}  // namespace
