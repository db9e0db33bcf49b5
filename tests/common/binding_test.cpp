// The library binding and the module frame.

#include "tests/support/fixture.h"

namespace {

class Binding : public ProgramTest {
protected:
    Binding() : ProgramTest("probe") {}

    // Someone else's library, resident at vector 65h: it spoils every register and notes each call's stack.
    void install_foreign_library(const std::string& signature) {
        std::vector<uint8_t> entry = {0x90, 0xEB, static_cast<uint8_t>(signature.size())};
        for (const char character : signature) entry.push_back(character);
        const auto serve = [this](sim::Call& call) {
            const uint16_t service = call.word_argument(8);
            call.memory.write16(call.ss * 16 + call.sp + 4 + 8, service == 0x08 ? next_test_status : 0);
            on_service(service, call);
            call.eax = 0xDEAD0000 | (service == 0x08 ? (tests_left-- > 0 ? 0xFF02 : 0xFF7F) : 0);
            call.ebx = call.ecx = call.edx = call.esi = call.edi = call.ebp = 0xDEADBEEF;
            call.ds = call.es = 0x1234;
        };
        pc.memory.write32(
            0x65 * 4, pc.firmware.add_stub(entry, serve, {0xFD, 0xCA, 0x08, 0x00}).packed());  // std; retf 8
    }

    // The service's own arguments follow the context words, its number and the module's return address.
    static constexpr int arguments = 14;
    std::function<void(uint16_t, sim::Call&)> on_service = [](uint16_t, sim::Call&) {};
    uint16_t next_test_status = 0;
    int tests_left = 1;
};

TEST_F(Binding, GivesAForeignResidentLibraryTheExactFrame) {
    install_foreign_library("kolmu v5.00");
    std::vector<uint16_t> services;
    on_service = [&](uint16_t service, sim::Call& call) {
        services.push_back(service);
        const auto argv1 = sim::FarAddress::from_packed(pc.memory.read32(call.pointer_argument(0) + 4));
        EXPECT_EQ(pc.memory.read_text(argv1.linear()), "two words");
        EXPECT_EQ(call.word_argument(4), 2);
        EXPECT_LT(call.word_argument(6), call.sp);
        if (service == 0x00) {
            EXPECT_EQ(call.word_argument(arguments + 2), 2);
        }
        if (service != 0x02) return;
        EXPECT_EQ(call.word_argument(arguments), 7);
        EXPECT_THAT(pc.memory.read_text(call.pointer_argument(arguments + 2)),
                    testing::StartsWith("%d %u %ld %04X"));
        EXPECT_EQ(call.word_argument(arguments + 12), 0xFFFE);  // the high word of -70000
        EXPECT_EQ(call.word_argument(arguments + 14), 0xABCD);
    };
    EXPECT_THAT(run("\"two words\""), ExitsWith(0));
    EXPECT_THAT(services, testing::ElementsAre(0x04, 0x13, 0x13, 0x13, 0x08, 0x02, 0x00, 0x08));
}

TEST_F(Binding, ANonZeroStatusRunsCleanupAndExitsWithItsLowByte) {
    install_foreign_library("kolmu v4.00");
    next_test_status = 0x105;
    const RunResult result = run();
    EXPECT_EQ(result.output, "cleanup(105)\n");
    EXPECT_EQ(result.exit_code, 5);
}

TEST_F(Binding, OurOwnLibraryServesOneModuleAfterAnotherWhenResident) {
    const uint16_t segment = pc.dos.arena.allocate(0x2000, sim::Arena::owned_by_itself);
    pc.dos.load_image(sim::read_host_file(program_file("kolmu")), segment);
    pc.memory.write32(0x6F * 4, segment << 16);
    drive.write("kolmu.exe", "not this one");
    EXPECT_THAT(run("/tests 6"), ExitsWith(7));
    EXPECT_THAT(run("/tests 5"), Passes());
}

TEST_F(Binding, SaysWhyTheLibraryCannotBeBound) {
    const auto expect_failure = [&](const std::string& message) {
        const RunResult result = run();
        EXPECT_EQ(result.exit_code, 0xFF);
        EXPECT_EQ(result.output, message);
        EXPECT_EQ(pc.console.error_output, message);
    };
    pc.dos.files.lend("KOLMU.EXE", "nowhere");
    expect_failure("Error loading library: file not found\n");
    for (const char* image : {"no signature", "..kolmu v3.99", "....kolmu v4.51"}) {
        drive.write("kolmu.exe", image);
        expect_failure("Error in library: later version of kolmu.exe required\n");
    }
    pc.dos.arena.allocate(pc.dos.arena.largest_free() - 0x2000, sim::Arena::owned_by_itself);
    expect_failure("Error loading library: insuffient memory\n");
    install_foreign_library("kolmu v3.99");
    expect_failure("Error in library: later version of Q or Parlinex required\n");
}

TEST_F(Binding, CtrlBreakTellsTheLibraryCleansUpAndExitsWith2) {
    pc.console.press_ctrl_break_after("waiting");
    const RunResult result = run("/tests 7,1");
    EXPECT_EQ(result.output, "waiting\n^C\nStopped by Ctrl-Break\ncleanup(0)\n");
    EXPECT_EQ(result.exit_code, 2);
}

using Frame = Binding;

TEST_F(Frame, FormatsWithTheWidthsOf16BitDos) {
    EXPECT_THAT(
        run("/tests 2"),
        Prints("-1 65535 -70000 ABCD 0000beef|5   |  -5|        |c%|te   |0A 0012:00AB -1.500000 10.0\n"));
}

TEST_F(Frame, AMessageMustFitItsBuffer) {
    package("width = 255\nMODULE_DOT_SUBTEST = My.Title");
    EXPECT_THAT(run("/tests 3"),
                FailsWith("ABC03001", "\n*** ERROR My.Title 9.87\n" + std::string(254, ' ') + "x\n"));
    package("width = 256");
    EXPECT_EQ(run("/tests 3").output, "ALERT: invalid error message.  Too long!\nTest 3: FAILED\n");
}

TEST_F(Frame, OnlyTheUnexpectedAnswerFails) {
    pc.console.answers = {"y", "", "maybe", "n", "Y"};
    EXPECT_THAT(run("/tests 4"), Passes());
    EXPECT_THAT(run("/tests 4"), AllOf(FailsWith("ABC04003", "Lit?\nOperator answer with 'n', expected 'Y'."),
                                       Prints("Dark?\nOperator answer with 'Y', expected 'N'.")));
    EXPECT_THAT(run("/tests 4"),
                AllOf(Prints("input has ended\ncleanup(FF)\n"), ExitsWith(0xFF), Not(Prints("Test 4"))));

    pc.console.type("old");
    pc.console.on_key_wait = [&] { pc.console.keys.push_back(0x1C0D); };
    EXPECT_THAT(run("/tests 9"), Prints("key 1C0D"));
}

TEST_F(Frame, AppliesAllowedListsAndOptions) {
    const std::pair<const char*, testing::Matcher<RunResult>> cases[] = {
        {"yes_00 = 1\nyes_01 = 0x42", AllOf(Passes(), Prints("yes_00 = 01h\nyes_01 = 42h\nActual = 42h\n"))},
        {"yes_00 = 0x142", FailsWith("ABC08005", "42 is not listed")},
        {"no_00 = 66\nno_01 = 66", FailsWith("ABC08004", "Entry 1 = 42 is 42")},
        {"no_00 = 1\nyes_00 = 66", FailsWith("ABC08002", "Both yes_%02d & no_%02d")},
        {"retry_external_tests = yep\nauto_configure = 1", Prints("Autoconfig off, retries enabled\n")},
    };
    for (const auto& [lines, verdict] : cases) {
        package(lines);
        EXPECT_THAT(run("/v /tests 8"), verdict) << lines;
    }
    EXPECT_THAT(run("/vx /tests 8"), Not(Prints("Autoconfig")));
}

}  // namespace
