// bpcheck: tests the controllers of up to two SCSI backplanes, directly on the I2C bus.

#include "common/parameters.h"
#include "common/system_ports.h"
#include "modules/management/bpcheck/backplane_controller.h"
#include "modules/management/bpcheck/backplanes.h"
#include "modules/management/controller/bytes.h"
#include "modules/management/controller/led_rounds.h"
#include "modules/management/hot_swap/checks.h"
#include "modules/management/hot_swap/messages.h"
#include "modules/management/pcf8584/timer_tick.h"
#include "runtime/format.h"

namespace {

constexpr uint16_t supply_settle_ms = 1500;
constexpr int boot_revision_rounds = 6;

// Set by for_each_backplane before each call of a worker, since workers take no arguments.
// Functions that use it may run only inside such a call.
const Backplane* under_test;
// True from before the first LED command until the LEDs have been switched off successfully, so
// that bp_cleanup knows whether there is anything to undo.
bool leds_dirty;

// Runs the worker for each fitted backplane until it fails. After bp_read_config.
template <typename Worker>
TestResult for_each_backplane(Worker worker) {
    // The first failure ends the test, and the remaining backplane is not tried. With neither
    // fitted, the worker never runs and the result is a pass.
    for (const Backplane& backplane : backplanes) {
        if (!backplane.present) continue;
        under_test = &backplane;
        if (worker() != test_passed) return test_failed;
        kolmu_print(MSG_PROGRESS, "%s Backplane Passed\n", backplane.name);
    }
    return test_passed;
}

// A test that is nothing but its worker.
template <TestFunction worker>
TestResult on_each() {
    // The package is read again for every test, so its values replace whatever self_sense left in
    // `backplanes`.
    return bp_read_config() ? for_each_backplane(worker) : test_failed;
}

bool send(OemCommand command, std::span<const uint8_t> data = {}) {
    return bp_send_command(under_test->address, command, data);
}

TestResult cold_reset() { return passed_if(send(oem_cold_reset)); }
TestResult warm_reset() { return passed_if(send(oem_warm_reset)); }

TestResult self_test() {
    return send(bp_self_test) ? judge_self_test(bp_reply_data[0], Error::self_test_failed) : test_failed;
}

TestResult manufacturing_mode() {
    const bool entered = bp_enter_manufacturing_mode(under_test->address);
    // The mode is left first and `entered` is looked at afterwards. The other way round, a failed
    // entry would skip bp_leave_mode and with it the reset.
    return passed_if(bp_leave_mode() && entered);
}

// An empty result means that the failure has already been reported. It is a plain function without
// captures because check_identity takes a function pointer, so it finds its controller through
// under_test.
std::optional<DeviceId> read_device_id() {
    DeviceId device;
    if (!bp_get_device_id(under_test->address, device).ok()) return {};
    return device;
}

TestResult check_id() { return check_identity(hs_id_check, read_device_id); }
TestResult check_firmware_revision() { return check_identity(hs_firmware_check, read_device_id); }
TestResult check_chip_revision() { return check_identity(hs_revision_check, read_device_id); }

TestResult check_scsi_ids() {
    // One reply holds the IDs of all slots, a byte for each in slot order. It stays valid through
    // the loop because nothing more is sent.
    if (!send(bp_get_scsi_ids)) return test_failed;
    for (int slot = 0; slot < bp_slot_count; ++slot) {
        uint16_t expected;
        if (!require_int(ShortText("scsi%d_id_%02d", under_test->number, slot), expected)) return test_failed;
        if (judge_scsi_id(under_test->address, slot, expected, bp_reply_data[slot]) != test_passed)
            return test_failed;
    }
    return test_passed;
}

// Called for every supply, good or bad, so each value needs a text; those not listed fall to the
// default.
const char* supply_text(uint8_t status) {
    switch (status) {
        case supply_on: return "Supply present, operational, and ON";
        case supply_off: return "Supply present, no faults, and OFF";
        case supply_fault_on: return "Supply fault, supply is commanded ON";
        case supply_fault_off: return "Supply fault, supply is commanded OFF";
        case supply_absent: return "Supply not present";
        case supply_present: return "Supply present";
        case supply_unknown: return "Status Unknown";
        default: return "Illegal Status";
    }
}

TestResult check_supplies() {
    delay_refresh(supply_settle_ms);
    if (!send(bp_get_supplies)) return test_failed;
    // All expected values are fetched before the first supply is judged, so a missing parameter
    // ends the test before any comparison.
    uint8_t expected[supply_count];
    for (int i = 0; i < supply_count; ++i) {
        if (!require_supply_status(i, expected[i])) return test_failed;
    }
    for (int i = 0; i < supply_count; ++i) {
        const uint8_t actual = bp_reply_data[i];
        trace("SUPPLY STATUS EXPECTED 0x%X, ACTUAL 0x%X\n", expected[i], actual);
        if (judge_supply(i, expected[i], actual, supply_text(actual)) != test_passed) return test_failed;
    }
    return test_passed;
}

TestResult check_configuration() { return send(bp_get_counts) ? check_counts(bp_reply_data) : test_failed; }

TestResult check_drives() {
    if (!send(bp_get_drives)) return test_failed;
    const int number = under_test->number;
    for (int slot = 0; slot < bp_slot_count; ++slot) {
        bool expected;
        if (!require_yes_no(ShortText("scsi%d_drive%01d_present", number, slot), expected))
            return test_failed;
        // The backplane is passed as a character, '0' or '1'.
        if (judge_drive('0' + number, slot, expected, bp_drive_present(slot)) != test_passed)
            return test_failed;
    }
    return test_passed;
}

TestResult ask_about_leds(const char* question) {
    leds_dirty = true;
    // Tells a failed LED command from an operator's "no". Both end the rounds with false, but only
    // the first makes it pointless to send another command.
    bool reachable = true;
    const bool seen = run_led_rounds(true, [&](bool on) {
        reachable = bp_set_leds(under_test->address, on ? all_fault_leds : no_fault_leds);
        return reachable && ask_yes_no(question, on) == test_passed;
    });
    // After an operator's "no" the LEDs are still switched off here. If the controller cannot be
    // reached, leds_dirty stays true and bp_cleanup tries once more.
    if (!reachable || !bp_set_leds(under_test->address, no_fault_leds)) return test_failed;
    leds_dirty = false;
    return passed_if(seen);
}

TestResult check_fault_leds() {
    if (!bp_read_config()) return test_failed;
    // All questions are fetched before any LED changes. The entry of a backplane that is not
    // fitted is never filled, nor is it read, as for_each_backplane skips it.
    char questions[std::size(backplanes)][80];
    for (const Backplane& backplane : backplanes) {
        const ShortText key("SCSI%d_FAULT_QUESTION", backplane.number);
        if (backplane.present && !require_text(key, questions[backplane.number])) return test_failed;
    }
    return for_each_backplane([&] { return ask_about_leds(questions[under_test->number]); });
}

constexpr AllowedListCheck boot_check = {{"hs_boot_allowed_%02d", "hs_boot_not_allowed_%02d"},
                                         Error::both_lists,
                                         Error::boot_not_allowed,
                                         Error::boot_not_listed};

// A controller that is slow to change modes still answers with the revision of its operational firmware.
// Each round ends with a cold reset of its own, so one more goes only before the first.
TestResult compare_boot_revision(const AllowedList& list) {
    if (!send(oem_cold_reset)) return test_failed;
    for (int round = 1;; ++round) {
        const BootRevision boot = bp_read_boot_revision(under_test->address);
        // Leaving the mode must have worked too, because the next round relies on the cold reset
        // it includes.
        if (!boot.value || !boot.mode_left) return test_failed;
        // Only a list of allowed revisions gives a reason to try again; with a list of forbidden
        // ones the first answer is judged at once.
        const bool unlisted = list.kind == AllowedList::Kind::allowed && !list.accepts(*boot.value);
        // If 0102 is allowed and the first round reads 0200, another round follows, and a 0102
        // there is judged immediately. The sixth answer is judged whatever it is, which also ends
        // the loop.
        if (!unlisted || round == boot_revision_rounds)
            return judge_allowed_list(boot_check, list, *boot.value);
    }
}

TestResult check_boot_revision() {
    if (!bp_read_config()) return test_failed;
    const AllowedList list = load_allowed_list(boot_check);
    // The lists alone can settle the result, and then no controller is touched. The 0 only fills
    // the argument.
    if (!list.needs_value()) return judge_allowed_list(boot_check, list, 0);
    return for_each_backplane([&] { return compare_boot_revision(list); });
}

// Needs no backplane configuration, as the address comes straight from the package. The result is
// the traced reply, so tracing is switched on for this one request and then put back, after a
// failure too.
TestResult show_any_device() {
    uint16_t address;
    if (!require_int("I2C_ADDR", address)) return test_failed;
    const bool was_verbose = verbose;
    verbose = true;
    DeviceId device;
    const I2cResult result = bp_get_device_id(address, device);
    verbose = was_verbose;
    return passed_if(result.ok());
}

TestResult compare_firmware_checksum(FirmwareRange range) {
    if (!send(oem_cold_reset)) return test_failed;
    const bool read =
        bp_enter_firmware_mode(under_test->address) && send(bp_firmware_checksum, bytes_of(range));
    // Copied out before the mode is left, since replies to the commands sent for that could
    // overwrite the buffer. Bytes 34 12 give 0x1234. The value counts only if `read` is true.
    const uint16_t checksum = word_low_first(bp_reply_data);
    uint16_t expected;
    // bp_leave_mode stands first so that it runs even when the checksum could not be read.
    if (!bp_leave_mode() || !read || !require_int("HS_FIRMWARE_CHECKSUM", expected)) return test_failed;
    return judge_firmware_checksum(under_test->address, expected, checksum);
}

TestResult check_firmware_checksum() {
    FirmwareRange range;
    if (!bp_read_config() || !require_int("CHECKSUM_START_ADDRESS", range.start) ||
        !require_int("CHECKSUM_END_ADDRESS", range.end))
        return test_failed;
    // Each fitted backplane is held against the same range and the same expected checksum.
    return for_each_backplane([&] { return compare_firmware_checksum(range); });
}

// Tests wrapped in on_each need only the backplane configuration. Tests 12, 13 and 15 read it
// themselves, because they fetch further parameters once before going through the backplanes.
constexpr Test tests[] = {
    {0, self_sense},
    {1, on_each<cold_reset>},
    {2, on_each<warm_reset>},
    {3, on_each<self_test>},
    {4, on_each<manufacturing_mode>},
    {5, on_each<check_id>},
    {6, on_each<check_firmware_revision>},
    {7, on_each<check_chip_revision>},
    {8, on_each<check_scsi_ids>},
    {9, on_each<check_supplies>},
    {10, on_each<check_configuration>},
    {11, on_each<check_drives>},
    {12, check_fault_leds},
    {13, check_boot_revision},
    {14, show_any_device},
    {15, check_firmware_checksum},
};

// Any mode is left first, so its cold reset comes before the LED command. leds_dirty does not say
// which backplane was being tested, so every fitted one is switched off.
void bp_cleanup(uint16_t) {
    bp_leave_mode();
    for (const Backplane& backplane : backplanes) {
        if (leds_dirty && backplane.present) bp_set_leds(backplane.address, no_fault_leds);
    }
}

}  // namespace

int main() {
    timer_start();
    kolmu_register(bp_cleanup);
    verbose = find_switch("/V");
    read_module_title(80);
    read_module_name();
    // Must be settled before run_tests, as every message picks its bus controller by it.
    use_drubo = drubo_requested();
    return run_tests({.tests = tests, .exit_rule = ExitRule::last_result});
}
