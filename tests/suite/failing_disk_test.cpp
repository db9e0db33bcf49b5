// A disk that stops taking directory writes part-way through a replacement: a pulled floppy, or Fail
// answered to a critical error. Whatever the next program writes, the records of the first stay.

#include "sim/devices/yut.h"
#include "tests/support/fixture.h"

namespace {

class FailingDisk : public ProgramTest {
protected:
    FailingDisk() : ProgramTest("siocheck") { sample_package(); }

    sim::Yut& yut = pc.get<sim::Yut>();
};

TEST_F(FailingDisk, TheNextSelfSenseOfAnotherProgramKeepsTheRecordsOfTheFirst) {
    ASSERT_THAT(run("/tests 0"), ExitsWith(0));
    const std::string first_records = drive.read("selfsens.cfg");
    yut.registers[0x31] ^= 0x01;  // so that self-sense writes again

    pc.dos.files.renames_left = 1;
    EXPECT_THAT(run("/tests 0"), AllOf(ExitsWith(0xFF), Prints("cannot write selfsens.cfg")));
    EXPECT_FALSE(drive.has("selfsens.cfg"));
    EXPECT_EQ(drive.read("selfsens.cf~"), first_records);

    pc.dos.files.renames_left.reset();
    EXPECT_THAT(run_program("probe", "/tests 0"), ExitsWith(0));
    const std::string records = drive.read("selfsens.cfg");
    EXPECT_THAT(records, HasSubstr(first_records));
    EXPECT_THAT(records, HasSubstr("[probe]\r\nNumber = 65534"));
    EXPECT_FALSE(drive.has("selfsens.cf~"));
    EXPECT_FALSE(drive.has("replace.old"));
}

class FailingImageDisk : public ProgramTest {
protected:
    FailingImageDisk() : ProgramTest("cfgimg") { package("AT_cmos_size = 127\n"); }

    std::array<uint8_t, 128>& cmos = pc.cmos.bytes;
};

TEST_F(FailingImageDisk, TheNextRestoreFindsTheOldImage) {
    cmos[0x40] = 0x11;
    ASSERT_THAT(run("/tests 3 /file a.cms"), Passes());
    const std::string old_image = drive.read("a.cms");

    cmos[0x40] = 0x22;
    pc.dos.files.renames_left = 1;
    EXPECT_THAT(run("/tests 3 /file a.cms"), ExitsWith(0xFF));
    EXPECT_FALSE(drive.has("a.cms"));

    pc.dos.files.renames_left.reset();
    EXPECT_THAT(run("/tests 4 /file a.cms"), Passes());
    EXPECT_EQ(cmos[0x40], 0x11);
    EXPECT_EQ(drive.read("a.cms"), old_image);
    EXPECT_FALSE(drive.has("a.cm~"));
}

}  // namespace
