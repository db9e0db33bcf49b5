/*
 * Simulates a monitor chip that, once started, measures its inputs every second and ORs alarm bits
 * into a status word. Register accesses enter through read and write, and a write to the
 * configuration register starts or stops a chain of clock events, in which a round measures,
 * compares with the limits in the register file and schedules its successor. Alarms collect in
 * status_ until they are read, which clears them. The intrusion latch outlives such a read and
 * sets its bit again in the next round.
 */
#include "sim/devices/hardware_monitor.h"

namespace sim {
namespace {

constexpr uint8_t readings = 0x20, limits = 0x2B, fan_limits = 0x3B, value_ram_window = 0x60;
constexpr uint8_t status_low = 0x41, status_high = 0x42, first_mask = 0x43, reset_enable_register = 0x44,
                  chassis_clear_register = 0x46, address_register = 0x48;
constexpr uint8_t config_start = 0x01, config_stop = 0x08, config_reset = 0x10, config_initialize = 0x80;
constexpr uint8_t top_bit = 0x80;

constexpr int temperature_input = 7, first_fan_input = 8;
// Indexed by input: voltages 0 to 6, the temperature 7, the fans 8 to 10. Bits from 100h up are
// read through the high status register.
constexpr uint16_t status_bits[] = {0x001, 0x002, 0x004, 0x008, 0x100, 0x200,
                                    0x400, 0x010, 0x040, 0x080, 0x800};
constexpr Time round_time = second;

// Drops the top bit and folds the window at 60h to 7Fh onto 20h to 3Fh, so 6Bh and 2Bh reach the
// same limit.
uint8_t cell_of(uint8_t index) {
    index &= 0x7F;
    return index >= value_ram_window ? index - value_ram_window + readings : index;
}

}  // namespace

HardwareMonitor::HardwareMonitor(Board& board) : clock_(board.clock) {
    // What a BIOS might leave behind, so that a program that restores nothing is noticed.
    for (uint8_t index = 0; index < config_register; ++index) registers[index] = 0x51 + 7 * index;
    for (uint8_t index = first_mask; index <= chassis_clear_register; ++index)
        registers[index] = index - 0x30;
    registers[config_register] = config_stop;
    registers[divisor_register] = 0x90;
}

uint8_t HardwareMonitor::read(uint8_t index) {
    index = cell_of(index);
    uint8_t value = registers[index];
    if (index == divisor_register) value = (value & 0xF0) | (vid & 0x0F);
    if (index == status_low || index == status_high) {
        const int shift = index == status_high ? 8 : 0;
        value = status_ >> shift;
        // Reading one half clears only that half; alarms waiting in the other stay.
        status_ &= ~(0xFF << shift);
    }
    const auto stuck = bits_stuck_high.find(index);
    return stuck == bits_stuck_high.end() ? value : value | stuck->second;
}

void HardwareMonitor::write(uint8_t index, uint8_t value) {
    index = cell_of(index);
    if (index == config_register) return configure(value);
    if (index == status_low || index == status_high || index > address_register) return;
    registers[index] = index == divisor_register ? value & 0xF0 : value;
    if (index == chassis_clear_register && value & top_bit) {
        // The latch falls back to the cable's level, so a cable that still signals keeps it set.
        // The bit itself reads as set until the clear time has passed.
        intrusion_latch_ = cable_signals_;
        clock_.after(chassis_clear_time, [this] { registers[chassis_clear_register] &= ~top_bit; });
    }
}

void HardwareMonitor::drive_intrusion(bool signalled) {
    cable_signals_ = signalled;
    intrusion_latch_ |= signalled;
}

void HardwareMonitor::record_state(MachineState& state) const {
    for (uint8_t index = 0; index <= address_register; ++index) {
        if (index < readings || index >= limits)
            state[format("monitor register %02Xh", index)] = registers[index];
    }
    state[format("monitor register %02Xh", chassis_clear_register)] &= ~top_bit;
}

void HardwareMonitor::initialize() {
    std::fill(&registers[first_mask], &registers[divisor_register], 0);
    registers[divisor_register] = 0x50;
    status_ = 0;
    over_temperature_ = false;
}

void HardwareMonitor::configure(uint8_t value) {
    if (value & config_initialize) {
        initialize();
        // Replaces the whole value, so start or reset bits in the same write have no effect.
        value = config_stop;
    }
    if (value & config_reset && registers[reset_enable_register] & top_bit && !reset_output_dead)
        throw RunError("the hardware monitor reset the machine");
    registers[config_register] = value & ~config_reset;

    const bool running = (value & (config_start | config_stop)) == config_start;
    // round_end_ doubles as the running flag: a repeated start neither begins a second chain nor
    // delays the pending round.
    if (running && !round_end_) schedule_round();
    if (!running && round_end_) {
        clock_.cancel(*round_end_);
        round_end_.reset();
    }
}

void HardwareMonitor::schedule_round() {
    round_end_ = clock_.after(round_time, [this] {
        measure();
        schedule_round();
    });
}

void HardwareMonitor::measure() {
    for (int input = 0; input < temperature_input; ++input) {
        const uint8_t value = registers[readings + input] = voltages[input];
        // A high limit trips only when exceeded, a low one already when met: a reading of 9Ch
        // trips a low limit of 9Ch but not a high one.
        trip(input, value > registers[limits + 2 * input], value <= registers[limits + 2 * input + 1]);
    }
    registers[readings + temperature_input] = celsius;
    compare_temperature();
    for (int fan = 0; fan < 3; ++fan) {
        const uint8_t count = registers[readings + first_fan_input + fan] = fan_count(fan);
        // The count grows as the fan slows, so exceeding the limit means too slow.
        trip(first_fan_input + fan, count > registers[fan_limits + fan], false);
    }
    intrusion_latch_ |= cover_open;
    status_ |= false_alarms | (intrusion_latch_ ? intrusion_bit : 0);
}

// The bit is set on the way up through the high limit, and again on the way down through the low one. A low
// limit of 127 makes it follow the high limit alone.
void HardwareMonitor::compare_temperature() {
    const int8_t high = registers[limits + 2 * temperature_input];
    const int8_t low = registers[limits + 2 * temperature_input + 1];
    if (low == INT8_MAX) return trip(temperature_input, celsius > high, false);
    // With limits of 50 and 45, a rise to 51 sets the bit once, 47 leaves it alone and 44 sets it
    // again.
    const bool rose = !over_temperature_ && celsius > high;
    const bool fell = over_temperature_ && celsius < low;
    over_temperature_ ^= rose || fell;
    trip(temperature_input, rose, fell);
}

void HardwareMonitor::trip(int input, bool too_high, bool too_low) {
    if (too_high) status_ |= status_bits[input] & ~dead_high_comparators;
    if (too_low) status_ |= status_bits[input] & ~dead_low_comparators;
}

// The code is a power of two: 7500 rpm with code 1 gives 1350000 / 15000 = 90. Fan 2 has a fixed
// code of 1. A stopped fan counts 255, which also avoids a division by zero.
uint8_t HardwareMonitor::fan_count(int fan) const {
    const int code = fan == 2 || divisors_dead ? 1 : registers[divisor_register] >> (4 + 2 * fan) & 3;
    return fan_rpm[fan] == 0 ? 255 : std::min(1350000 / (fan_rpm[fan] << code), 255u);
}

}  // namespace sim
