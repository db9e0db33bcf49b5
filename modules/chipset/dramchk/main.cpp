// dramchk: compares a K7150-series memory controller and its DRAM rows with the package. It only reads.

#include "common/parameters.h"
#include "modules/chipset/dramchk/k7150.h"
#include "modules/chipset/dramchk/messages.h"
#include "modules/chipset/helpers/revision_lists.h"

namespace {

constexpr size_t title_size = 80;
// Shared by the test table and kolmu_drop_test, so the number dropped is the number that runs the
// ECC test.
constexpr uint8_t ecc_test_number = 4;
constexpr char type_key[] = "TYPE_K7150";
constexpr char ecc_key[] = "ECC_INSTALLED";
constexpr const char* ecc_names[] = {"NO", "YES"};

// Reports a parameter that is missing or names nothing.
std::optional<uint16_t> require_name(const char* key, Names names) {
    const auto index = read_named_parameter(key, names).index;
    if (!index) report_test_error(Error::missing_parameter, key);
    return index;
}

// Fills all six rows from the package. A missing size means an empty row, whose type is then not
// asked for. A row with memory but no usable type fails the result, but the loop goes on so that
// each such row is reported.
TestResult read_row_parameters(Rows& rows) {
    TestResult result = test_passed;
    for (int i = 0; i < most_rows; ++i) {
        rows[i] = {param_int_or(bank_size_key(i), 0), row_unknown};
        if (rows[i].size == 0) continue;
        rows[i].type = require_name(bank_type_key(i), row_type_names).value_or(row_unknown);
        if (rows[i].type == row_unknown) result = test_failed;
    }
    return result;
}

// The display file gets the finding every time. The self-sense file gets it only when the package
// disagrees, and a missing or unknown value counts as NO there.
void record_ecc(bool found, bool will_be_tested) {
    kolmu_write_string(display_file, ecc_key, ecc_names[found]);
    const NamedParameter configured = read_named_parameter(ecc_key, ecc_names);
    // The ECC test needs the key even where it says no.
    if (configured.index.value_or(false) != found || (will_be_tested && !configured.present))
        kolmu_write_string(selfsense_file, ecc_key, ecc_names[found]);
}

// All reads of the controller come before the first write, so a failed read leaves both files and
// the test list as they were.
TestResult dmc_self_sense() {
    const auto controller = dmc_find_controller();
    if (!controller) return test_failed;
    const auto rows = dmc_decode_banks(*controller);
    if (!rows) return test_failed;
    const auto ecc = dmc_check_ecc();
    if (!ecc) return test_failed;
    const bool ecc_supported = dmc_supports_ecc();
    // Without a K7199JB there is nothing for the ECC test to check; record_ecc is told the same,
    // so it does not add the key just for that test.
    if (!ecc_supported) kolmu_drop_test(ecc_test_number);

    kolmu_write_string(display_file, "K7150 Type:", controller->name());
    // An empty index never equals a type, so a missing or unknown name is replaced as well.
    if (read_named_parameter(type_key, controller_names).index != controller->type)
        kolmu_write_string(selfsense_file, type_key, controller->name());
    record_ecc(*ecc, ecc_supported);
    Rows configured;
    // The result is dropped: the rows serve only as the old values for record_bank, and an
    // incomplete package must not stop self-sense.
    read_row_parameters(configured);
    for (int i = 0; i < most_rows; ++i) {
        if ((*rows)[i].size != 0) record_bank(i, (*rows)[i], configured[i], row_type_names);
    }
    return test_passed;
}

TestResult type_test() {
    const auto configured = require_name(type_key, controller_names);
    if (!configured) return test_failed;
    const auto controller = dmc_find_controller();
    if (!controller) return test_failed;
    // The index of a name is compared directly with the enum, so controller_names must stay in the
    // order of ControllerType.
    if (controller->type == *configured) return test_passed;
    return report_test_error(Error::wrong_controller, controller_names[*configured], controller->name());
}

// Gives at most one error for a row: a wrong size hides a wrong type. Past the size check both
// sizes are equal, so an empty row passes whatever its type.
TestResult compare_row(int row, Bank configured, Bank found) {
    if (configured.size != found.size)
        return report_test_error(Error::wrong_bank_size, row, configured.size, found.size);
    if (found.size == 0 || configured.type == found.type || configured.type == row_dont_care)
        return test_passed;
    // The configured type is a valid index here, because row_test has already failed if a row with
    // memory had row_unknown.
    return report_test_error(Error::wrong_bank_type, row, row_type_names[configured.type],
                             row_type_names[found.type]);
}

TestResult row_test() {
    Rows configured;
    if (read_row_parameters(configured) != test_passed) return test_failed;
    const auto controller = dmc_find_controller();
    if (!controller) return test_failed;
    const auto found = dmc_decode_banks(*controller);
    if (!found) return test_failed;
    TestResult result = test_passed;
    // Collects the results, so one bad row does not keep the later ones from being compared.
    for (int i = 0; i < controller->row_count(); ++i) result |= compare_row(i, configured[i], (*found)[i]);
    return result;
}

TestResult revision_test() {
    const auto controller = dmc_find_controller();
    if (!controller) return test_failed;
    const auto revision = dmc_read_config(*controller, pci_revision_register);
    if (!revision) return test_failed;
    trace("Revision of %s = 0x%4.4x\n", controller->name(), *revision);

    const RevisionLists lists = read_revision_lists();
    TestResult result = test_passed;
    // A revision in both lists fails the test, but the actual revision is still judged afterwards,
    // so both kinds of error can appear in one run.
    for (const uint16_t entry : lists.allowed) {
        if (lists.not_allowed.holds(entry)) result = report_test_error(Error::revision_conflict, entry);
    }
    // Returns the collected result and not a plain pass, or a conflict found above would be lost.
    if (lists.accept(*revision)) return result;
    // The message depends on whether an allowed list is in use, not on a search for the list that
    // caused the refusal.
    return report_test_error(
        lists.allowed.in_use() ? Error::revision_not_in_allowed_list : Error::revision_in_disallowed_list,
        controller->name(), *revision);
}

TestResult ecc_test() {
    const NamedParameter parameter = read_named_parameter(ecc_key, ecc_names);
    // A missing key is an error, but a key with an unknown value passes this check and is taken as
    // NO.
    if (!parameter.present) return report_test_error(Error::missing_parameter, ecc_key);
    const bool configured = parameter.index.value_or(false);
    const auto found = dmc_check_ecc();
    if (!found) return test_failed;
    if (*found == configured) return test_passed;
    return report_test_error(Error::wrong_ecc, ecc_names[configured], ecc_names[*found]);
}

constexpr Test tests[] = {
    {0, dmc_self_sense}, {1, type_test}, {2, row_test}, {3, revision_test}, {ecc_test_number, ecc_test},
};

}  // namespace

int main() {
    kolmu_register(no_cleanup);
    verbose = library_has_switch("/v");
    read_module_title(title_size);
    return run_tests({.tests = tests, .exit_rule = ExitRule::or_of_results});
}
