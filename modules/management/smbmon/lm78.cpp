/*
 * Gives the tests access to the chip's registers over the bus that config.interface selects, and
 * puts back what they changed. mon_open has to succeed before a Monitor is used; the Monitor then
 * collects failures in `result` while the test goes on, and close restores, releases the bus and
 * returns the outcome. Saved values live in one table for the whole module and not in the Monitor,
 * so mon_cleanup can restore an interrupted test's registers through a Monitor of its own.
 */
#include "modules/management/smbmon/lm78.h"

#include "modules/management/smbmon/smbus.h"

namespace {

constexpr uint8_t smb_address_register = 0x48;
constexpr uint8_t device_id_register = 0x49;
// This bit belongs to the VID and not to the identity, so it is masked out before comparing: 0x80
// and 0x81 both count as an LM79.
constexpr uint8_t device_id_vid4 = 0x01;  // on an LM79
constexpr uint8_t vid_low_bits = 0x0F;
// Indexes run from 0 to 0x7F; save and restore do not check them, so callers must stay within
// that.
constexpr int register_count = 0x80;

constexpr int chassis_clear_tries = 20;
constexpr int tick_milliseconds = 55;

// An empty entry means that nothing was saved for that register, and restore then leaves the
// register alone.
std::optional<uint8_t> saved_registers[register_count];
bool aborting;  // what fails then belongs to no test

bool on_smbus() { return config.interface == interface_smb; }

// While aborting, a failure still gives a failed result but prints nothing.
TestResult report_failure(SmbusFailure failure) {
    return failure && !aborting ? report_test_error(*failure) : passed_if(!failure);
}

// Only the SMBus path can fail; the ISA path returns a pass whatever it reads.
TestResult mon_read_reg(uint8_t index, uint8_t& value) {
    if (on_smbus()) return report_failure(smbus_read_byte(config.smb_addr, index, value));
    value = isa_read_register(config.isa_addr, index);
    return test_passed;
}

TestResult mon_write_reg(uint8_t index, uint8_t value) {
    if (on_smbus()) return report_failure(smbus_write_byte(config.smb_addr, index, value));
    isa_write_register(config.isa_addr, index, value);
    return test_passed;
}

TestResult mon_close() { return on_smbus() ? report_failure(smbus_release()) : test_passed; }

TestResult check_device_id() {
    // There is no identity to compare on an LM78, so a configured LM78 passes without touching the
    // bus.
    if (config.device_id == lm78_id) return test_passed;
    uint8_t id = 0;
    const TestResult result = mon_read_reg(device_id_register, id);
    id &= ~device_id_vid4;
    if (id != static_cast<uint8_t>(config.device_id))
        return report_test_error(Error::wrong_device_id, config.device_id, id);
    trace_progress("Verified Device ID = 0x%02X\n", id);
    return result;
}

// An LM78 has no identity; it is known by holding its own SMBus address.
bool identify_chip() {
    uint8_t value = 0;
    // The LM79 is tried first because it has an identity of its own, while the address test below
    // is the weaker evidence.
    if (mon_read_reg(device_id_register, value) == test_passed && (value & ~device_id_vid4) == lm79_id) {
        config.device_id = lm79_id;
        return true;
    }
    if (mon_read_reg(smb_address_register, value) != test_passed || value != (config.smb_addr & 0xFF))
        return false;
    config.device_id = lm78_id;
    return true;
}

bool detect_on(uint16_t interface) {
    // Set before opening, since mon_open and the register functions choose the bus by it. A failed
    // attempt leaves it set.
    config.interface = interface;
    if (mon_open() != test_passed) return false;
    if (identify_chip()) return true;
    mon_close();
    return false;
}

TestResult mon_clear_chassis() {
    uint8_t value = 0;
    TestResult result = mon_read_reg(chassis_clear_register, value);
    // The other bits are an interrupt mask, which a failed read would replace with rubbish.
    if (result == test_passed) result = mon_write_reg(chassis_clear_register, value | chassis_clear);
    // The chip drops the bit itself when the clear is done. With 20 tries one tick apart, the wait
    // ends after about 1.1 seconds; success on the third read is traced as 2 * 55 = 110 ms.
    for (int tries = 0; tries < chassis_clear_tries; ++tries) {
        result |= mon_read_reg(chassis_clear_register, value);
        if (!(value & chassis_clear)) {
            trace_progress("Chassis cleared after %ums\n", tries * tick_milliseconds);
            return result;
        }
        kolmu_delay(1);
    }
    return report_test_error(Error::chassis_not_cleared);
}

}  // namespace

TestResult mon_open() {
    if (on_smbus() && report_failure(smbus_init()) != test_passed) {
        smbus_release();
        return test_failed;
    }
    // The close is ORed with a failure so that a clean release cannot turn a wrong identity into a
    // pass.
    return check_device_id() == test_passed ? test_passed : mon_close() | test_failed;
}

// Self-sense runs without the settings' checks, so it looks on the ISA bus only at a base that fits.
TestResult mon_detect() {
    return passed_if(detect_on(interface_smb) || (isa_ports_fit() && detect_on(interface_isa)));
}

void mon_cleanup(uint16_t) {
    // Set first, so that failures during the kill and the restore are not reported.
    aborting = true;
    smbus_kill();
    Monitor().close();
}

uint8_t Monitor::read(uint8_t index) {
    uint8_t value = 0;
    result |= mon_read_reg(index, value);
    return value;
}

void Monitor::write(uint8_t index, uint8_t value) { result |= mon_write_reg(index, value); }

// A register that cannot be read fails the test but does not stop the others from being saved.
void Monitor::save(uint8_t first, int count) {
    for (int index = first; index < first + count; ++index) {
        uint8_t value = 0;
        if (mon_read_reg(index, value) == test_passed) {
            saved_registers[index] = value;
        } else {
            result = test_failed;
        }
    }
}

void Monitor::restore(uint8_t first, int count) {
    for (int index = first; index < first + count; ++index) {
        if (saved_registers[index]) write(index, *saved_registers[index]);
        // Emptying the entry lets a test restore early and still call close without a second
        // write.
        saved_registers[index].reset();
    }
}

TestResult Monitor::close() {
    // The configuration comes last, so that measurements resume with the right limits and divisors.
    restore(0, config_register);
    restore(config_register + 1, register_count - config_register - 1);
    restore(config_register);
    return result | mon_close();
}

void Monitor::save_and_stop() {
    // Saving after the stop would make restore bring back a stopped chip.
    save(config_register);
    write(config_register, config_stop);
}

void Monitor::save_divisors_and_stop() {
    save(config_register);
    save(divisor_register);
    write(config_register, config_stop);
}

void Monitor::measure() {
    write(config_register, config_start);
    kolmu_delay(config.delay);
}

void Monitor::set_divisors(uint8_t code) {
    // Writes the whole register, so a test that calls this has to save the divisors first.
    write(divisor_register, code << divisor_shift(0) | code << divisor_shift(1));
}

void Monitor::clear_chassis() {
    result |= mon_clear_chassis();
    // Read for its side effect alone; the value is dropped.
    read(status_high_register);
}

uint8_t Monitor::read_vid() {
    const uint8_t low_bits = read(divisor_register) & vid_low_bits;
    if (config.device_id != lm79_id) return low_bits;
    // On an LM79 the fifth bit comes from the identity register: low bits 0x0A with an identity of
    // 0x81 give 0x1A. An LM78 cannot give more than 0x0F.
    return low_bits | (read(device_id_register) & device_id_vid4) << 4;
}
