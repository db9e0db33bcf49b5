#include "modules/peripheral/tvcheck/bus_lines.h"

#include <utility>

#include "modules/peripheral/tvcheck/adapter_registers.h"
#include "modules/peripheral/tvcheck/tv_window.h"

BusVariant bus_variant = BusVariant::none;

namespace {

constexpr uint16_t vt_chip = 0x5654;
constexpr uint16_t gt_chip = 0x4754;
constexpr uint16_t lg_chip = 0x4C47;
constexpr uint32_t revision_field = 0x07000000;

constexpr uint32_t bus_extra_registers = bit(27);
constexpr uint32_t test_mode_field = bit(18) | bit(19);
constexpr uint32_t function_enable = bit(31);
constexpr int connector_field_shift = 14;

// The data line is read again until so many reads agree, or until it has changed so often.
struct DataFilter {
    int agreeing_reads, most_changes;
};

// A level that changes once has settled: the line was still on its way when it was first read.
constexpr DataFilter pin_filter = {5, 1};
constexpr DataFilter no_filter = {0, 0};

// A read of the data pin is the majority of this many samples.
constexpr int samples_per_read = 1;

// A line that the variant lacks has no bits.
struct Pin {
    uint16_t offset;
    uint32_t output, input, drive;
};

struct Wiring {
    Pin pins[4];  // by Line
    // Writing a level drives the pin and reading it lets go, so driving needs no step of its own.
    bool drive_follows_access;
};

constexpr Pin general_io_pin(int number) {
    return {general_io_register, bit(number), bit(number), bit(number + 16)};
}

constexpr Wiring wirings[] = {
    {{{dac_control_register, bit(24), bit(24), bit(27)},
      {test_control_register, bit(0), bit(3), bit(5)},
      {test_control_register, bit(2)},
      {test_control_register, bit(4)}},
     false},
    {{general_io_pin(11), general_io_pin(4), general_io_pin(7)}, true},
    {{{0, bit(1), bit(2), bit(0)}, {0, bit(5), bit(6), bit(4)}}, false},
    {{general_io_pin(10), general_io_pin(12)}, true},
};

constexpr Wiring no_wiring = {};

const Wiring& wiring() {
    return bus_variant == BusVariant::none ? no_wiring : wirings[static_cast<int>(bus_variant) - 1];
}

const Pin& pin_of(Line line) { return wiring().pins[static_cast<int>(line)]; }

bool through_window() { return bus_variant == BusVariant::tv_window; }

uint32_t read_bits(const Pin& pin) {
    return through_window() ? tv_window_read_lines() : kit_read_register(pin.offset);
}

void change_bits(const Pin& pin, uint32_t clear, uint32_t set) {
    if (pin.output == 0) return;
    if (through_window()) return tv_window_write_lines((tv_window_read_lines() & ~clear) | set);
    change_register(pin.offset, clear, set);
}

const Pin& pin_for_reading(Line line) {
    if (wiring().drive_follows_access) drive_line(line, false);
    return pin_of(line);
}

// The first read after the pin has turned round may still show the old level.
bool sample_data(const Pin& pin) {
    read_bits(pin);
    return read_bits(pin) & pin.input;
}

bool read_data_once() {
    const Pin& pin = pin_for_reading(Line::data);
    if (through_window()) return read_bits(pin) & pin.input;
    int high = 0;
    for (int i = 0; i < samples_per_read; ++i) high += sample_data(pin);
    return 2 * high > samples_per_read;
}

// The timing register is kept across the change, which must not disturb the picture.
void free_early_chip_pins() {
    const uint32_t timing = kit_read_register(timing_register);
    change_register(general_io_control_register, function_enable);
    kit_write_register(timing_register, timing);
    change_register(port_control_register, function_enable);
}

}  // namespace

void find_bus_variant() {
    change_register(bus_control_register, 0, bus_extra_registers);
    change_register(test_control_register, test_mode_field);
    const uint16_t chip = kit_chip_id();
    if (chip != vt_chip && chip != gt_chip) {
        bus_variant = chip == lg_chip ? BusVariant::other_general_io : BusVariant::none;
    } else if (kit_read_register(identification_register) & revision_field) {
        bus_variant = tv_window_probe() ? BusVariant::tv_window : BusVariant::general_io;
    } else {
        bus_variant = BusVariant::early_chip;
        free_early_chip_pins();
    }
}

void drive_line(Line line, bool on) {
    if (on && wiring().drive_follows_access) return;
    const Pin& pin = pin_of(line);
    change_bits(pin, pin.drive, on ? pin.drive : 0);
}

void set_line(Line line, bool high) {
    const Pin& pin = pin_of(line);
    change_bits(pin, pin.output, (high ? pin.output : 0) | (wiring().drive_follows_access ? pin.drive : 0));
}

bool read_clock() {
    if (bus_variant == BusVariant::none) return true;
    const Pin& pin = pin_for_reading(Line::clock);
    return read_bits(pin) & pin.input;
}

bool read_data() {
    if (bus_variant == BusVariant::none) return false;
    const DataFilter filter = through_window() ? no_filter : pin_filter;
    bool level = read_data_once();
    for (int agreeing = 0, changes = 0; agreeing < filter.agreeing_reads && changes < filter.most_changes;) {
        const bool before = std::exchange(level, read_data_once());
        agreeing = level == before ? agreeing + 1 : 0;
        changes += level != before;
    }
    return level;
}

void set_connector_field(uint8_t value) {
    if (bus_variant == BusVariant::none) return;
    change_register(dac_control_register, 0xFFu << connector_field_shift, value << connector_field_shift);
}

void pause_bus(int reads) {
    while (reads-- > 0) kit_read_register(identification_register);
}
