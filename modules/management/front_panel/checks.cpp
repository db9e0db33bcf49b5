/*
 * Holds what the front panel reports against what the package expects. The three IdentityCheck
 * records give check_identity the field to compare, the parameter keys and the errors to report.
 * ExpectedChassis and judge_led compare values that the caller has already read; they pass
 * silently on a match and otherwise report both sides.
 */
#include "modules/management/front_panel/checks.h"

#include "common/parameters.h"
#include "modules/management/front_panel/messages.h"

const IdentityCheck panel_id_check = {IdentityCheck::Field::id,
                                      {{"fp_id_allowed_%02d", "fp_id_not_allowed_%02d"},
                                       PanelError::both_lists,
                                       PanelError::id_not_allowed,
                                       PanelError::id_not_listed,
                                       " = %02XH\n",
                                       "Actual Front Panel ID = %02XH\n"}};

const IdentityCheck panel_revision_check = {IdentityCheck::Field::revision,
                                            {{"fp_rev_allowed_%02d", "fp_rev_not_allowed_%02d"},
                                             PanelError::both_lists,
                                             PanelError::revision_not_allowed,
                                             PanelError::revision_not_listed,
                                             " = %02XH\n",
                                             "Actual Front Panel Revision = %02XH\n"}};

// Firmware is printed with four hex digits, where ID and revision take two.
const IdentityCheck panel_firmware_check = {IdentityCheck::Field::firmware,
                                            {{"fp_firmware_allowed_%02d", "fp_firmware_not_allowed_%02d"},
                                             PanelError::both_lists,
                                             PanelError::firmware_not_allowed,
                                             PanelError::firmware_not_listed,
                                             " = %04XH\n",
                                             "Actual Front Panel Firmware Revision = %04Xh\n"}};

// Value and mask fall back separately, so a package may set one and keep the default of the other.
ExpectedChassis ExpectedChassis::read() {
    return {param_int_or("CHASSIS_STATUS", default_value), param_int_or("CHASSIS_STATUS_MASK", default_mask)};
}

TestResult ExpectedChassis::judge(uint16_t status) const {
    // Bits outside the mask are ignored on both sides. The defaults leave 0xC810 & 0x3FCF =
    // 0x0800, so a status of 0x0830 passes and 0x0801 fails.
    if ((value & mask) == (status & mask)) return test_passed;
    return report_test_error(PanelError::wrong_chassis_status, mask, value, value & mask, status,
                             status & mask);
}

TestResult judge_led(const char* name, bool turned_on, bool shown_on) {
    if (turned_on == shown_on) return test_passed;
    return report_test_error(PanelError::wrong_led_state, name, turned_on ? "ON" : "OFF",
                             shown_on ? "ON" : "OFF");
}
