#include <utility>

#include "common/parameters.h"
#include "runtime/text.h"
#include "utilities/dmi/board_dmi.h"
#include "utilities/dmiset/messages.h"
#include "utilities/dmiset/tests.h"

namespace {

constexpr char value_key[] = "switch_value";
constexpr char value_switch[] = "/value";

struct Switchboard {
    DmiInfo dmi;
    uint32_t value;
    uint8_t revision;

    bool open() { return dmi_succeeded(dmi_get_info(dmi)); }
    bool access(DmiAction action) {
        return dmi_succeeded(dmi_switchboard(action, dmi.dmi_selector, value, revision));
    }
};

std::optional<uint32_t> read_hex_param(const char* key, const char* switch_name) {
    char text[80];
    if (!switch_text(switch_name, text) && !kolmu_param_string(key, text)) return {};
    const auto value = parse_number(text);
    if (value) trace("%s = 0x%08lX\n", key, *value);
    return value;
}

}  // namespace

TestResult show_switchboard() {
    Switchboard board = {};
    if (!board.open() || !board.access(DmiAction::read)) return test_failed;
    kolmu_print(MSG_PROGRESS, "Switchboard Revision Found = %X.%X\nSwitchboard Value = 0x%08lX\n",
                board.revision >> 4, board.revision & 0xF, board.value);
    return test_passed;
}

TestResult write_switchboard() {
    trace("reading parameter value\n");
    const auto wanted = read_hex_param(value_key, value_switch);
    if (!wanted) return report_test_error(Error::missing_parameter, value_key, value_switch);
    trace("getting DMI info\n");
    Switchboard board = {};
    if (!board.open()) return test_failed;
    trace("reading existing value\n");
    if (!board.access(DmiAction::read)) return test_failed;
    if (board.value == *wanted) {
        trace("value is already correct\n");
        return test_passed;
    }

    trace("current value = 0x%08lX\n", board.value);
    trace("writing value to DMI\n");
    const uint32_t old_value = std::exchange(board.value, *wanted);
    if (!board.access(DmiAction::write)) return test_failed;
    trace("verifying write\n");
    board.value = old_value;  // a read that fills nothing in must not look like success
    if (!board.access(DmiAction::read)) return test_failed;
    return board.value == *wanted ? test_passed
                                  : report_test_error(Error::switchboard_not_written, *wanted, board.value);
}
