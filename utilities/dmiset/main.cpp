// dmiset: shows and edits the BIOS's DMI structures, its switchboard value and its event log.

#include <algorithm>

#include "common/parameters.h"
#include "utilities/dmiset/chassis.h"
#include "utilities/dmiset/messages.h"
#include "utilities/dmiset/tests.h"

namespace {

constexpr uint8_t least_dmi_revision = 0x20;

TestResult dmiset_self_sense() {
    DmiInfo dmi;
    return passed_if(dmi_get_info(dmi) == pnp_ok && dmi.revision >= least_dmi_revision);
}

constexpr uint8_t dmi_type_system = 1;
constexpr uint8_t dmi_type_board = 2;

constexpr DmiStringEntry string_entries[] = {
    {2, dmi_type_system, 0x04, 32, "system_manufacturer", "System Manufacturer", 2},
    {3, dmi_type_system, 0x05, 32, "system_product", "System Product Name", 2},
    {4, dmi_type_system, 0x06, 24, "system_part_no", "System Part Number", 2},
    {5, dmi_type_system, 0x07, 32, "system_serialnum", "System Serial Number", 2},
    {6, dmi_type_board, 0x04, 32, "board_manufacturer", "Board Manufacturer", 1},
    {7, dmi_type_board, 0x05, 32, "board_product", "Board Product Name", 1},
    {8, dmi_type_board, 0x06, 24, "board_part_no", "Board Part Number", 1},
    {9, dmi_type_board, 0x07, 32, "board_serialnum", "Board Serial Number", 1},
    {10, dmi_type_chassis, 0x04, 32, "chassis_manufacturer", "Chassis Manufacturer", 2},
    {12, dmi_type_chassis, 0x06, 24, "chassis_part_no", "Chassis Part Number", 2},
    {13, dmi_type_chassis, 0x07, 32, "chassis_serialnum", "Chassis Serial Number", 2},
    {14, dmi_type_chassis, 0x08, 32, "chassis_asset", "Chassis Asset Tag", 3},
};

TestResult edit_string() {
    return edit_dmi_string(*std::ranges::find(string_entries, test_number, &DmiStringEntry::test));
}

constexpr Test tests[] = {
    {0, dmiset_self_sense},  {1, dump_dmi_structures}, {2, edit_string},     {3, edit_string},
    {4, edit_string},        {5, edit_string},         {6, edit_string},     {7, edit_string},
    {8, edit_string},        {9, edit_string},         {10, edit_string},    {11, edit_chassis_type},
    {12, edit_string},       {13, edit_string},        {14, edit_string},    {15, show_switchboard},
    {16, write_switchboard}, {17, check_event_log},    {18, show_event_log}, {19, clear_event_log},
};

}  // namespace

int main() {
    kolmu_register(trace_cleanup);
    read_verbose_and_title();
    trace("OEM Version\n");
    dmi_search_rule = PnpSearch::last_match;
    return run_tests(
        {.tests = tests, .exit_rule = ExitRule::any_failure, .cleanup_after_test = trace_cleanup});
}
