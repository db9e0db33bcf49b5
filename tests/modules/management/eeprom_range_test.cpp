// The EEPROM tests of the four controller modules take their range from the package. A range beyond the
// controller's address bits, or one that ends below its start, is the test's parameter error: no cell is
// written, and none below the start ever is.

#include "sim/devices/ipmb_controller.h"
#include "tests/support/refused_settings.h"

namespace {

struct EepromTest {
    std::string program;
    std::string test;
    std::string key_prefix;  // of the START and END keys
    std::string error_code;  // of the parameter error
    bool wide_addresses;     // the controller takes 16-bit EEPROM addresses
};

void PrintTo(const EepromTest& eeprom, std::ostream* out) { *out << eeprom.program; }

const EepromTest eeprom_tests[] = {
    {"fpccheck", "15", "", "0780F001", false},
    {"pbccheck", "7", "PBC_", "07B07001", false},
    {"psccheck", "8", "PSC_", "07C08001", false},
    {"hsccheck", "13", "", "07D0D001", true},
};

class EepromRange : public ProgramTest, public testing::WithParamInterface<EepromTest> {
protected:
    EepromRange() : ProgramTest(GetParam().program) {
        for (int index = 0; sim::IpmbController* controller = pc.find<sim::IpmbController>(index); ++index) {
            controller->on_request = [this](const sim::IpmbController::Request& request) {
                const bool is_write = request.command == 0x1B || request.command == 0x32;
                if (is_write && request.data.size() == 3)
                    written.insert(request.data[1] << 8 | request.data[0]);
            };
        }
    }

    RunResult run_with_range(const std::string& start, const std::string& end) {
        const std::string& prefix = GetParam().key_prefix;
        sample_package("\n" + prefix + "EEPROM_START = " + start + "\n" + prefix + "EEPROM_END = " + end +
                       "\n");
        written.clear();
        return run_leaving_drive("/tests " + GetParam().test);
    }

    std::set<int> written;  // the cells that write messages named
};

TEST_P(EepromRange, RefusesARangeBeyondTheAddressesOrBackwards) {
    struct Case {
        const char *start, *end, *key;
    };
    std::vector<Case> cases = {{"0x41", "0x40", "EEPROM_END"}};
    if (GetParam().wide_addresses) {
        cases.push_back({"0xFFFF", "0xFFFE", "EEPROM_END"});
    } else {
        cases.insert(cases.end(), {{"0xFE", "0x100", "EEPROM_END"},
                                   {"0x3F", "0xFFFF", "EEPROM_END"},
                                   {"0x100", "0x101", "EEPROM_START"},
                                   {"0xFFFF", "0x0", "EEPROM_START"}});
    }
    for (const Case& refused : cases) {
        SCOPED_TRACE(std::string(refused.start) + " to " + refused.end);
        EXPECT_THAT(run_with_range(refused.start, refused.end),
                    FailsWith(GetParam().error_code, "Missing Configuration Parameter: '" +
                                                         GetParam().key_prefix + refused.key + "'"));
        EXPECT_THAT(written, testing::IsEmpty());
    }
}

TEST_P(EepromRange, WritesOnlyTheCellsOfARangeAtTheTop) {
    const std::string top = GetParam().wide_addresses ? "0x101" : "0xFF";
    EXPECT_THAT(run_with_range("0xFE", top), Passes());
    const std::set<int> expected =
        GetParam().wide_addresses ? std::set<int>{0xFE, 0xFF, 0x100, 0x101} : std::set<int>{0xFE, 0xFF};
    EXPECT_EQ(written, expected);
}

INSTANTIATE_TEST_SUITE_P(Modules, EepromRange, testing::ValuesIn(eeprom_tests),
                         testing::PrintToStringParamName());

}  // namespace
