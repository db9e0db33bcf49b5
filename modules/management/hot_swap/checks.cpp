/*
 * Compares a hot-swap controller's answers with the package's expectations. The require functions
 * fetch an expected value and return false when the parameter is missing; the judge functions take
 * expected and actual values, pass silently when they are equal and otherwise report both.
 * check_counts does both jobs for one reply. Nothing is kept between calls.
 */
#include "modules/management/hot_swap/checks.h"

#include "common/parameters.h"
#include "modules/management/hot_swap/messages.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace {

const char* presence_text(bool present) { return present ? "PRESENT" : "NOT PRESENT"; }

}  // namespace

bool drubo_requested() {
    char adapter[24];
    // The adapter text is looked at only if the parameter was found, since the buffer is not set
    // beforehand. The match is on the start and ignores case, so "drubo2" counts too.
    return find_switch("/DRUBO") ||
           (kolmu_param_string("I2C_ADAPTER", adapter) && starts_with_ignoring_case(adapter, "DRUBO"));
}

bool require_text(const char* key, std::span<char> value) {
    return required(key, kolmu_param_string(key, value));
}

bool require_yes_no(const char* key, bool& yes) {
    const std::optional<bool> value = param_is_exactly_yes(key);
    // A missing parameter also gives false here, so the caller must look at the return value
    // before using yes.
    yes = value.value_or(false);
    return required(key, value.has_value());
}

bool require_supply_status(int supply, uint8_t& status) {
    bool fitted;
    const bool found = require_yes_no(ShortText("supply_%02d_present", supply), fitted);
    // Supply 1 is looked up as supply_01_present; yes expects 0x00 and no expects 0x20. With the
    // parameter missing, status is still set to supply_absent, but the function returns false.
    status = fitted ? supply_on : supply_absent;
    return found;
}

const IdentityCheck hs_id_check = {IdentityCheck::Field::id,
                                   {{"hs_id_allowed_%02d", "hs_id_not_allowed_%02d"},
                                    Error::both_lists,
                                    Error::id_not_allowed,
                                    Error::id_not_listed,
                                    " = %02XH\n",
                                    "Actual Hot-Swap Backplane ID = %02XH\n"}};

// Leaves out the closing "Actual" text that hs_id_check has; hs_revision_check does the same.
const IdentityCheck hs_firmware_check = {IdentityCheck::Field::firmware,
                                         {{"hs_firmware_allowed_%02d", "hs_firmware_not_allowed_%02d"},
                                          Error::both_lists,
                                          Error::firmware_not_allowed,
                                          Error::firmware_not_listed,
                                          " = %04XH\n"}};

const IdentityCheck hs_revision_check = {IdentityCheck::Field::revision,
                                         {{"hs_chip_rev_allowed_%02d", "hs_chip_rev_not_allowed_%02d"},
                                          Error::both_lists,
                                          Error::revision_not_allowed,
                                          Error::revision_not_listed,
                                          " = %02XH\n"}};

TestResult judge_scsi_id(uint8_t address, int slot, uint16_t expected, uint8_t actual) {
    if (expected == actual) return test_passed;
    // The message names the slot before the address, the reverse of the parameter order.
    return report_test_error(Error::wrong_scsi_id, slot, address, expected, actual);
}

TestResult judge_supply(int supply, uint8_t expected, uint8_t actual, const char* actual_text) {
    // The match is exact: a supply that is on with a fault (0x10) fails against supply_on (0x00).
    if (expected == actual) return test_passed;
    // The expected status is worded as present or not, which fits the two values that
    // require_supply_status gives. The actual status can take more values, so the caller words it.
    return report_test_error(Error::wrong_supply_status, supply, presence_text(expected == supply_on),
                             actual_text);
}

TestResult judge_drive(char backplane, int slot, bool expected, bool present) {
    if (expected == present) return test_passed;
    // The backplane is a character, printed straight after "SCSI_" in the message.
    return report_test_error(Error::wrong_drive_presence, backplane, slot, presence_text(expected),
                             presence_text(present));
}

TestResult judge_firmware_checksum(uint8_t address, uint16_t expected, uint16_t actual) {
    if (expected == actual) return test_passed;
    return report_test_error(Error::wrong_firmware_checksum, address, expected, actual);
}

TestResult check_counts(const uint8_t* data) {
    uint16_t supplies, slots;
    // Both parameters are fetched before either count is judged, so a missing one is reported
    // ahead of a mismatch.
    if (!require_int("NUMBER_OF_SUPPLIES", supplies, Radix::decimal)) return test_failed;
    if (!require_int("NUMBER_OF_SLOTS", slots, Radix::decimal)) return test_failed;
    // The reply must hold at least three bytes, as the counts are in bytes 1 and 2. If both are
    // wrong, just the supply count is reported.
    if (supplies != data[supplies_byte])
        return report_test_error(Error::wrong_supply_count, supplies, data[supplies_byte]);
    if (slots != data[slots_byte]) return report_test_error(Error::wrong_slot_count, slots, data[slots_byte]);
    return test_passed;
}
