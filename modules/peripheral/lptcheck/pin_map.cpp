// Checking the connector's pins against the wiring of a passive plug.

#include "modules/peripheral/lptcheck/messages.h"
#include "modules/peripheral/lptcheck/parallel_port.h"
#include "modules/peripheral/lptcheck/tests.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace {

// The input word holds status bits 3-7 in its bits 4-8 and control bits 0-3 in its bits 0-3.
using InputWord = uint16_t;
constexpr InputWord control_inputs = 0x00F;
constexpr InputWord status_inputs = 0x1F0;

constexpr uint16_t pin_settling_counts = 500;
constexpr uint8_t control_unused_bits = 0xC0;

struct OutputPin {
    const char* key;
    LptRegister source;
    uint8_t bit;
    uint8_t pin;
};

constexpr OutputPin output_pins[] = {
    {"prtd0_pin_2", LptRegister::data, 0x01, 2},
    {"prtd1_pin_3", LptRegister::data, 0x02, 3},
    {"prtd2_pin_4", LptRegister::data, 0x04, 4},
    {"prtd3_pin_5", LptRegister::data, 0x08, 5},
    {"prtd4_pin_6", LptRegister::data, 0x10, 6},
    {"prtd5_pin_7", LptRegister::data, 0x20, 7},
    {"prtd6_pin_8", LptRegister::data, 0x40, 8},
    {"prtd7_pin_9", LptRegister::data, 0x80, 9},
    {"strobe_pin_1", LptRegister::control, control_strobe, 1},
    {"autofd_pin_14", LptRegister::control, control_autofd, 14},
    {"init_pin_16", LptRegister::control, control_init, 16},
    {"slctin_pin_17", LptRegister::control, control_slctin, 17},
};

struct InputPin {
    const char* key;
    InputWord bit;
    uint8_t pin;
};

constexpr InputPin input_pins[] = {
    {"busy_pin_11", 0x100, 11}, {"ack_pin_10", 0x080, 10},    {"pe_pin_12", 0x040, 12},
    {"slct_pin_13", 0x020, 13}, {"error_pin_15", 0x010, 15},  {"slctin_pin_17", 0x008, 17},
    {"init_pin_16", 0x004, 16}, {"autofd_pin_14", 0x002, 14}, {"strobe_pin_1", 0x001, 1},
};

// What we know about one output pin.
struct Connection {
    const OutputPin* output;
    uint16_t wire;  // pins with the same number are connected; 0 is unconnected
    InputWord expected;
    InputWord on_change;
    InputWord off_change;
};

using PinMap = Connection[std::size(output_pins)];

bool read_wire(const char* key, uint16_t& wire) {
    if (kolmu_param_int(key, wire, Radix::decimal)) return true;
    report_test_error(Error::missing_parameter, key);
    return false;
}

// The control pins are either all inputs, as soon as a data pin drives one of them, or all outputs.
void settle_control_direction(PinMap& map) {
    InputWord driven_by_data = 0;
    for (Connection& row : map) {
        if (row.output->source == LptRegister::data) {
            driven_by_data |= row.expected;
        } else {
            row.expected &= driven_by_data & control_inputs ? 0 : status_inputs;
        }
    }
}

bool read_wiring(PinMap& map) {
    for (size_t i = 0; i < std::size(map); ++i) {
        map[i] = {&output_pins[i]};
        if (!read_wire(output_pins[i].key, map[i].wire)) return false;
    }
    for (const InputPin& input : input_pins) {
        uint16_t wire;
        if (!read_wire(input.key, wire)) return false;
        for (Connection& row : map) {
            if (wire != 0 && row.wire == wire) row.expected |= input.bit;
        }
    }
    settle_control_direction(map);
    return true;
}

InputWord read_inputs() {
    const InputWord status = read_status() << 1 & status_inputs;
    return status | (lpt_read(LptRegister::control) & control_inputs);
}

// The inputs that differ from the baseline afterwards. A control pin's echo of itself does not count.
InputWord toggle(const OutputPin& output, InputWord baseline) {
    const bool is_control = output.source == LptRegister::control;
    const uint8_t value = lpt_read(output.source) & ~(is_control ? control_data_input : 0);
    outb(lpt_address(output.source), value ^ output.bit);
    sio_io_delay(pin_settling_counts);
    return (read_inputs() ^ baseline) & ~(is_control ? output.bit : 0);
}

void measure(PinMap& map) {
    const uint8_t saved_data = lpt_read(LptRegister::data);
    const uint8_t saved_control = lpt_read(LptRegister::control) & ~control_data_input;
    write_control(control_unused_bits | control_pins_high);
    const InputWord baseline = read_inputs();
    for (Connection& row : map) {
        row.on_change = toggle(*row.output, baseline);
        row.off_change = toggle(*row.output, baseline);
    }
    write_control(saved_control);
    write_data(saved_data);
}

void print_bits(InputWord bits, const char* end) {
    for (const InputPin& input : input_pins) kolmu_print(MSG_PROGRESS, "%d", (bits & input.bit) != 0);
    kolmu_print(MSG_PROGRESS, end);
}

void print_map(const PinMap& map) {
    kolmu_print(MSG_PROGRESS,
                "Connection Map - Pins 1,14,16,17 can be either all inputs or all outputs.\n"
                "                 Actual connections to left.  Expected to right.\n"
                "Inputs-> 11111111  11111111\n"
                "         102357641 102357641 \n"
                "Outputs  --------- ---------\n");
    for (const Connection& row : map) {
        kolmu_print(MSG_PROGRESS, "pin %2d = ", row.output->pin);
        print_bits(row.on_change, " ");
        print_bits(row.expected, "\n");
    }
}

TestResult report_pins(Error error, InputWord bad_inputs, const OutputPin& output) {
    if (bad_inputs == 0) return test_passed;
    char pins[32] = "";
    for (const InputPin& input : input_pins) {
        if (bad_inputs & input.bit) append_text(pins, ShortText(pins[0] ? ",%d" : "%d", input.pin));
    }
    return report_test_error(error, pins, output.pin);
}

}  // namespace

TestResult check_pin_map() {
    PinMap map;
    if (!read_wiring(map)) return test_failed;
    measure(map);
    if (verbose) print_map(map);

    TestResult result = test_passed;
    for (const Connection& row : map)
        result |= report_pins(Error::pins_floating, row.off_change, *row.output);
    for (const Connection& row : map) {
        result |= report_pins(Error::pins_open, row.expected & ~row.on_change, *row.output);
    }
    return result;
}
