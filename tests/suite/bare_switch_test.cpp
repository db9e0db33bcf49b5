// Every switch that carries a value, typed without it, or with a number that no setting can hold. Taken as
// present, a bare switch would let the program's default stand in for the package's value: another drive,
// another port, another file.

#include "sim/bios/fixed_disk.h"
#include "tests/support/refused_settings.h"

namespace {

struct ValueSwitch {
    std::string program;
    std::string tests;  // a test that reads the switch
    std::string name;
    int bits;  // of a number; 0 for a text
};

void PrintTo(const ValueSwitch& value_switch, std::ostream* out) {
    *out << value_switch.program << " " << value_switch.name;
}

std::vector<ValueSwitch> value_switches() {
    std::vector<ValueSwitch> switches = {
        {"siocheck", "3", "/port", 16},   {"brgregs", "1", "/zmb", 16},  {"lptcheck", "1", "/lpt", 16},
        {"lptcheck", "1", "/port", 16},   {"lptcheck", "5", "/irq", 16}, {"lptcheck", "8", "/type", 16},
        {"lptcheck", "8", "/sio", 16},    {"dmiset", "1", "/type", 16},  {"dmiset", "11", "/value", 16},
        {"dmiset", "16", "/value", 0},    {"dmiset", "2", "/string", 0}, {"dskchk", "10", "/file", 0},
        {"dskchk", "1", "/checksum", 32}, {"cfgimg", "3", "/file", 0},   {"escdimg", "1", "/file", 0},
    };
    for (const char* key : {"drive_number", "cylinders", "heads", "sectors", "firstcyl", "lastcyl",
                            "megabytes", "count", "seed", "modulus", "media_defects", "zip_retests"}) {
        switches.push_back({"dskchk", "4", std::string("/") + key, 16});
    }
    for (const char* key : {"ignore_correctable", "ignore_one_ecc", "enable_cid", "test_ready", "no_reset",
                            "auto_configure", "clone", "astf_file1", "astf_file2"}) {
        switches.push_back({"dskchk", "4", std::string("/") + key, 0});
    }
    for (const char* key : {"ADDRESS", "INIT_DEVICE", "POLL_DELAY", "SEED", "NO_INIT"})
        switches.push_back({"asicmon", "2", std::string("/") + key, 0});
    for (const auto& [tests, key] :
         std::initializer_list<std::pair<const char*, const char*>>{{"2", "COUNT"},
                                                                    {"4", "REG"},
                                                                    {"4", "BYTE"},
                                                                    {"5", "BIT"},
                                                                    {"10", "SENSOR"},
                                                                    {"10", "ACCURACY"},
                                                                    {"11", "COVER"},
                                                                    {"12", "FAN1DIVIDE_BY"},
                                                                    {"13", "LED"}}) {
        switches.push_back({"asicmon", tests, std::string("/") + key, 0});
    }
    return switches;
}

class BareSwitch : public ProgramTest, public testing::WithParamInterface<ValueSwitch> {
protected:
    BareSwitch() : ProgramTest(GetParam().program) {
        sample_package();
        run("/tests 0");
        for (int index = 0; sim::FixedDisk* disk = pc.find<sim::FixedDisk>(index); ++index)
            disk->written.clear();
    }

    // A refused run writes no track of any disk.
    void expect_no_track_written() {
        for (int index = 0; sim::FixedDisk* disk = pc.find<sim::FixedDisk>(index); ++index)
            EXPECT_THAT(disk->written, testing::IsEmpty()) << "disk " << index;
    }
};

TEST_P(BareSwitch, EndsTheRunNamingTheSwitch) {
    const ValueSwitch& value_switch = GetParam();
    for (const std::string& where : {" " + value_switch.name, " " + value_switch.name + " /V"}) {
        EXPECT_THAT(run_leaving_drive("/tests " + value_switch.tests + where),
                    EndsBeforeAnyTest(bare_switch_error(value_switch.name)));
    }
    expect_no_track_written();
}

using NumberSwitch = BareSwitch;

// The same numbers are refused from the switch as from the package.
TEST_P(NumberSwitch, RefusesWhatThePackageRefuses) {
    const ValueSwitch& value_switch = GetParam();
    const std::vector<std::string> too_big = value_switch.bits == 16
                                                 ? std::vector<std::string>{"65536", "0x10000"}
                                                 : std::vector<std::string>{"0x100000000"};
    for (const std::string& value : too_big) {
        SCOPED_TRACE(value);
        const RunResult from_switch =
            run_leaving_drive("/tests " + value_switch.tests + " " + value_switch.name + " " + value);
        EXPECT_THAT(from_switch, EndsBeforeAnyTest("\"" + value + "\""));
    }
    EXPECT_THAT(run_leaving_drive("/tests " + value_switch.tests + " " + value_switch.name + " x12"),
                EndsBeforeAnyTest("\"x12\""));
    expect_no_track_written();
}

std::string case_name(const testing::TestParamInfo<ValueSwitch>& info) {
    std::string name = info.param.program + "_" + info.param.name.substr(1) + "_" + info.param.tests;
    std::ranges::replace_if(
        name, [](char c) { return !isalnum(c); }, '_');
    return name;
}

std::vector<ValueSwitch> number_switches() {
    std::vector<ValueSwitch> numbers;
    std::ranges::copy_if(value_switches(), std::back_inserter(numbers),
                         [](const ValueSwitch& value_switch) { return value_switch.bits != 0; });
    return numbers;
}

INSTANTIATE_TEST_SUITE_P(Suite, BareSwitch, testing::ValuesIn(value_switches()), case_name);
INSTANTIATE_TEST_SUITE_P(Suite, NumberSwitch, testing::ValuesIn(number_switches()), case_name);

}  // namespace
