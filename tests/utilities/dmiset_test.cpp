#include "sim/bios/dmi_editing.h"
#include "tests/support/fixture.h"

namespace {

using testing::ElementsAre;

class Dmiset : public ProgramTest {
protected:
    Dmiset() : ProgramTest("dmiset") {}

    // One key each time the program waits for one.
    void press(std::deque<uint16_t> keys) {
        pc.console.on_key_wait = [this, keys]() mutable {
            if (keys.empty()) throw sim::RunError("the program wants another key");
            pc.console.keys.push_back(keys.front());
            keys.pop_front();
        };
    }

    static constexpr uint16_t enter = 0x1C0D, escape = 0x011B, backspace = 0x0E08, up = 0x48E0, down = 0x50E0;

    sim::PnpBios& bios = pc.get<sim::PnpBios>();
    sim::DmiEditing& dmi = pc.get<sim::DmiEditing>();
};

TEST_F(Dmiset, NeedsAValidHeaderAndRevision) {
    EXPECT_THAT(run("/tests 0"), Passes());
    bios.dmi_revision = 0x1F;
    EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
    bios.header[5] = 0;
    EXPECT_THAT(run("/tests 1"), FailsWith("0670100D"));
}

TEST_F(Dmiset, EachProgramHasItsOwnChoiceAmongSeveralHeaders) {
    const auto with_header_at = [&](uint32_t address, uint8_t length) {
        const std::vector<uint8_t> header = {'$', 'P', 'n', 'P', 0x10, length};
        const auto cells = pc.memory.cells().subspan(address, header.size());
        std::vector<uint8_t> before(cells.begin(), cells.end());
        std::ranges::copy(header, cells.begin());
        const std::array exit_codes = {run("/tests 0").exit_code,
                                       run_program("mhzcheck", "/tests 2").exit_code};
        std::ranges::copy(before, cells.begin());
        return exit_codes;
    };
    EXPECT_THAT(with_header_at(0xE0000, 0x21), ElementsAre(0, 0));
    EXPECT_THAT(with_header_at(0xFFF00, 0x21), ElementsAre(0xFF, 0));
    EXPECT_THAT(with_header_at(0xFFF00, 0), ElementsAre(0, 0));
}

TEST_F(Dmiset, DumpsTheStructures) {
    bios.structure(3).field(5) = 0x91;
    bios.structure(4).fields = {1, 3, 0xA0, 2,  0x17, 6,  0, 0,   0xFF, 0,    0,
                                0, 9, 6,    66, 0,    44, 1, 200, 0,    0x41, 4};
    bios.structures.push_back({7, 0x30, {0}});
    bios.structures.push_back({200, 0x31, {}});
    const RunResult result = run("/tests 1 /v");
    EXPECT_THAT(result,
                AllOf(Passes(), Prints("OEM Version\nDMI Revision = 2.0\nNumber of Structures = 8\n")));
    EXPECT_THAT(
        result,
        Prints("Size             = 64KB\n  Release Date     = 03/14/97\n  ROM Size         = 128KB\n"));
    EXPECT_THAT(
        result,
        Prints("  Socket Site   = Socket 1 (Populated)\n  Type          = Central Processor\n"
               "  Family        = V30 Family\n  Manufacturer  = Sample Processors\n"
               "  Processor ID  = 000000FF00000617h\n  Version       = \n  Voltage       = 3.3V 2.9V\n"
               "  Ext. Clock    = 66 MHz\n  Max Speed     = 300 MHz\n  Current Speed = 200 MHz\n"
               "  CPU Status    = Enabled\n  Upgrade       = ZIF Socket\n"
               "\nCache Information (Type 7, 5 bytes)\n\nUnsupported DMI Type (Type 200, 4 bytes)\n"));
    EXPECT_EQ(
        run("/tests 1 /type 3 /pause").output,
        "\nChassis Information (Type 3, 9 bytes)\n  Manufacturer  = Sample Cases\n"
        "  Type          = 91h Main Server Chassis /w lock\n  Version       = 300-003\n"
        "  Serial Number = CHS0003\n  Asset Tag#    = ASSET0004\nChassis Lock Present\nTest 1: PASSED\n");

    package("pause = yes");
    press({0x326D, 0x1F73, 0x316E});  // more, stop; non-stop
    EXPECT_THAT(run("/tests 1"), AllOf(Passes(), Prints("(Type 1,"), Not(Prints("(Type 2,"))));
    EXPECT_THAT(run("/tests 1"), Prints("(Type 200,"));
}

TEST_F(Dmiset, HandlesThatRunInACircleEndInAnError) {
    bios.structures[2].handle = bios.structures[1].handle;
    EXPECT_THAT(run("/tests 1,17 /type 9"), AllOf(FailsWith("06701003"), FailsWith("06711003")));
}

TEST_F(Dmiset, WritesEveryStringAtItsAccessLevel) {
    package(
        "system_manufacturer = a\nsystem_product = b\nsystem_part_no = c\nsystem_serialnum = d\n"
        "board_manufacturer = e\nboard_product = f\nboard_part_no = g\nboard_serialnum = h\n"
        "chassis_manufacturer = i\nchassis_part_no = j\nchassis_serialnum = k\nchassis_asset = l\n");
    dmi.padded_length = 2;
    EXPECT_THAT(run("/tests 2-10,12-14,2 /v"),
                AllOf(Passes(), Prints("are the same"), Not(Prints(dmi.keys[2]))));
    EXPECT_THAT(bios.structure(1).strings, ElementsAre("a ", "b ", "c ", "d "));
    EXPECT_THAT(bios.structure(2).strings, ElementsAre("e ", "f ", "g ", "h "));
    EXPECT_THAT(bios.structure(3).strings, ElementsAre("i ", "j ", "k ", "l "));
    EXPECT_EQ(dmi.writes, 12);

    dmi.keys[3] = "another";
    EXPECT_THAT(run("/tests 14 /string x"), FailsWith("0670E010", "level 3"));
    dmi.writes_lost = true;
    EXPECT_THAT(run("/tests 2 /string \"x y\""),
                FailsWith("06702013", "Expected String: x y\nReceived String: a "));
    bios.failures[0x52] = sim::PnpBios::read_only;
    EXPECT_THAT(run("/tests 2 /string x"), FailsWith("06702008"));
    bios.structure(1).type = 9;
    EXPECT_THAT(run("/tests 2"), FailsWith("0670200F", "type 1 "));
}

TEST_F(Dmiset, TakesAValueFromTheEnvironmentOrTheStationsFile) {
    const std::string& serial = bios.structure(2).string_at(7);
    pc.dos.set_variable("LONG", std::string(31, 'x'));
    pc.dos.set_variable("FITS", std::string(30, 'x'));
    EXPECT_THAT(run("/tests 9 /string env=LONG"), FailsWith("06709011"));
    EXPECT_THAT(run("/tests 9 /string ENV=fits"), Passes());
    EXPECT_EQ(serial, std::string(30, 'x'));

    drive.write("st/station/0a1b2c3d.bbb", "one\r\ntwo\r\n");
    pc.dos.set_variable("DOVRAHEXID", "0A1B2C3D");
    EXPECT_THAT(run("/tests 9 /string dovra=2"), FailsWith("06709011"));
    pc.dos.set_variable("TSTSTA", "C:\\ST");
    EXPECT_THAT(run("/tests 9 /string dovra=2"), Passes());
    for (const std::string value : {"dovra=3", "dovra=0", "env=UNSET"}) {
        EXPECT_THAT(run("/tests 9 /string " + value), FailsWith("06709011")) << value;
    }
    drive.write("st/x.bbb", "outside\r\n");
    for (const char* board : {"..\\x", "0A1B2C3D4"}) {
        pc.dos.set_variable("DOVRAHEXID", board);
        EXPECT_THAT(run("/tests 9 /string dovra=1"), FailsWith("06709011")) << board;
    }
    EXPECT_EQ(serial, "two");
}

TEST_F(Dmiset, LetsTheOperatorEditAString) {
    press({backspace, '9', enter, escape, backspace, 'Z', enter, escape, enter});
    pc.console.answers = {"y", "n", "y"};
    EXPECT_THAT(run("/tests 5"), AllOf(Passes(), Prints("Old System Serial Number: SYS0001\n")));
    EXPECT_THAT(run("/tests 5"), AllOf(FailsWith("06705011", "New System Serial Number: Z\n"), Prints("\a")));
    EXPECT_THAT(run("/tests 5"), FailsWith("06705013"));
    EXPECT_EQ(bios.structure(1).string_at(7), "SYS0009");
}

TEST_F(Dmiset, SetsTheChassisType) {
    std::swap(bios.structures[3], bios.structures.back());
    const uint8_t& type = bios.structure(3).field(5);
    for (const std::string value : {"0", "24", "0x101"})
        EXPECT_THAT(run("/tests 11 /value " + value), FailsWith("0670B012"));
    package("chassis_type = 1");
    EXPECT_THAT(run("/tests 11"), Passes());

    press({up, down, up, up, enter});
    pc.console.answers = {"y", "y", "n"};
    EXPECT_THAT(run("/tests 11 /ask"),
                AllOf(Passes(), Prints("16h RAID Chassis\nDoes the chassis have a lock? ")));
    EXPECT_THAT(run("/tests 11 /ask /value 0x83"),
                FailsWith("0670B012", "New Chassis Type Byte: 83h Desktop w/ lock\n"));
    EXPECT_EQ(type, 0x96);
    dmi.writes_lost = true;
    EXPECT_THAT(run("/tests 11"), FailsWith("0670B014", "Expected Type: 01h\nReceived Type: 96h"));
}

TEST_F(Dmiset, ShowsAndWritesTheSwitchboard) {
    EXPECT_THAT(run("/tests 16,15 /value 0x1F"),
                AllOf(Passes(), Prints("Found = 1.2\nSwitchboard Value = 0x0000001F\n")));
    EXPECT_THAT(run("/tests 16 /value 31 /v"), Prints("value is already correct\n"));
    EXPECT_EQ(dmi.writes, 1);
    package("switch_value = word");
    EXPECT_THAT(run("/tests 16"), FailsWith("06710015", "'/value'"));
    dmi.writes_lost = true;
    EXPECT_THAT(run("/tests 16 /value 2"),
                FailsWith("06710016", "0x00000002\nRead back the value: 0x0000001F"));
}

TEST_F(Dmiset, ChecksListsAndClearsTheEventLog) {
    bios.log_event(8, 1 << 24, 0);
    bios.log_event(2, 3);
    bios.log_event(8, 1 << 24 | 1 << 9 | 1 << 3, 1 << 7 | 1 << 31);
    bios.log_event(16, 33);
    bios.log_event(128, 0x13);
    package("MASK_EVENT_MULTIBIT_ECC = 1\nMASK_POST_RESULTS_1 = 0xFFFFFDFF\nMASK_POST_RESULTS_2 = 0xFF");
    EXPECT_THAT(
        run("/tests 17"),
        AllOf(FailsWith("06711019",
                        "#1 (03-14-97 09:26:53)\nPOST Error(s)\n  CMOS Battery Failure\n"
                        "  PCI Memory Conglict\nEvent Type = 08h, Event Data = 01000008h 00000080h\n"),
              Prints("System Limit Exceeded\n  Fan 1 Out of Range\n"), Not(Prints("#4"))));
    EXPECT_THAT(
        run("/tests 18"),
        AllOf(Passes(), Prints("#2 (97-03-14 09:26:53)\nMulti-bit ECC Error(s) for Memory Bank 3\n"),
              Prints("Clean Status: Cleaned\n  Boot Sector Virus Found On Device Type: Hard Disk Drive\n"),
              Prints("(5 records in log)")));
    EXPECT_THAT(run("/tests 19,17,18"), AllOf(Passes(), Prints("(0 records in log)")));
}

TEST_F(Dmiset, ALongOrDamagedLogStillFailsTheCheck) {
    bios.log_event(8, UINT32_MAX, UINT32_MAX);
    EXPECT_THAT(run("/tests 17"), FailsWith("06711019", "\nEvent Type = 08h"));

    package("MASK_EVENT_POST_ERROR = 1");
    for (int i = 0; i < 100; ++i) bios.log_event(8);
    EXPECT_THAT(run("/tests 17,18"), FailsWith("0671101C", "(63 records in log)"));
    bios.gpnv_areas[sim::PnpBios::event_log_area][sim::PnpBios::event_log_data_start + 17] = 0;
    EXPECT_THAT(run("/tests 17,18"), FailsWith("0671101C", "(1 record in log)"));

    bios.structure(15).field(0x0A) = 3;
    EXPECT_THAT(run("/tests 19"), FailsWith("06713018", "method 03h"));
    bios.structure(15).type = 14;
    EXPECT_THAT(run("/tests 18"), FailsWith("06712017"));
}

TEST_F(Dmiset, TheCheckedOpenGoesOnUnlessTheBiosLacksIt) {
    dmi.sub_function_failures[0x4005] = sim::PnpBios::unknown_sub_function;
    EXPECT_THAT(run_program("dmiprobe", ""), ExitsWith(0x85));
    dmi.sub_function_failures.clear();
    EXPECT_THAT(run_program("dmiprobe", ""), ExitsWith(0));
    EXPECT_THAT(dmi.checked_opens,
                ElementsAre("check " + dmi.keys[3], "check " + dmi.keys[3], "open " + dmi.keys[3]));
}

// The structures, the event log and the "$PnP" header, each damaged in every way, as the dump and the log's
// check and listing read them. A sweep a table, side by side.
class DmisetDamage : public Dmiset, public testing::WithParamInterface<int> {
protected:
    static constexpr int header = -1, log_records = -2;

    DmisetDamage() {
        bios.log_event(2, 3);
        bios.log_event(8, 1 << 24 | 1 << 9, 1 << 7);
        bios.log_event(16, 33);
        constexpr size_t log_bytes = sim::PnpBios::event_log_data_start + 3 * 16 + 1;
        log.resize(log_bytes);
    }

    std::string everything() const {
        std::string state = sim::format("%X %X %d|", dmi.switchboard, dmi.multiplexer, dmi.writes);
        for (const sim::DmiStructure& structure : bios.structures) {
            const auto bytes = structure.bytes();
            state += std::string(bytes.begin(), bytes.end()) + "|";
        }
        for (const auto& [handle, area] : bios.gpnv_areas)
            state += std::string(area.begin(), area.end()) + "|";
        return state;
    }

    std::vector<uint8_t>& log = bios.gpnv_areas.at(sim::PnpBios::event_log_area);
};

TEST_P(DmisetDamage, EveryDamagedTableIsReadToItsEnd) {
    TableSweep sweep = {.tests = {1, 17, 18}, .untouched = [&] { return everything(); }};
    for (const int test : sweep.tests) {
        for (const int error : {0x03, 0x17, 0x18, 0x19, 0x1C})
            sweep.errors.push_back(sim::format("067%02X%03X", test, error));
    }
    if (GetParam() == header) {
        sweep = over_area(bios.header, std::move(sweep));
        for (const int test : sweep.tests) sweep.errors.push_back(sim::format("067%02X00D", test));
    } else if (GetParam() == log_records) {
        sweep.good = std::string(log.begin(), log.end());
        sweep.fit = [&](const std::string& bytes) { log.assign(bytes.begin(), bytes.end()); };
    } else {
        sim::DmiStructure& structure = bios.structures.at(GetParam());
        const auto bytes = structure.bytes();
        sweep.good = std::string(bytes.begin(), bytes.end());
        sweep.fit = [&](const std::string& bytes) { structure.damaged.emplace(bytes.begin(), bytes.end()); };
    }
    sweep_table(sweep);
}

INSTANTIATE_TEST_SUITE_P(Tables, DmisetDamage, testing::Values(-1, -2, 0, 1, 2, 3, 4, 5));

}  // namespace
