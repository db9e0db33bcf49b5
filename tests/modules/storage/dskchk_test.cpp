/*
 * Runs the dskchk program against a simulated hard disk and ZIP drive and checks both what it
 * reports and what it writes. Tests plant faults by place or by BIOS function, start the program
 * with its command line, and match the error code and location. The written set of each disk shows
 * whether a refused or failed run touched it. Faults, package lines and DOS variables carry over
 * between the runs of one test, so the order of the runs matters.
 */
#include "sim/devices/zip_drive.h"
#include "sim/dos/command_interpreter.h"
#include "tests/support/fixture.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

class Dskchk : public ProgramTest {
protected:
    // cylinders and heads give the highest number, not a count: heads = 2 means heads 0 to 2,
    // while sectors run from 1 to 17. The seed appears in the reports as 77, so changing it
    // changes the texts expected below.
    Dskchk() : ProgramTest("dskchk") {
        package("cylinders = 11\nheads = 2\nsectors = 17\nseed = 77\nzip_drive = secondary_slave");
    }

    sim::FixedDisk& disk = pc.get<sim::FixedDisk>();
    // The second fixed disk is the medium in the ZIP drive, which the program reaches as drive
    // number 1.
    sim::FixedDisk& cartridge = pc.get<sim::FixedDisk>(1);
    sim::ZipDrive& zip = pc.get<sim::ZipDrive>();
};

TEST_F(Dskchk, SelfSenseRecordsOneDriveOrEveryDriveAsAnInstance) {
    disk.cylinders = 1024, disk.heads = 16, disk.sectors = 63;
    EXPECT_THAT(run("/tests 0"), ExitsWith(0));
    EXPECT_EQ(drive.record("Hard Drive 0", "display.cfg"),
              "Cylinders:1025 Heads:16 Sectors:63  Total Size:504MB");
    // The recorded value is the highest cylinder number, so 1024 cylinders give 1023.
    EXPECT_EQ(drive.record("cylinders"), "1023");
    EXPECT_THAT(run("/tests 1,5"), Passes());

    // A drive with extensions that refuses the ready call has that step skipped, not failed.
    cartridge.function_status[sim::FixedDisk::ready] = 0x01;
    cartridge.has_extensions = true;
    run("/tests 0 /clone yes");
    EXPECT_THAT(run("/tests 1 /instance 1 /v"),
                AllOf(Passes(), Prints("Test for Drive Ready (0x10) skipped, drive 1\n")));
    EXPECT_THAT(run("/tests 0 /drive_number 2"), ExitsWith(0xFF));
}

TEST_F(Dskchk, ReadingWritesNothingAndWritingKeepsToTheRange) {
    // The other sectors are empty, so the checksum comes from this one: 512 bytes of 01h are 128
    // doublewords of 01010101h, which add up to 80808080h. It is the last sector of its cylinder,
    // so stopping a head or a sector early would lose it.
    disk.data[{3, 2, 17}].fill(0x01);
    EXPECT_THAT(run("/tests 1-3,5,6,13 /checksum 0x80808080"),
                AllOf(Passes(), Prints("Verify - Cylinder:   11\r")));
    // An error code is 00700000h plus 1000h times the test number plus the error, so test 13 with
    // error 1 gives 0070D001 and test 16 carries into 0071.
    EXPECT_THAT(run("/tests 13 /checksum 5 /modulus 3"),
                FailsWith("0070D001", "actual = 00000000, expected = 00000005"));
    EXPECT_THAT(disk.written, IsEmpty());

    EXPECT_THAT(
        run("/tests 4,7,9,15,14 /firstcyl 4 /lastcyl 6"),
        AllOf(
            Passes(),
            Prints(
                "Head:  0  Cylinder:    6\rRead - Head:  1  Cylinder:    6\rRead - Head:  1  Cylinder:    5")));
    // Cylinders 4 to 6 with three heads each make nine tracks. Together with the first and last
    // entries this leaves no room for a track outside the range.
    EXPECT_EQ(disk.written.size(), 9u);
    EXPECT_THAT(*disk.written.begin(), Pair(4, 0));
    EXPECT_THAT(*disk.written.rbegin(), Pair(6, 2));
}

TEST_F(Dskchk, AFailedSetUpEndsTheRunBeforeAnyWrite) {
    // Each run here has to stop for its own reason. The single check of written at the end covers
    // them all, since nothing clears it in between.
    EXPECT_THAT(run("/tests 4 /heads 3"),
                FailsWith("0070400E", "Test expected: Cylinders:   11  Heads:    3"));
    EXPECT_THAT(run("/tests 4 /megabytes 11"), FailsWith("0070400D"));
    EXPECT_THAT(run("/tests 4 /firstcyl 7 /lastcyl 6"), FailsWith("0070400E"));
    EXPECT_THAT(run("/tests 4 /lastcyl 12 /auto_configure yes"), FailsWith("0070400E"));
    EXPECT_THAT(run("/tests 4 /drive_number 256"), FailsWith("00704011"));
    // This status stays set, so the later runs use /enable_cid no to get past the diagnostic and
    // reach the step they are about.
    disk.function_status[sim::FixedDisk::diagnostic] = 0x20;
    EXPECT_THAT(run("/tests 4"),
                FailsWith("00704011", "0x14 - Controller Internal Diagnostic\n     reported:  0x20"));
    EXPECT_THAT(run("/tests 1 /enable_cid no /megabytes 10"), Passes());
    // Leaves 3800h paragraphs, or 224 KB, of the largest free block: enough for the program to
    // start, but not enough for it to set up test 4.
    pc.dos.arena.allocate(pc.dos.arena.largest_free() - 0x3800, sim::Arena::owned_by_itself);
    EXPECT_THAT(run("/tests 4 /enable_cid no"), FailsWith("0070401C"));
    disk.function_status[sim::FixedDisk::parameters] = 0x01;
    EXPECT_THAT(run("/tests 4"), FailsWith("00704011", "Read Drive Parameters"));
    EXPECT_THAT(disk.written, IsEmpty());
}

TEST_F(Dskchk, NamesThePlaceOfABiosError) {
    disk.read_status[{5, 1, 3}] = 0x10;
    EXPECT_THAT(run("/tests 3"), Prints("\n*** ERROR DSKCHK\n"
                                        "BIOS function:  0x02 - Read Sectors\n"
                                        "     reported:  0x10 - Uncorrectable ECC or CRC error\n"
                                        "     location: Cylinder: 5  Head: 1  Sector: 3\n"
                                        "Random number seed = 77\n"
                                        "Standard Error Code = 00703010\n"));
    disk.read_status[{5, 1, 3}] = 0x11;
    EXPECT_THAT(run("/tests 2"), FailsWith("00702010", "ECC corrected"));
    EXPECT_THAT(run("/tests 2 /ignore_correctable YES"), Passes());
    // This fault goes away after one use, which is why the report speaks of no error on retry. It
    // lies on a lower cylinder than the one left at cylinder 5.
    disk.status_once[{2, 0, 9}] = 0xCC;
    EXPECT_THAT(run("/tests 4"), FailsWith("00704015", "Cylinder: 2  Head: 0  (no error on retry)"));
    disk.write_status[{1, 1, 1}] = 0xCC;
    EXPECT_THAT(run("/tests 15"), FailsWith("0070F017", "Cylinder: 1  Head: 1\n"));
}

TEST_F(Dskchk, FindsSilentCorruptionAndMisdirectedWrites) {
    disk.flipped_byte[{9, 2, 4}] = 100;
    for (const std::string test : {"4", "9", "15"}) {
        EXPECT_THAT(run("/tests " + test), Prints("Cylinder: 9  Head: 2  Sector: 4 Offset: 100\n")) << test;
    }
    // The planted fault inverts the whole byte: 52h becomes ADh.
    EXPECT_THAT(run("/tests 15"), FailsWith("0070F012", "expected 52 52 4a 52, received ad 52 4a 52"));
    EXPECT_THAT(run("/tests 7 /firstcyl 9 /lastcyl 9"), FailsWith("00707012"));
    // A write meant for cylinder 8, head 0, sector 4 lands on cylinder 2, head 1. The sectors hold
    // their own number, (cylinder * 2 + head) * 17 plus the sector from zero: (2 * 2 + 1) * 17 + 3
    // is 58h, and (8 * 2 + 0) * 17 + 3 is 113h. The location counts the sector from zero too,
    // hence 3.
    disk.misdirected[{8, 0, 4}] = {2, 1, 4};
    EXPECT_THAT(
        run("/tests 14"),
        FailsWith("0070E016", "0x0058, received 0x0113\n     location: Cylinder: 2  Head: 1  Sector: 3"));
}

TEST_F(Dskchk, ToleratesOneEccErrorAndCarriesItToTheNextRun) {
    disk.read_status[{11, 1, 5}] = 0x10;
    for (const std::string test : {"4", "14", "15"}) {
        // Without this the record of the previous round would turn the tolerated error into a
        // second one.
        pc.dos.set_variable("ECC_ERROR", "");
        EXPECT_THAT(run("/ignore_one_ecc yes /tests " + test),
                    AllOf(Passes(), Prints("Unreported Single Sector ECC")));
    }
    const std::string record =
        "\nPrevious Single Sector ECC occured at\n     location: Cylinder: 11  Head: 1  Sector: 5";
    EXPECT_EQ(pc.dos.variable("ECC_ERROR"), record);
    // A new run that finds a record counts any ECC error as the second, even at the recorded
    // place. The failure also takes the record out of the environment, as the next check shows.
    EXPECT_THAT(run("/ignore_one_ecc yes /tests 3"), FailsWith("00703019", record + "\n\nRandom number"));
    EXPECT_THAT(pc.dos.variables(), ElementsAre("COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"));

    pc.dos.set_variable("ECC_ERROR", "\nearlier");
    // Test 18 prints the record and removes it, so the second pass has nothing to show.
    EXPECT_THAT(run("/tests 18,18"), AllOf(Prints("77\nearlier\nStandard"), Prints("77\nStandard")));
    // Sector 5 of this track is still bad. Two bad sectors met together in one track, with no
    // earlier record, give the plain code 10 and not 19.
    disk.read_status[{11, 1, 7}] = 0x10;
    EXPECT_THAT(run("/ignore_one_ecc yes /tests 3"), FailsWith("00703010", "Sector: 7"));
}

// The run remembers its tolerated sector itself, also where the root environment has no room for the record:
// that sector read again is no second error, and another bad sector is one.
TEST_F(Dskchk, KnowsItsToleratedSectorWithOrWithoutRoomInTheEnvironment) {
    const std::string record =
        "\nPrevious Single Sector ECC occured at\n     location: Cylinder: 3  Head: 1  Sector: 5";
    const auto count = [](const std::string& text, const std::string& part) {
        size_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
        return found;
    };
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "room" : "full");
        // The long value fills the root environment, so the record cannot be stored. What the
        // program prints must be the same either way.
        pc.dos.set_variable("FILL", room ? "" : std::string(420, 'x'));
        disk.read_status = {{{3, 1, 5}, 0x10}};
        const RunResult twice = run("/ignore_one_ecc yes /tests 3,3");
        EXPECT_THAT(twice, Passes());
        // Both passes read the bad sector, but it is reported only the first time.
        EXPECT_EQ(count(twice.output, "Unreported Single Sector ECC"), 1u);
        EXPECT_EQ(pc.dos.variable("ECC_ERROR"), room ? std::optional(record) : std::nullopt);
        pc.dos.set_variable("ECC_ERROR", "");

        disk.read_status[{7, 0, 2}] = 0x10;
        EXPECT_THAT(
            run("/ignore_one_ecc yes /tests 3"),
            FailsWith("00703019", "Second ECC occured at Cylinder: 7  Head: 0  Sector: 0\n" + record));
        // A second sector of the same track, which goes bad after the first read.
        disk.read_status.erase({7, 0, 2});
        // The second bad sector appears only once the first pass is over, so the run has already
        // tolerated sector 5 when it meets sector 9.
        pc.console.on_output = [&](std::string_view text) {
            if (text.find("Test 3: PASSED") != std::string_view::npos) disk.read_status[{3, 1, 9}] = 0x10;
        };
        EXPECT_THAT(
            run("/ignore_one_ecc yes /tests 3,3"),
            FailsWith("00703019", "Second ECC occured at Cylinder: 3  Head: 1  Sector: 9\n" + record));
        // If it stayed, this hook would plant sector 9 again during the next round, in the run
        // that is expected to pass.
        pc.console.on_output = nullptr;
        EXPECT_FALSE(pc.dos.variable("ECC_ERROR"));
    }
}

TEST_F(Dskchk, WritesOnlyToARealEnvironmentAndBoundsWhatItTakesOut) {
    pc.dos.set_variable("ECC_ERROR", std::string(400, 'x'));
    // The variable holds 400 characters, but no more than 255 of them are taken out.
    EXPECT_THAT(run("/tests 18"), Prints("77" + std::string(255, 'x') + "\nStandard"));

    // Interrupt 2Eh leads to something that is no interpreter, but names a block where one would.
    const uint16_t segment = pc.dos.arena.allocate(0x10, sim::Arena::owned_by_itself);
    const uint16_t block = pc.dos.arena.allocate(0x10, sim::Arena::owned_by_itself);
    // An interrupt vector is four bytes with the segment in the upper word. A DOS program prefix
    // starts with an INT 20h instruction and names its environment block at 2Ch, so the zero word
    // marks this segment as no prefix although the block is there.
    pc.memory.write16(0x2E * 4 + 2, segment);
    pc.memory.write16(segment * 16, 0);
    pc.memory.write16(segment * 16 + 0x2C, block);
    pc.memory.write32(block * 16, 0);
    disk.read_status[{11, 1, 5}] = 0x10;
    // Passing also shows that test 18 removed the long record, since one left behind would make
    // this a second error.
    EXPECT_THAT(run("/ignore_one_ecc yes /tests 3"), Passes());
    EXPECT_TRUE(pc.dos.variable("ECC_ERROR"));
    EXPECT_EQ(pc.memory.read32(block * 16), 0u);
}

TEST_F(Dskchk, NamesTheDosCallThatFailed) {
    uint8_t failing = 0;
    pc.firmware.serve_interrupt(0x21, [&](sim::Call& call) {
        // Console handles are spared so that the program can still print its report. Function 41h
        // deletes by name and takes no handle in BX, so that test does not apply to it.
        const bool on_console = call.ah != 0x41 && call.bx < sim::FileSystem::first_handle;
        if (call.ah != failing || on_console) return false;
        call.ax = static_cast<uint16_t>(sim::DosError::access_denied);
        call.set_carry(true);
        return true;
    });
    const std::pair<uint8_t, const char*> cases[] = {
        {0x40, "00708003"}, {0x3E, "00708005"}, {0x3F, "00708006"}, {0x41, "00708007"}};
    for (const auto& [function, code] : cases) {
        // The fault starts only with this message, so the calls made before it still work. It is
        // switched off again after the run.
        pc.console.when_printed("Write data", [&] { failing = function; });
        EXPECT_THAT(run("/tests 8 /V"), FailsWith(code, "DSKCHK_C.TMP"));
        failing = 0;
    }
}

TEST_F(Dskchk, CtrlBreakEndsTheBadTrackEntryAndResetsTheDrive) {
    int resets = 0;
    pc.firmware.serve_interrupt(0x13, [&](sim::Call& call) {
        resets += call.ah == sim::FixedDisk::reset;
        return false;
    });
    pc.console.press_ctrl_break_after("Enter cylinder");
    // The one reset has to come even though /no_reset asks for none.
    EXPECT_THAT(run("/tests 12 /no_reset yes"), ExitsWith(2));
    EXPECT_EQ(resets, 1);
}

TEST_F(Dskchk, CopiesAFileBetweenDrivesAndRefusesNamesThatAreCommands) {
    auto& interpreter = pc.get<sim::CommandInterpreter>();
    // The name would become part of a command line for the interpreter, where the bar starts a
    // second command. It is refused before the first file is created.
    EXPECT_THAT(run("/tests 8 /astf_file2 x|del"), FailsWith("00708002", "x|del"));
    EXPECT_FALSE(drive.has("dskchk_c.tmp"));
    EXPECT_THAT(run("/tests 8"), Passes());
    EXPECT_THAT(interpreter.commands, ElementsAre(" /C copy C:\\DSKCHK_C.TMP D:\\DSKCHK_D.TMP >nul"));
    EXPECT_FALSE(drive.has("dskchk_c.tmp"));
    EXPECT_THAT(run("/tests 8 /astf_file2 E:\\X"),
                FailsWith("00708002", "E:\\X: No such file or directory (from fopen)"));
    // Only the last byte of a read from the copy is changed, so a comparison that stops early
    // would miss it.
    pc.dos.files.on_read = [](const auto& file, auto& data) {
        if (file.filename() == "DSKCHK_D.TMP") data.back() ^= 1;
    };
    EXPECT_THAT(run("/tests 8"), FailsWith("00708013", "offset 4094"));
}

TEST_F(Dskchk, PartitionSectorsSurviveASaveAndRestore) {
    disk.data[{0, 0, 1}].fill('a');
    disk.data[{0, 0, 2}].fill('b');
    const auto saved = disk.data;
    EXPECT_THAT(run("/tests 10 /file c:\\a.pt"), Passes());
    EXPECT_EQ(drive.read("a.pt"), std::string(512, 'a') + std::string(512, 'b'));
    // The disk is emptied so that only the restore can bring the two sectors back.
    disk.data.clear();

    drive.write("short.pt", std::string(512, 'x'));
    EXPECT_THAT(
        run("/tests 11 /file short.pt"),
        FailsWith("0070B004", "\nC:\\SHORT.PT: byte transfer inconsistent.\nExpected: 1024, Received: 512"));
    EXPECT_THAT(run("/tests 11"), FailsWith("0070B008"));
    EXPECT_THAT(run("/tests 11 /file a.dat"), FailsWith("0070B009"));
    EXPECT_THAT(run("/tests 11 /file b.pt"), FailsWith("0070B00A", "B.PT"));
    // Short, missing and badly named files must all be refused before the first sector is written,
    // or half a partition table could end up on the disk.
    EXPECT_THAT(disk.written, IsEmpty());
    EXPECT_THAT(run("/tests 11 /file a.pt"), Passes());
    EXPECT_EQ(disk.data, saved);
}

TEST_F(Dskchk, AFullOrFailingDiskLeavesThePreviousPartitionBackup) {
    disk.data[{0, 0, 1}].fill('a');
    ASSERT_THAT(run("/tests 10 /file c:\\a.pt"), Passes());
    const std::string backup = drive.read("a.pt");
    const auto saved = disk.data[{0, 0, 1}];
    disk.data[{0, 0, 1}].fill('n');

    // The journal of the replacement takes 92 of them while the new backup is written.
    pc.dos.files.free_bytes = 600;
    // Of the 600 free bytes 508 are left for a backup of 1024, so the write comes up short.
    EXPECT_THAT(run("/tests 10 /file c:\\a.pt"), FailsWith("0070A004", "Expected: 1024, Received: 508"));
    EXPECT_EQ(drive.read("a.pt"), backup);
    pc.dos.files.free_bytes = 1 << 20;
    // The first rename succeeds and the next one fails, so the old backup has to be intact after a
    // replacement that was already under way.
    pc.dos.files.renames_left = 1;
    EXPECT_THAT(run("/tests 10 /file c:\\a.pt"), FailsWith("0070A002", "C:\\A.PT: Permission denied"));
    EXPECT_EQ(drive.read("a.pt"), backup);

    pc.dos.files.renames_left.reset();
    EXPECT_THAT(run("/tests 11 /file c:\\a.pt"), Passes());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((disk.data[{0, 0, 1}]), saved);
    EXPECT_EQ(drive.read("a.pt"), backup);
}

// Backups whose names differ in one letter have nothing in common: a save of one settles what a cut save of
// the other left, and that backup is then its old or its new self, whole.
TEST_F(Dskchk, ASaveCutShortLeavesABackupWholeThatTheNextSaveOfAnotherSettles) {
    disk.data[{0, 0, 1}].fill('o');
    ASSERT_THAT(run("/tests 10 /file c:\\a.pt2"), Passes());
    const std::string old_backup = drive.read("a.pt2");
    disk.data[{0, 0, 1}].fill('n');
    ASSERT_THAT(run("/tests 10 /file c:\\a.pt2"), Passes());
    const std::string new_backup = drive.read("a.pt2");
    ASSERT_THAT(run("/tests 10 /file c:\\a.pt1"), Passes());
    // The names present when all is settled; a file left over from a cut save would show up as a
    // difference below.
    const std::set<std::string> files = drive.names();

    for (const ReplacementCut& cut : replacement_cuts) {
        SCOPED_TRACE(cut.where);
        // Both backups start each round with the old contents while the disk still holds the new
        // ones, so an old or a new file can be told apart by its contents.
        drive.write("a.pt1", old_backup);
        drive.write("a.pt2", old_backup);
        cut_replacements(cut);
        EXPECT_THAT(run("/tests 10 /file c:\\a.pt2"), ExitsWith(0xFF));
        mend_disk();
        EXPECT_THAT(run("/tests 10 /file c:\\a.pt1"), Passes());
        EXPECT_EQ(drive.read("a.pt1"), new_backup);
        EXPECT_EQ(drive.read("a.pt2"), cut.new_file_kept ? new_backup : old_backup);
        EXPECT_EQ(drive.names(), files);
    }
}

TEST_F(Dskchk, FormatsNewDefectsOnlyWithConsent) {
    disk.write_status[{3, 1, 2}] = disk.read_status[{3, 1, 2}] = 0x04;
    disk.read_status[{7, 0, 1}] = 0x10;
    // There are two defective tracks, so a limit of one fails here and the limit of two further
    // down passes.
    EXPECT_THAT(run("/tests 9 /media_defects 1"),
                AllOf(FailsWith("0070900B"), Prints("Read - Cylinder:    6")));
    pc.console.answers = {"n", "y"};
    EXPECT_THAT(run("/tests 9"), FailsWith("0070900C", "Cylinder 3    Head 1     Cylinder 7    Head 0 "));
    EXPECT_THAT(disk.flagged_bad, IsEmpty());
    EXPECT_THAT(run("/tests 9 /media_defects 2"), Passes());
    // Cleared so that the flags checked at the end can only come from the run with /po.
    disk.flagged_bad.clear();
    EXPECT_THAT(run("/tests 9 /po"), Passes());
    EXPECT_THAT(disk.flagged_bad, ElementsAre(Pair(3, 1), Pair(7, 0)));
}

TEST_F(Dskchk, FormatsOnlyConfirmedTracksThatTheDriveHas) {
    // The first two answers are no valid cylinders, head 3 does not exist, and the track at
    // cylinder 5, head 2 is declined. Only the track at cylinder 6, head 1 is confirmed and
    // formatted.
    pc.console.answers = {"abc", "1024", "5", "3", "5", "2", "n", "6", "1", "y", "7", "0", "y"};
    // Formatting starts to fail only when cylinder 7 comes up, so the track before it still
    // succeeds.
    pc.console.when_printed("cylinder 7", [&] { disk.function_status[sim::FixedDisk::format_track] = 0xCC; });
    EXPECT_THAT(run("/tests 12"), FailsWith("0070C017", "1024\n\nBad value - try again\n"));
    EXPECT_THAT(disk.written, ElementsAre(Pair(6, 1)));
}

TEST_F(Dskchk, GuidesTheOperatorToGoodZipMedia) {
    cartridge.function_status[sim::FixedDisk::write] = 0xCC;
    pc.console.on_question = [&](const std::string& question) {
        EXPECT_THAT(question,
                    HasSubstr(zip.ejections == 1 ? "Insert NEW media" : "WARNING #2: ZIP Media defective"));
        // Stands for the operator putting in a cartridge. The first one is still bad; after the
        // second ejection the fault goes away and the geometry becomes the expected one. The comma
        // puts both changes under the condition.
        cartridge.has_media = true;
        if (zip.ejections == 2) cartridge.function_status.clear(), cartridge.sectors = 63;
        return "";
    };
    EXPECT_THAT(run("/tests 16,17 /drive_number 1 /count 5"), Passes());
    EXPECT_EQ(zip.ejections, 3);

    // This operator answers but never inserts anything, so the program has to give up after its
    // attempts and not ask forever.
    pc.console.on_question = [](const std::string&) { return ""; };
    EXPECT_THAT(run("/tests 16 /drive_number 1 /sectors 63"), FailsWith("0071001B", "(4 attempts)"));
    EXPECT_THAT(disk.written, IsEmpty());
}

TEST_F(Dskchk, NothingIsWrittenToZipMediaThatFailedItsSetUp) {
    // The drive stops being ready during the set up of test 16 and stays so, which means test 4
    // has to fail by itself before writing.
    pc.console.when_printed("Testing media",
                            [&] { cartridge.function_status[sim::FixedDisk::ready] = 0xAA; });
    EXPECT_THAT(run("/tests 16,4 /drive_number 1 /zip_retests 0"),
                AllOf(FailsWith("00710011"), FailsWith("00704011")));
    EXPECT_THAT(cartridge.written, IsEmpty());
}

TEST_F(Dskchk, AZipDriveThatStaysBusyOrIsNotNamedFails) {
    zip.stuck_busy = true;
    // Each port access takes 100 microseconds of simulated time, so waiting for a busy drive
    // reaches its time limit after fewer polls.
    pc.clock.port_time = 100 * sim::microsecond;
    EXPECT_THAT(run("/tests 16,17"), AllOf(FailsWith("0071001D"), FailsWith("0071101D")));
    package("auto_configure = yes");
    // The drive is still busy here, but the missing zip_drive line has to be reported first.
    EXPECT_THAT(run("/tests 17"), FailsWith("0071101A", "\"zip_drive = \""));
}

}  // namespace
