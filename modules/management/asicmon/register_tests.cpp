// Random patterns in the registers and the POST-code FIFO, the reset output, and the developer's utilities.

#include "common/patterns.h"
#include "modules/management/asicmon/brumal.h"
#include "modules/management/asicmon/messages.h"
#include "modules/management/asicmon/parameters.h"
#include "modules/management/asicmon/start_up.h"
#include "modules/management/asicmon/tests.h"

namespace {

// A byte for each register.
struct Pattern {
    uint8_t bytes[asic_register_count];

    explicit Pattern(uint16_t seed) { fill_random_words(to_far(bytes), sizeof bytes / 2, seed); }
    // The low byte comes first: 0x34 followed by 0x12 gives 0x1234.
    uint16_t first_word() const { return bytes[1] << 8 | bytes[0]; }
};

// The others act on what is written to them, or do not keep it.
constexpr bool takes_any_value(uint8_t index) {
    // Two ranges, the ends excluded: below config_register, and from first_mask_register up to
    // chassis_clear_register.
    return index < config_register || (index >= first_mask_register && index < chassis_clear_register);
}

TestResult compare_register(uint8_t index, const Pattern& pattern) {
    const uint8_t expected = pattern.bytes[index];
    if (asic_reg_read(index) == expected) return test_passed;
    // Shows the seed that the test began with. The seeds of later passes follow from it, so it
    // repeats the whole series.
    return report_test_error(Error::miscompare, index, expected, asic_reg_read(index), param::seed.value);
}

// Writes the whole pattern before it compares anything. Reading each register straight after its
// write would miss two registers that overwrite each other.
TestResult write_and_compare(const Pattern& pattern) {
    for (uint8_t index = 0; index < asic_register_count; ++index) {
        if (takes_any_value(index)) asic_reg_write(index, pattern.bytes[index]);
    }
    for (uint8_t index = 0; index < asic_register_count; ++index) {
        if (takes_any_value(index) && compare_register(index, pattern) != test_passed) return test_failed;
    }
    return test_passed;
}

bool fifo_overflowed() { return asic_test_word_bits(status_low_register, status_fifo_overflow); }

// Reads REG and the operand, both of type chip_byte, so a value above 0xFF is refused before
// anything reaches the chip.
TestResult change_register(AsicParam& operand, void (*change)(uint8_t index, uint8_t operand)) {
    if (!param::reg.read() || !operand.read()) return test_failed;
    change(param::reg.value, operand.value);
    return keep_registers();
}

}  // namespace

// Changes the flag alone, not the ASIC. Besides being test 1, it is the last step of the two write
// utilities.
TestResult keep_registers() {
    asic_restore_flag = false;
    return test_passed;
}

TestResult check_registers() {
    if (!param::count.read()) return test_failed;
    // A running ASIC would put its readings over the pattern.
    const bool was_running = asic_test_bits(config_register, config_start);
    if (was_running) asic_clear_bits(config_register, config_start);
    uint8_t values[ram_size];
    // The pattern overwrites the value RAM, so its contents are kept for the end of the test.
    asic_read_block(value_ram, values);

    TestResult result = test_passed;
    uint16_t seed = param::seed.value;
    // The cast makes a COUNT above 0x7FFF negative; like 0, it runs no pass and the test succeeds.
    // The loop ends at the first failing pass, but the restoring below still happens.
    for (int pass = 0; pass < static_cast<int16_t>(param::count.value) && result == test_passed; ++pass) {
        const Pattern pattern(seed);
        result = write_and_compare(pattern);
        // Chains the passes: each takes its seed from the first two bytes of the pattern before
        // it.
        seed = pattern.first_word();
    }

    // The values go back before the ASIC runs again.
    asic_write_block(value_ram, values);
    if (was_running) asic_set_bits(config_register, config_start);
    return result;
}

// Checks the overflow bit twice: it must be off after initialising and on once ram_size codes have
// been written.
TestResult post_fifo() {
    asic_reg_write(config_register, config_initialize);
    if (fifo_overflowed()) return report_test_error(Error::fifo_status_stuck);
    asic_reg_write(config_register, config_start);

    const Pattern pattern(param::seed.value);
    for (uint8_t i = 0; i < ram_size; ++i) asic_post_write(pattern.bytes[i]);
    TestResult result = test_passed;
    // Compares the whole FIFO even after a mismatch, so that each wrong byte is reported.
    for (uint8_t i = 0; i < ram_size; ++i) result |= compare_register(post_ram + i, pattern);
    return fifo_overflowed() ? result : report_test_error(Error::fifo_overflow_missing);
}

TestResult check_fifo() {
    // Initialising the ASIC resets the divisors, which the fan limits of the later tests go with.
    const uint8_t divisors = asic_reg_read(divisor_register);
    const TestResult result = post_fifo();
    // Runs whether or not the FIFO passed.
    asic_reg_write(divisor_register, divisors);
    return result;
}

// Replaces the whole register, whereas write_bit sets the bits of its mask.
TestResult write_byte() { return change_register(param::data, asic_reg_write); }

TestResult write_bit() { return change_register(param::bits, asic_set_bits); }

TestResult reset_system() {
    // The reset output is enabled before the reset is triggered.
    asic_set_bits(reset_enable_register, reset_enable);
    asic_set_bits(config_register, config_reset_system);
    // Running this line at all means that the system did not reset.
    return report_test_error(Error::no_reset);
}
