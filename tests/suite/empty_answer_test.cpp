// Operators press Enter without an answer, and some versions of the library then leave the answer's buffer
// as it was. Each question must then read as unanswered: no track formatted, no image chosen.

#include "sim/bios/fixed_disk.h"
#include "tests/support/fixture.h"

namespace {

using testing::IsEmpty;

struct EmptyAnswers : ProgramTest {
    explicit EmptyAnswers(const std::string& program) : ProgramTest(program) {
        pc.dos.set_variable("KOLMU_EMPTY_LINE", "KEEP");
        pc.console.answers = {"", "", "", ""};
    }
};

struct DskchkEmptyAnswers : EmptyAnswers {
    DskchkEmptyAnswers() : EmptyAnswers("dskchk") { package("cylinders = 11\nheads = 2\nsectors = 17\n"); }

    sim::FixedDisk& disk = pc.get<sim::FixedDisk>();
};

TEST_F(DskchkEmptyAnswers, FormatNothing) {
    disk.read_status[{3, 1, 2}] = 0x10;
    EXPECT_THAT(run("/tests 9"), FailsWith("0070900C"));
    EXPECT_THAT(disk.flagged_bad, IsEmpty());

    disk.written.clear();
    pc.console.answers = {"", "", "", ""};
    EXPECT_THAT(run("/tests 12"), AllOf(ExitsWith(0xFF), Prints("Bad value - try again")));
    EXPECT_THAT(disk.written, IsEmpty());
}

struct CfgimgEmptyAnswers : EmptyAnswers {
    CfgimgEmptyAnswers() : EmptyAnswers("cfgimg") { package("AT_cmos_size = 127\n"); }
};

TEST_F(CfgimgEmptyAnswers, ChoosesNoImageFromTheMenu) {
    ASSERT_THAT(run("/tests 3 /file a.cms"), Passes());
    pc.cmos.bytes[0x40] ^= 0xFF;
    const auto changed = pc.cmos.bytes;
    pc.console.answers = {"", "", "", ""};
    EXPECT_THAT(run("/tests 4"), AllOf(ExitsWith(0xFF), Prints("(0) C:\\A.CMS")));
    EXPECT_EQ(pc.cmos.bytes, changed);
}

struct EscdimgEmptyAnswers : EmptyAnswers {
    EscdimgEmptyAnswers() : EmptyAnswers("escdimg") {}
};

TEST_F(EscdimgEmptyAnswers, KeepsTheDefaultPaging) {
    EXPECT_THAT(run("/tests 3"), AllOf(ExitsWith(0), Prints("scroll display output? (Y/N)")));
}

}  // namespace
