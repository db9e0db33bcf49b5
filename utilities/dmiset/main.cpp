// dmiset: shows and edits the BIOS's DMI structures, its switchboard value and its event log.

#include "common/parameters.h"
#include "utilities/dmiset/messages.h"
#include "utilities/dmiset/tests.h"

namespace {

constexpr uint8_t least_dmi_revision = 0x20;

TestResult dmiset_self_sense() {
    DmiInfo dmi;
    return passed_if(dmi_get_info(dmi) == pnp_ok && dmi.revision >= least_dmi_revision);
}

constexpr Test tests[] = {
    {0, dmiset_self_sense},
    {1, dump_dmi_structures},
    {2,
     [] {
         return edit_dmi_string({1, 0x04, 32, "system_manufacturer", "System Manufacturer", 2});
     }},
    {3,
     [] {
         return edit_dmi_string({1, 0x05, 32, "system_product", "System Product Name", 2});
     }},
    {4,
     [] {
         return edit_dmi_string({1, 0x06, 24, "system_part_no", "System Part Number", 2});
     }},
    {5,
     [] {
         return edit_dmi_string({1, 0x07, 32, "system_serialnum", "System Serial Number", 2});
     }},
    {6,
     [] {
         return edit_dmi_string({2, 0x04, 32, "board_manufacturer", "Board Manufacturer", 1});
     }},
    {7,
     [] {
         return edit_dmi_string({2, 0x05, 32, "board_product", "Board Product Name", 1});
     }},
    {8,
     [] {
         return edit_dmi_string({2, 0x06, 24, "board_part_no", "Board Part Number", 1});
     }},
    {9,
     [] {
         return edit_dmi_string({2, 0x07, 32, "board_serialnum", "Board Serial Number", 1});
     }},
    {10,
     [] {
         return edit_dmi_string({3, 0x04, 32, "chassis_manufacturer", "Chassis Manufacturer", 2});
     }},
    {11, edit_chassis_type},
    {12,
     [] {
         return edit_dmi_string({3, 0x06, 24, "chassis_part_no", "Chassis Part Number", 2});
     }},
    {13,
     [] {
         return edit_dmi_string({3, 0x07, 32, "chassis_serialnum", "Chassis Serial Number", 2});
     }},
    {14,
     [] {
         return edit_dmi_string({3, 0x08, 32, "chassis_asset", "Chassis Asset Tag", 3});
     }},
    {15, show_switchboard},
    {16, write_switchboard},
    {17, check_event_log},
    {18, show_event_log},
    {19, clear_event_log},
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
