/*
 * Runs the LED test program with a simulated operator who watches the model's LEDs and answers its
 * questions. A hook on DOS input holds each answer back for a second of simulated time, in which
 * the program's background work can flash the LEDs. The hook notes the flash count at the start,
 * and is_true() compares it with the count when the answer is due. Tests replace the operator, the
 * drives or the card to bring out errors.
 */
#include "sim/devices/ioc_card.h"
#include "tests/support/fixture.h"

namespace {

class Ledcheck : public ProgramTest {
protected:
    Ledcheck() : ProgramTest("ledcheck", Fitted::nothing) {
        sample_package();
        // Returning false passes the call on to DOS, so other DOS functions work as before.
        pc.firmware.serve_interrupt(0x21, [this](sim::Call& call) { return watch_before_answering(call); });
        pc.console.on_question = [this](const std::string& question) {
            return is_true(question) ? "y" : "n";
        };
    }

    // The operator looks at the panel for a second after each question.
    bool watch_before_answering(sim::Call& call) {
        // AH = 3Fh with BX = 0 is a DOS read from standard input, which is how the program waits
        // for an answer.
        if (call.ah != 0x3F || call.bx != 0) return false;
        // The output length identifies the question. While it stays the same, repeated calls
        // belong to one wait and must not restart the second.
        if (pc.console.output.ends_with("(Yes/No)") && pc.console.output.size() != question_end) {
            question_end = pc.console.output.size();
            answer_time = pc.clock.now() + sim::second;
            flashes_before = leds.disk.flashes + leds.floppy.flashes;
        }
        if (pc.clock.now() >= answer_time) return false;
        // Waits in steps of 10 ms and has the call repeated, about 100 times a question, so that
        // timer interrupts get their turn in between.
        pc.clock.advance(10 * sim::millisecond);
        call.repeat_later();
        return true;
    }

    bool is_true(const std::string& question) {
        // Forgets the question, since the next one may come at the same output length and still
        // needs its own second.
        question_end = 0;
        const auto says = [&](const char* words) { return question.find(words) != std::string::npos; };
        if (says("POWER")) return leds.power.lit();
        if (says("FAULT")) return leds.fault.lit() == says("ON?");
        // Flashing makes the plain question true and the one with NOT false, so the comparison
        // turns the answer round.
        return (leds.disk.flashes + leds.floppy.flashes > flashes_before) != says("NOT");
    }

    sim::IndicatorLeds& leds = pc.add<sim::IndicatorLeds>();
    size_t question_end = 0;
    sim::Time answer_time = 0;
    unsigned flashes_before = 0;
};

TEST_F(Ledcheck, PassesGoodLedsAndFailsDeadOnes) {
    pc.add<sim::IocCard>();
    EXPECT_THAT(run("/tests 0-6"), Passes());
    leds.power.dead = leds.fault.dead = leds.disk.dead = leds.floppy.dead = true;
    // Test 0 goes last because the exit code follows the last test.
    EXPECT_THAT(run("/tests 1-6,0"),
                AllOf(Prints("*** ERROR LEDCHECK \nTest Failed\nStandard Error Code = 09601001\n"),
                      FailsWith("09602002", "Test Failed\n"), FailsWith("09603001"),
                      FailsWith("09604001", "Floppy LED is not working properly\n"),
                      FailsWith("09605002", "Power LED not operating correctly\n"),
                      FailsWith("09606005", "HD LED did not pulse \n"), ExitsWith(0)));
}

TEST_F(Ledcheck, RandomModeCatchesGuessingAndForgivesOneSlip) {
    package("random = yes");
    EXPECT_THAT(run("/tests 2,4"), AllOf(Passes(), Prints("Setting to 25\n")));

    // Questions are numbered from 0, and the count starts again with each call. A wrong first
    // answer is forgiven when the repeated question, number 1, is answered well. Wrong answers to
    // 0 and 1, or to 0 and 2, fail the test.
    const auto with_wrong_answers = [&](std::set<int> wrong) {
        pc.console.on_question = [this, wrong, count = 0](const std::string& question) mutable {
            return is_true(question) != wrong.contains(count++) ? "y" : "n";
        };
        return run("/tests 2");
    };
    EXPECT_THAT(with_wrong_answers({0}), AllOf(Passes(), Prints("Are you sure")));
    EXPECT_THAT(with_wrong_answers({0, 1}), FailsWith("09602002", "Hard Drive LED is not working\n"));
    EXPECT_THAT(with_wrong_answers({0, 2}), FailsWith("09602002"));
    // Answering yes each time must fail, since random mode also asks about an LED that is idle.
    pc.console.answers.assign(4, "y");
    EXPECT_THAT(run("/tests 4"), FailsWith("09604001"));
}

TEST_F(Ledcheck, WalksDownTheDiskWithoutLosingTicks) {
    leds.last_cylinder = 1;
    leds.sectors_per_track = 2;
    package("hard_drive_sectors = 5");
    EXPECT_THAT(run("/tests 2 /v"), Prints("top_head = 0001, top_cyl = 0000, top_sec = 0001\n"));
    // Keeps the first eight reads: seven make one walk down, and the eighth is back at the top.
    // The last number falls to 0 and then returns to 2 as the track changes.
    leds.reads.resize(8);
    EXPECT_EQ(leds.reads,
              (decltype(leds.reads){
                  {1, 0, 1}, {1, 0, 0}, {0, 1, 2}, {0, 1, 1}, {0, 1, 0}, {0, 0, 2}, {0, 0, 1}, {1, 0, 1}}));

    package("hard_drive_sectors = 100");  // a walk of many ticks
    const uint32_t ticks_before = pc.memory.read32(sim::SystemBios::tick_count);
    const sim::Time start = pc.clock.now();
    EXPECT_THAT(run("/tests 2"), Passes());
    // The BIOS tick runs 18.2 times a second. More than 1.5 ticks of difference would mean that
    // the program's timer hook swallowed some.
    EXPECT_NEAR(pc.memory.read32(sim::SystemBios::tick_count) - ticks_before,
                18.2 * (pc.clock.now() - start) / sim::second, 1.5);
}

TEST_F(Ledcheck, LeavesTheDrivesAloneWhileDosWritesToOne) {
    // Like output redirected to a file: each DOS write first spends a second in the BIOS's disk service.
    constexpr uint32_t dos_vector = 0x21 * 4;
    // The jne skips six bytes, the length of push, mov, int and pop together, and so lands on the
    // far jump.
    std::vector<uint8_t> code = {
        0x80, 0xFC, 0x40, 0x75, 0x06,        // cmp ah, 40h; jne to the jump
        0x50, 0xB4, 0x03, 0xCD, 0x13, 0x58,  // push ax; mov ah, 3; int 13h; pop ax
        0xEA,                                // jmp far to DOS
    };
    // The interrupt vector holds offset and then segment, low byte first, just as the far jump
    // expects its target.
    for (int i = 0; i < 4; ++i) code.push_back(pc.memory.read8(dos_vector + i));
    const sim::FarAddress slow_dos = pc.firmware.add_to_rom(code);
    pc.memory.write32(dos_vector, slow_dos.segment << 16 | slow_dos.offset);

    const auto activity = [&] { return leds.reads.size() + leds.floppy.flashes; };
    size_t activity_before = 0;
    int milliseconds = 0;
    // Stretches the BIOS write to a second: the counter goes up by 10 until it wraps from 990 to
    // 0. The reads and flashes counted at the first step must be unchanged at the last, or the
    // program used a drive during the write.
    pc.firmware.serve_interrupt(0x13, [&](sim::Call& call) {
        if (call.ah != 0x03) return false;
        if (milliseconds == 0) activity_before = activity();
        milliseconds = (milliseconds + 10) % 1000;
        pc.clock.advance(10 * sim::millisecond);
        if (milliseconds == 0) {
            EXPECT_EQ(activity(), activity_before);
        } else {
            call.repeat_later();
        }
        return true;
    });
    EXPECT_THAT(run("/tests 2,4"), Passes());
}

TEST_F(Ledcheck, DropsTheTestsOfMissingDrives) {
    leds.disk_fitted = false;
    // The high half of this CMOS byte is the type of drive A, and 0 means none; the 4 describes
    // drive B.
    pc.cmos.bytes[0x10] = 0x04;
    EXPECT_THAT(run("/tests 2"), FailsWith("09602003", "Read Drive Parameters Failed\n"));
    // Test 0 finds out which drives exist, so with it in the run the others are skipped instead of
    // failing.
    EXPECT_THAT(run("/tests 0,2,4"), Prints("Test 2: SKIPPED\nTest 4: SKIPPED\n"));
    EXPECT_THAT(run("/tests 10"),
                AllOf(Prints("Please choose one"), FailsWith("09600001", "Invalid Test Number = a\n")));
}

TEST_F(Ledcheck, ReportsAMissingOrSickCard) {
    EXPECT_THAT(run("/tests 5,6"),
                AllOf(FailsWith("09605001", "not found\n"), FailsWith("09606001", "not found   \n")));
    sim::IocCard& card = pc.add<sim::IocCard>();
    card.ignores_commands = true;
    EXPECT_THAT(run("/tests 6"),
                FailsWith("09606002", "counters\nIOC returned an error: IOC: led count not enabled.\n"));
    card.ignores_commands = false;
    // The card hangs on this command and is not reset afterwards, which the next run depends on.
    card.hangs_on = 0x83;
    EXPECT_THAT(run("/tests 6"), FailsWith("09606004", "IOC: command ack failure.\n"));
    // The mailbox is still busy, and its data byte reads as "power LED on".
    EXPECT_THAT(run("/tests 5,6"),
                AllOf(FailsWith("09605002"), FailsWith("09606002", "IOC: send command failure.\n")));
}

TEST_F(Ledcheck, LeavesNothingOnAfterCtrlBreak) {
    for (const char* test : {"1", "2", "4"}) {
        // Without this, a question at the same output length as in the previous round would get no
        // waiting time.
        question_end = 0;
        pc.console.when_printed("(Yes/No)", [&] {
            pc.clock.after(400 * sim::millisecond, [&] {
                // Ends the wait, so that DOS itself takes the read and sees the break.
                answer_time = 0;
                pc.console.press_ctrl_break();
            });
        });
        EXPECT_THAT(run("/tests " + std::string(test)), ExitsWith(2));
    }
    // Only test 4 flashes the floppy LED, once before the break; a second flash would mean the
    // timer hook had outlived the program.
    EXPECT_EQ(leds.floppy.flashes, 1);
}

}  // namespace
