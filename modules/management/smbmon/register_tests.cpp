// Random patterns in the control registers and the RAM, the reset output, and the two register utilities.

#include "modules/management/smbmon/lm78.h"
#include "modules/management/smbmon/tests.h"
#include "runtime/random.h"

namespace {

// Also the number of passes, because each one shifts the pattern by a single byte.
constexpr int pattern_size = 16;
using Pattern = std::array<uint8_t, pattern_size>;

// Bits outside `writable_bits` are written as 0 and left out of the comparison.
struct Cell {
    uint8_t index;
    uint8_t writable_bits;
};

// Without the bits that would initialise the chip, reset the system or clear the intrusion latch.
constexpr Cell control_registers[] = {{0x40, 0x6F}, {0x43, 0xFF}, {0x44, 0xFF},
                                      {0x45, 0xFF}, {0x46, 0x7F}, {0x47, 0xF0}};

// Matches the register numbers that the table of saved registers in lm78.cpp covers.
constexpr Range register_range = {0, 0x7F};

// Depends on main having seeded the generator: the same seed and the same order of draws give the
// same pattern. Each number is cut to its low eight bits.
Pattern draw_pattern() {
    Pattern pattern;
    for (uint8_t& byte : pattern) byte = random_number();
    return pattern;
}

// Moves the pattern through the cells, so that each of them gets every byte of it.
void rotate_pattern(Monitor& chip, const Pattern& pattern, std::span<const Cell> cells, const char* label,
                    Error mismatch) {
    for (int pass = 0; pass < pattern_size; ++pass) {
        const auto value_for = [&](size_t i) {
            // On pass 15, cell 0 gets byte 15 and cell 1 wraps round to byte 0.
            return pattern[(pass + i) % pattern_size] & cells[i].writable_bits;
        };
        for (size_t i = 0; i < cells.size(); ++i) {
            chip.write(cells[i].index, value_for(i));
            trace_progress("%s 0x%02X, Wrote 0x%02X\n", label, cells[i].index, value_for(i));
        }
        // Reading starts only after all cells are written, so a write that also changed another
        // cell can show up as a mismatch there.
        for (size_t i = 0; i < cells.size(); ++i) {
            const uint8_t value = chip.read(cells[i].index) & cells[i].writable_bits;
            if (value == value_for(i)) {
                trace_progress("%s 0x%02X, Read/Verified 0x%02X\n", label, cells[i].index, value);
            } else {
                chip.result |= report_test_error(mismatch, cells[i].index, value_for(i), value, config.seed);
            }
        }
    }
}

// Tests ram_size bytes from `first` and puts the old contents back, even after mismatches, since
// those do not end the loop.
TestResult mon_ram_test(uint8_t first) {
    const Pattern pattern = draw_pattern();
    const uint8_t last = first + ram_size - 1;
    Cell cells[ram_size];
    for (uint8_t i = 0; i < ram_size; ++i) cells[i] = {static_cast<uint8_t>(first + i), 0xFF};

    return with_monitor([&](Monitor& chip) {
        // A running monitor would put its readings over the pattern.
        if (first != post_ram && chip.read(config_register) & config_start) chip.save_and_stop();
        trace_progress("Saving RAM, 0x%02X - 0x%02X\n", first, last);
        chip.save(first, ram_size);
        rotate_pattern(chip, pattern, cells, "RAM offset", Error::ram_mismatch);
        trace_progress("Restoring RAM, 0x%02X - 0x%02X\n", first, last);
        // Done here so that the trace line above is true when printed; close would otherwise write
        // back the same bytes.
        chip.restore(first, ram_size);
    });
}

}  // namespace

TestResult check_registers() {
    const Pattern pattern = draw_pattern();
    return with_monitor([&](Monitor& chip) {
        trace_progress("Saving regs\n");
        // All the registers are saved before the first pattern is written, as the rotation
        // overwrites them together.
        for (const Cell& cell : control_registers) chip.save(cell.index);
        rotate_pattern(chip, pattern, control_registers, "Reg", Error::register_mismatch);
        trace_progress("Restoring regs\n");
        for (const Cell& cell : control_registers) chip.restore(cell.index);
    });
}

TestResult check_post_ram() { return mon_ram_test(post_ram); }

TestResult check_value_ram() {
    // Kept in a statement of its own so that the two areas are tested in this order, and the
    // second even if the first fails.
    const TestResult result = mon_ram_test(value_ram);
    return result | mon_ram_test(value_ram_window);
}

// Passing would mean that the machine restarts, so reaching the last line is itself the failure.
// That is why the test opens and closes the chip itself instead of returning the result of
// with_monitor.
TestResult reset_system() {
    if (mon_open() != test_passed) return test_failed;
    Monitor chip;
    chip.save(reset_enable_register);
    chip.save(config_register);
    // The reset output is enabled before the configuration register triggers it.
    chip.write(reset_enable_register, reset_enable);
    chip.write(config_register, config_reset_system);
    // Gives the reset time to take effect before the registers are put back.
    kolmu_delay(config.delay);
    chip.close();
    return report_test_error(Error::no_reset);
}

TestResult show_register() {
    uint16_t index;
    // `index` has no value until this succeeds, so a missing parameter must return before it is
    // used.
    if (mon_param_int("reg", index, register_range) != test_passed) return test_failed;
    return with_monitor([&](Monitor& chip) {
        kolmu_print(MSG_PROGRESS, "Reg 0x%02X, Read 0x%02X\n", index, chip.read(index));
    });
}

TestResult set_register() {
    uint16_t index, data;
    TestResult result = mon_param_int("reg", index, register_range);
    // Read even when the register number was bad, so that both mistakes are reported at once.
    result |= mon_param_int("data", data, {0, 0xFF});
    if (result != test_passed) return test_failed;
    return with_monitor([&](Monitor& chip) {
        // Nothing is saved beforehand, so close leaves the new value in the register.
        chip.write(index, data);
        kolmu_print(MSG_PROGRESS, "Reg 0x%02X, Written 0x%02X\n", index, data);
    });
}
