// The stand-in library as executive, parameter store and timer.

#include "tests/support/dosbox.h"
#include "tests/support/fixture.h"
#include "tests/support/library_tap.h"

namespace {

class Kolmu : public ProgramTest {
protected:
    Kolmu() : ProgramTest("probe") {}
};

TEST_F(Kolmu, TakesTheTestsFromTheSwitchThenThePackageThenRunsSelfSenseAlone) {
    EXPECT_EQ(run().output, "Test 0: PASSED\n");
    package("tests = 0, 2-3");
    // Test 0 drops tests 2 and 3 itself (record_and_drop in the probe), so the range 2-3 is
    // reported as skipped instead of run.
    EXPECT_EQ(run().output, "Test 0: PASSED\nTest 2: SKIPPED\nTest 3: SKIPPED\n");
    // The package still says 0, 2-3, so this run shows the switch winning over it. A number given
    // twice runs its test twice.
    EXPECT_EQ(run("/TESTS 8,8").output, "Test 8: PASSED\nTest 8: PASSED\n");
}

TEST_F(Kolmu, ReadsPackagesAndSwitches) {
    // The text after 1Ah has no equals sign and would end the run as a bad line, so the output
    // below appears only if reading stops at 1Ah. The probe's text buffer holds 11 characters and
    // the zero, which cuts the quoted value after " cut at ele", with its leading blank kept; -2
    // comes out as 65534 in 16 bits.
    drive.write(
        "my.pkg",
        "# comment\r\n\r\n  NUMBER\t= -2 # why\r\nlong=0xfffffffF\r\ntext = \" cut at eleven\"\r\n\x1A rest");
    EXPECT_THAT(run("/tests 1 /pkg my.pkg"), Prints("65534 FFFFFFFF < cut at ele> v0\n"));
    // Without /pkg, my.pkg is not read: long stays 0 and text keeps the probe's own "none".
    EXPECT_THAT(run("/v /number 0x10 /tests 1"), Prints("16 0 <none> v1\n"));
}

TEST_F(Kolmu, BadInputEndsTheRunAndNamesThePlace) {
    const struct {
        std::string lines, arguments, message;
    } cases[] = {
        {"a = 1\nno equals sign", "", "probe.pkg line 2: expected key = value"},
        {"a = \"open", "", "probe.pkg line 1"},
        {"a = " + std::string(300, 'x'), "", "line 1: the line is too long"},
        {"tests = 1,,2", "", "the package's tests key: \"1,,2\""},
        {"", "/tests 0,127", "/tests: \"0,127\""},
        {"", "/tests /v", "/tests: \"\""},
        {"", "/pkg ..\\x.pkg", "cannot open the package ..\\x.pkg"},
        {"number = 1O", "/tests 1", "number: \"1O\" is not a 16-bit number"},
        {"", "/tests 1 /number 65536", "/number: \"65536\""},
    };
    for (const auto& [lines, arguments, message] : cases) {
        package(lines);
        // The last two cases fail inside test 1, when it asks for its number, so the absence of
        // "Test " also shows that an interrupted test gets no result line. The clean-up must still
        // run, with status FFh.
        EXPECT_THAT(run(arguments),
                    AllOf(Prints(message), Prints("cleanup(FF)"), ExitsWith(0xFF), Not(Prints("Test "))));
    }
}

TEST_F(Kolmu, RecordsOverrideThePackageAtOnceAndKeepToTheirSections) {
    package("number = 1\ntext = old");
    drive.write("selfsens.cfg", "[probe]\r\nnumber = 2\r\n# kept\r\n[other]\r\nnumber = 3\r\n");
    const auto recorded = Prints("65534 89ABCDEF < a \"b\" # c > v0\n");
    // Test 0 ends by writing number 7 for a new instance, yet test 1 in the same run must still
    // read the first section's 65534.
    EXPECT_THAT(run("/tests 0,1"), recorded);
    EXPECT_THAT(run("/tests 1"), recorded);
    // The section [probe 1] holds only number, so long stays 0 and text falls back to the package.
    EXPECT_THAT(run("/tests 1 /instance 1"), Prints("7 0 <old>"));
    // Number replaces its old line in place, whatever the case of the key, while new keys go to
    // the end of their own section, behind the kept comment. Quotes inside a value are doubled,
    // and the blank after the key "long " is gone.
    EXPECT_EQ(drive.read("selfsens.cfg"),
              "[probe]\r\nNumber = 65534\r\n# kept\r\nlong = 0x89ABCDEF\r\ntext = \" a \"\"b\"\" # c \"\r\n"
              "[other]\r\nnumber = 3\r\n[probe 1]\r\nnumber = 7\r\n");
    EXPECT_EQ(drive.read("display.cfg"), "[probe]\r\n\"CPU #0:\" = Found\r\n");
}

TEST_F(Kolmu, AFullDiskLeavesTheOldRecordsWhole) {
    const std::string old_records = "[other]\r\nnumber = 3\r\n";
    drive.write("selfsens.cfg", old_records);
    const std::set<std::string> files = drive.names();
    // The old records take 21 bytes, and a copy with [probe] and its Number line added takes 46,
    // so 30 free bytes cannot hold the replacement.
    pc.dos.files.free_bytes = 30;
    EXPECT_THAT(run(), AllOf(Prints("cannot write selfsens.cfg"), ExitsWith(0xFF)));
    EXPECT_EQ(drive.read("selfsens.cfg"), old_records);
    EXPECT_EQ(drive.names(), files);
}

// The operator learns what to mend: "full or write-protected" only when it is so, else the part of the
// replacement that failed and what DOS answered there.
TEST_F(Kolmu, ARefusedRecordNamesWhatFailedAndDossError) {
    // DOS answers the function on a path that ends so (in any case) with the error, or 0: found, an ordinary
    // file.
    struct Answer {
        uint8_t function;
        std::string path_end;
        uint16_t error;
    };
    std::optional<Answer> answer;
    // Installed once for all the cases below: it looks at answer anew on each call, and while
    // answer is empty every call goes on to the simulated DOS.
    pc.firmware.serve_interrupt(0x21, [&](sim::Call& call) {
        std::string path = pc.memory.read_text(call.ds_dx());
        // The cast keeps a character above 7Fh from reaching toupper as a negative number, for
        // which its behavior is undefined.
        for (char& character : path) character = toupper(static_cast<uint8_t>(character));
        if (!answer || call.ah != answer->function || !path.ends_with(answer->path_end)) return false;
        call.ax = answer->error;
        // DOS callers tell failure by the carry flag, so error 0 must clear it. CX then carries
        // the attributes of the file that was "found", 20h being the archive bit.
        call.set_carry(answer->error != 0);
        if (answer->error == 0) call.cx = 0x20;
        return true;
    });
    // The save is refused with the message, and the records and the folder stay as they were.
    const std::string old_records = "[other]\r\nnumber = 3\r\n";
    const auto refuses = [&](const std::string& where, const std::function<void()>& fault,
                             const std::string& message) {
        SCOPED_TRACE(where);
        drive.write("selfsens.cfg", old_records);
        const std::set<std::string> files = drive.names();
        // The fault starts only after the records are written and the names listed, so it falls on
        // the program's run and not on the preparation.
        fault();
        EXPECT_THAT(run(),
                    AllOf(Prints("kolmu: cannot write selfsens.cfg: " + message + "\n"), ExitsWith(0xFF)));
        // All three faults are lifted whichever one was set, so that no case decides the outcome
        // of the next.
        answer.reset();
        pc.dos.files.free_bytes = UINT64_MAX / 2;
        pc.dos.files.write_protected = false;
        EXPECT_EQ(drive.read("selfsens.cfg"), old_records);
        EXPECT_EQ(drive.names(), files);
    };
    refuses(
        "a full disk", [&] { pc.dos.files.free_bytes = 30; }, "the disk is full or write-protected");
    refuses(
        "a write-protected disk", [&] { pc.dos.files.write_protected = true; },
        "the disk is full or write-protected");
    // One DOS call of the replacement answers with an error.
    const struct {
        std::string where;
        // 4Eh searches a folder, 43h asks for attributes, 5Bh creates a file that must not exist
        // yet, and 41h deletes. Error 0 for 43h makes the journal's name look taken, which the
        // program reports as 50h.
        Answer call;
        std::string message;
    } refused_calls[] = {
        {"the search answering 03h",
         {0x4E, "*.JNL", 3},
         "listing the folder failed (DOS error 03h: No such file or directory)"},
        {"the journal's name taken",
         {0x43, ".JNL", 0},
         "writing the journal failed (DOS error 50h: File exists)"},
        {"no handle left for the new copy",
         {0x5B, ".NEW", 4},
         "writing the new copy failed (DOS error 04h: Too many open files)"},
        {"the old file not deleted",
         {0x41, "SELFSENS.CFG", 5},
         "putting the new copy in place failed (DOS error 05h: Permission denied)"},
    };
    for (const auto& [where, call, message] : refused_calls)
        refuses(
            where, [&] { answer = call; }, message);
}

TEST_F(Kolmu, AnEmptyLineLeavesTheBufferOnlyWhenTheEnvironmentSaysSo) {
    pc.console.answers = {"", ""};
    // By default an empty line clears even the buffer that the raw service was given with "Y" in
    // it.
    EXPECT_THAT(run("/tests 11"), Prints("<> <>\n"));
    pc.dos.set_variable("KOLMU_EMPTY_LINE", "keep");
    pc.console.answers = {"", ""};
    // The variable changes the raw service alone; the second buffer, read to start empty, stays
    // empty.
    EXPECT_THAT(run("/tests 11"), Prints("<Y> <>\n"));
    pc.console.answers = {"n", "n"};
    EXPECT_THAT(run("/tests 11"), Prints("<n> <n>\n"));
}

TEST_F(Kolmu, WaitsEndWithInterruptsOffAndNoHookOutlivesTheProgram) {
    // Nine ticks are about half a second, less than the first wait of test 5, so the count starts
    // again from zero before that wait can end.
    pc.memory.write32(sim::SystemBios::tick_count, sim::SystemBios::ticks_per_day - 9);
    EXPECT_THAT(run("/tests 5"), Prints("4 4\n"));  // quarters of a second
    EXPECT_THAT(run("/tests 6"), ExitsWith(7));
}

// Until registration has cleared them, its variables hold whatever the memory held.
TEST_F(Kolmu, ServesACallBeforeRegistrationFromAClearState) {
    // With BREAK on, DOS looks for Ctrl-Break on nearly every call and not just during console
    // input and output.
    pc.dos.break_on = true;
    bool pressed = false;
    pc.firmware.serve_interrupt(0x21, [&](sim::Call& call) {
        // The key is pressed once, at the first request for the vector of interrupt 60h; returning
        // false lets DOS answer the request as usual.
        if (call.ax == 0x3560 && !std::exchange(pressed, true)) pc.console.press_ctrl_break();
        return false;
    });
    const RunResult result = run("/tests 1");
    EXPECT_EQ(result.output, "^C\nStopped by Ctrl-Break\ncleanup(0)\n");
    EXPECT_EQ(result.exit_code, 2);
}

TEST_F(Kolmu, CanRefuseACallWhoseStackIsTooCloseToItsLimit) {
    LibraryTap tap(pc);
    constexpr int limit_word = 10;  // behind the return address, argv and argc
    tap.on_call = [](sim::Call& call, uint16_t service) {
        // The far return address and the far argv take 4 bytes each and argc takes 2, which puts
        // the limit at SP + 10. Writing SP - 80h there leaves 128 bytes of stack above the limit.
        if (service == 0x13) call.memory.write16(call.ss * 16 + call.sp + limit_word, call.sp - 0x80);
    };
    // The same tight limit is in force here, so this pass shows that the check is off until the
    // variable turns it on.
    EXPECT_THAT(run("/tests 1"), Passes());
    pc.dos.set_variable("KOLMU_CHECK_STACK", "ON");
    EXPECT_THAT(run("/tests 1"),
                AllOf(Prints("kolmu: stack overflow: service 13h"), Prints("cleanup(FF)"), ExitsWith(0xFF)));
}

TEST_F(Kolmu, WorksUnderDosbox) {
    package("number = 5\r\ntests = 1,0,1");
    drive.write("answers.txt", "y\r\ny\r\n");
    drive.write("selfsens.cf~", "the user's\r\n");
    // "if errorlevel n" holds for n and anything above it, so an exact 7 needs the second
    // condition "not errorlevel 8". Test 10 comes before test 6 because test 6 ends the program.
    ASSERT_TRUE(run_in_dosbox(
        drive, {"probe", "biosscan"},
        {"probe > records.txt", "if not errorlevel 1 echo 0 >> codes.txt", "probe /tests 10,6",
         "if errorlevel 7 if not errorlevel 8 echo 7 >> codes.txt", "biosscan",
         "probe /tests 5,4 < answers.txt > asked.txt", "if errorlevel 255 echo 255 >> codes.txt"}));
    // The order 1,0,1 prints the parameters before and after test 0 records its values: first the
    // package's 5, then the recorded 65534.
    EXPECT_THAT(drive.read("records.txt"), AllOf(HasSubstr("5 0 <none>"), HasSubstr("65534 89ABCDEF")));
    EXPECT_EQ(drive.record("long"), "0x89ABCDEF");
    // The second "y" contradicts the "no" that test 4 expects for "Dark". The code is made of
    // module ABC, test 04 and error 003, the place of wrong_answer in the probe's Error.
    EXPECT_THAT(drive.read("asked.txt"), AllOf(HasSubstr("Test 5: PASSED"), HasSubstr("ABC04003")));
    EXPECT_THAT(drive.read("codes.txt"), testing::MatchesRegex("0 *\r\n7 *\r\n255 *\r\n"));
    EXPECT_TRUE(drive.has("bios_id.out"));
    EXPECT_EQ(drive.read("copy.pkg"), drive.read("probe.pkg"));
    // The records were replaced under names that DOSBox made up, and none of them is left.
    EXPECT_EQ(drive.read("selfsens.cf~"), "the user's\r\n");
    for (const std::string& name : drive.names()) {
        EXPECT_FALSE(name.ends_with(".JNL") || name.ends_with(".NEW")) << name << " is left over";
    }
}

}  // namespace
