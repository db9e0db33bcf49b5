/*
 * Checks how dramchk decodes the type, ECC ability, revision and memory banks of a K7150
 * controller and compares them with the expected ones. The expected values come from a package or
 * from test 0, the self-sense, which records what it finds. A test can therefore run self-sense,
 * change registers and see each change reported by the next run.
 */
#include "sim/devices/k7150.h"
#include "tests/modules/chipset/chipset_fixture.h"

namespace {

using sim::K7150;

class Dramchk : public ChipsetTest {
protected:
    Dramchk() : ChipsetTest("dramchk") {}

    K7150& controller = pc.get<K7150>();
};

TEST_F(Dramchk, DecodesTheRowsOfEachControllerAndPassesAfterSelfSense) {
    const std::tuple<uint16_t, const char*, const char*> cases[] = {
        {settings::k7177ja_device_id, "K7177JA", "EDO\nBank 1 memory size = 8 MB  type = FAST PAGE\nTest"},
        {settings::k7199jb_device_id, "K7199JB", "FAST PAGE\nBank 2 memory size = 16 MB  type = EDO\n"},
        {settings::k7177jc_device_id, "K7177JC", "EDO\nBank 1 memory size = 8 MB  type = SDRAM\nTest"},
        {settings::k7150jd_device_id, "K7150JD", "SDRAM\nBank 2 memory size = 16 MB  type = FAST PAGE\n"},
    };
    // The same three register values serve all four device IDs, so what differs is how each chip's
    // bits are read: bank 1 is FAST PAGE on the K7177JA but SDRAM on the K7177JC.
    controller.config[K7150::row_type_register] = 0x21;
    controller.config[K7150::row_boundary_register + 5] = 8;
    controller.config[K7150::pci_control_register] = 0;
    sample_package();
    for (const auto& [device_id, name, rows] : cases) {
        controller.set(0x02, 2, device_id);
        // Only the K7199JB gets to run test 4; for the others self-sense drops it, which counts as
        // a pass.
        const bool can_have_ecc = device_id == settings::k7199jb_device_id;
        EXPECT_THAT(run("/v"),
                    AllOf(Passes(), Prints(rows), Prints(can_have_ecc ? "4: PASSED" : "4: SKIPPED")))
            << name;
        EXPECT_EQ(drive.record("TYPE_K7150"), name);
    }
    EXPECT_EQ(shown("Memory Bank 1:"), "Size = 8 MB,  Type = SDRAM");
}

TEST_F(Dramchk, ReportsEveryChangeSinceSelfSense) {
    // Self-sense records the K7199JB with ECC and two 8 MB banks; the changes below are measured
    // against that record. The new device ID alone explains two reports, the type and the lost
    // ECC.
    run("/tests 0");
    controller.set(0x02, 2, settings::k7177ja_device_id);
    controller.config[K7150::row_type_register] = 0;
    // Boundaries add up in units of 4 MB. Bank 0 ends at 2, which is 8 MB, so a bank 1 that ends
    // at 2 as well has 0 MB.
    controller.config[K7150::row_boundary_register + 3] = 2;
    EXPECT_THAT(
        run("/tests 1,2,4,3"),
        AllOf(FailsWith("06401007",
                        "*** ERROR DRAMCHK\nExpected K7150 type differs from actual type\n"
                        "Expected type = K7199JB\nActual   type = K7177JA\n"),
              FailsWith("06402006",
                        "bank 0 differs from actual type\nExpected type = EDO\nActual   type = FAST PAGE\n"),
              FailsWith("06402005",
                        "bank 1 differs from actual size\nExpected size = 8 MB\nActual   size = 0 MB\n"),
              FailsWith("0640400B", "ECC Expected = YES\nECC Actual   = NO\n"), ExitsWith(0xFF)));
}

TEST_F(Dramchk, ReadsItsParameters) {
    // The values run from 101 down to 2 and the controller has revision 2, so only the last entry,
    // number 99, matches. The program passes only if it reads the whole list.
    std::string hundred_revisions;
    for (int i = 0; i < 100; ++i)
        hundred_revisions += sim::format("REVISION_ALLOWED_%02d = %d\n", i, 101 - i);
    // Names and YES are accepted in lower case, and DONT_CARE matches any bank type. A size
    // without its type is an error, and so is a revision that stands in both lists.
    const std::tuple<std::string, const char*, testing::Matcher<RunResult>> cases[] = {
        {"TYPE_K7150 = k7199jb\nECC_INSTALLED = yes", "1,4", Passes()},
        {"TYPE_K7150 = K1", "1", FailsWith("06401001", "parameter TYPE_K7150\n")},
        {"", "4", FailsWith("06404001", "parameter ECC_INSTALLED\n")},
        {"BANK_0_SIZE = 8", "2", FailsWith("06402001", "parameter BANK_0_TYPE\n")},
        {"BANK_0_SIZE = 8\nBANK_0_TYPE = edo\nBANK_1_SIZE = 8\nBANK_1_TYPE = DONT_CARE", "2", Passes()},
        {hundred_revisions, "3", Passes()},
        {"REVISION_ALLOWED_00 = 1", "3", FailsWith("06403009", "Actual K7199JB revision of 0x0002 isn't")},
        {"REVISION_NOT_ALLOWED_00 = 2", "3", FailsWith("0640300A")},
        {"REVISION_ALLOWED_00 = 2\nREVISION_NOT_ALLOWED_00 = 2", "3", FailsWith("06403008")},
    };
    for (const auto& [lines, tests, verdict] : cases) {
        package(lines);
        EXPECT_THAT(run(std::string("/tests ") + tests), verdict) << lines;
    }
}

TEST_F(Dramchk, FailsWithoutAControllerThatItCanRead) {
    fail_pci_call(read_word, controller, 0x62);
    EXPECT_THAT(run("/tests 2"),
                FailsWith("06402003",
                          "trying to read PCI device 0x0 on bus 0x0\nINT 0x1A, AH=0xB1, AL=0x09 failed.\n"
                          "Expected: AH = 0x00, Carry flag = 0\nActual:   AH = 0x87, Carry flag = 1\n"));
    // Self-sense says no more than FAILED when there is no controller, while each numbered test
    // reports a code of its own.
    controller.present = false;
    EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
    EXPECT_THAT(run("/tests 3,5"), AllOf(FailsWith("06403004"), FailsWith("06405000")));
}

}  // namespace
