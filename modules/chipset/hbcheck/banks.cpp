/*
 * Sets the DRAM banks and integrity type decoded from the bridge against the package's parameters.
 * Self-sense goes through hb_record_banks, which writes down what was found, while hb_bank_test
 * goes through the same parameter reader and fails on the first difference. The reader is lenient
 * during self-sense, when the parameters may not exist yet.
 */
#include "common/parameters.h"
#include "modules/chipset/hbcheck/host_bridge.h"
#include "modules/chipset/hbcheck/messages.h"
#include "modules/chipset/hbcheck/tests.h"
#include "modules/chipset/helpers/pci_access.h"

namespace {

constexpr char integrity_key[] = "DRAM_INTEGRITY_TYPE";
// Also the default for an absent parameter. The chip's field has two bits, so a real reading is 0
// to 3 and cannot equal it.
constexpr uint16_t integrity_not_checked = 4;

// On failure the banks after the failing one are left unset, so the caller must not use them.
TestResult hb_read_bank_parameters(Banks& banks) {
    for (int i = 0; i < hb_bank_count; ++i) {
        // An absent size reads as 0, which means an empty bank whose type is not looked up.
        banks[i] = {param_int_or(bank_size_key(i), 0), bank_empty};
        if (banks[i].size == 0) continue;
        const ShortText key = bank_type_key(i);
        const NamedParameter type = read_named_parameter(key, host_bridge_model.bank_type_names);
        if (!type.present && test_number != self_sense_test)
            return chip_report_error(error::missing_parameter, key.text());
        // A value that matches none of the names also becomes "empty".
        banks[i].type = type.index.value_or(bank_empty);
    }
    return test_passed;
}

// Sizes of all banks come first: a wrong size in bank 3 is reported ahead of a wrong type in bank
// 0.
TestResult compare_banks(const Banks& configured, const Banks& found) {
    for (int i = 0; i < hb_bank_count; ++i) {
        if (configured[i].size != found[i].size)
            return chip_report_error(error::wrong_bank_size, i, configured[i].size, found[i].size);
    }
    const Names names = host_bridge_model.bank_type_names;
    for (int i = 0; i < hb_bank_count; ++i) {
        if (configured[i].type != found[i].type && configured[i].type != bank_not_checked)
            return chip_report_error(error::wrong_bank_type, i, names[configured[i].type],
                                     names[found[i].type]);
    }
    return test_passed;
}

TestResult check_integrity_type() {
    const uint16_t configured = param_int_or(integrity_key, integrity_not_checked);
    if (configured == integrity_not_checked || bridges.empty()) return test_passed;
    const uint16_t found = hb_integrity_type(bridges.first());
    return found == configured ? test_passed
                               : chip_report_error(error::wrong_integrity_type, configured, found);
}

}  // namespace

// Needs a bridge in the table; hb_self_sense returns earlier if there is none.
TestResult hb_record_banks() {
    const Banks found = hb_decode_banks();
    const uint16_t integrity = hb_integrity_type(bridges.first());
    // Checked before the first write, so values from a failed read are not recorded.
    if (pci_error) return test_failed;

    Banks configured;
    // The result can be ignored: during self-sense a missing type is no failure.
    hb_read_bank_parameters(configured);
    for (int i = 0; i < hb_bank_count; ++i)
        record_bank(i, found[i], configured[i], host_bridge_model.bank_type_names);
    kolmu_write_int(selfsense_file, integrity_key, integrity, Radix::hex);
    kolmu_write_string(display_file, host_bridge_model.integrity_label, ShortText("%X", integrity));
    return test_passed;
}

TestResult hb_bank_test() {
    const Banks found = hb_decode_banks();
    Banks configured;
    if (hb_read_bank_parameters(configured) != test_passed) return test_failed;
    if (compare_banks(configured, found) != test_passed) return test_failed;
    return check_integrity_type();
}
