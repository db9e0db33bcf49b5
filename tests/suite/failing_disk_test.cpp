// A disk that stops taking directory writes part-way through a replacement: a pulled floppy, Fail answered to
// a critical error, or the power gone. The next program finds the old file or the new one, whole, and nothing
// of the replacement is left once it has run.

#include "sim/devices/yut.h"
#include "tests/support/fixture.h"

namespace {

class FailingDisk : public ProgramTest {
protected:
    FailingDisk() : ProgramTest("siocheck") { sample_package(); }

    sim::Yut& yut = pc.get<sim::Yut>();
};

TEST_F(FailingDisk, TheNextSelfSenseOfAnotherProgramFindsTheRecordsOfTheFirstWhole) {
    ASSERT_THAT(run("/tests 0"), ExitsWith(0));
    const std::string first_records = drive.read("selfsens.cfg");
    std::set<std::string> files = drive.names();
    files.insert("DISPLAY.CFG");  // the probe's
    yut.registers[0x31] ^= 0x01;  // so that self-sense writes again
    ASSERT_THAT(run("/tests 0"), ExitsWith(0));
    const std::string second_records = drive.read("selfsens.cfg");

    for (const ReplacementCut& cut : replacement_cuts) {
        SCOPED_TRACE(cut.where);
        drive.write("selfsens.cfg", first_records);
        cut_replacements(cut);
        EXPECT_THAT(run("/tests 0"), AllOf(ExitsWith(0xFF), Prints("cannot write selfsens.cfg")));
        mend_disk();
        EXPECT_THAT(run_program("probe", "/tests 0"), ExitsWith(0));
        const std::string records = drive.read("selfsens.cfg");
        EXPECT_THAT(records, HasSubstr(cut.new_file_kept ? second_records : first_records));
        EXPECT_THAT(records, HasSubstr("[probe]\r\nNumber = 65534"));
        EXPECT_EQ(drive.names(), files);
    }
}

class FailingImageDisk : public ProgramTest {
protected:
    FailingImageDisk() : ProgramTest("cfgimg") { package("AT_cmos_size = 127\n"); }

    std::array<uint8_t, 128>& cmos = pc.cmos.bytes;
};

TEST_F(FailingImageDisk, TheNextRestoreFindsTheOldImageOrTheNewOneWhole) {
    cmos[0x40] = 0x22;
    ASSERT_THAT(run("/tests 3 /file a.cms"), Passes());
    const std::string new_image = drive.read("a.cms");
    cmos[0x40] = 0x11;
    ASSERT_THAT(run("/tests 3 /file a.cms"), Passes());
    const std::string old_image = drive.read("a.cms");
    const std::set<std::string> files = drive.names();

    for (const ReplacementCut& cut : replacement_cuts) {
        SCOPED_TRACE(cut.where);
        drive.write("a.cms", old_image);
        cmos[0x40] = 0x22;
        cut_replacements(cut);
        EXPECT_THAT(run("/tests 3 /file a.cms"), ExitsWith(0xFF));
        mend_disk();
        EXPECT_THAT(run("/tests 4 /file a.cms"), Passes());
        EXPECT_EQ(cmos[0x40], cut.new_file_kept ? 0x22 : 0x11);
        EXPECT_EQ(drive.read("a.cms"), cut.new_file_kept ? new_image : old_image);
        EXPECT_EQ(drive.names(), files);
    }
}

}  // namespace
