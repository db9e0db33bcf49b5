#include "common/a20.h"

#include "common/keyboard_controller.h"
#include "common/xms.h"
#include "runtime/far.h"
#include "runtime/poll.h"
#include "runtime/ports.h"
#include "runtime/program.h"

namespace {

constexpr uint8_t kbc_write_output_port = 0xD1;
constexpr uint8_t kbc_no_operation = 0xFF;
constexpr uint8_t output_port_a20_open = 0xDF;
constexpr uint8_t output_port_a20_closed = 0xDD;
constexpr uint32_t gate_settling_checks = 1000;

enum class OpenedBy : uint8_t { nobody, xms, keyboard_controller };

OpenedBy opened_by;

// Changes a byte of the last interrupt vector and looks whether its alias above 1 MiB follows.
bool gate_is_open() {
    constexpr FarPtr low(0x0000, 0x03FF);
    constexpr FarPtr high(0xFFFF, 0x040F);
    const InterruptsOff interrupts_off;
    const uint8_t saved = far_read_byte(low);
    const uint8_t probe = ~far_read_byte(high);
    far_write_byte(low, probe);
    const bool open = far_read_byte(high) != probe;
    far_write_byte(low, saved);
    return open;
}

void write_output_port(uint8_t value) {
    const InterruptsOff interrupts_off;
    if (kbc_command(kbc_write_output_port) && kbc_write_data(value) && kbc_command(kbc_no_operation))
        kbc_wait_ready();
}

bool note_opened(OpenedBy means) {
    opened_by = means;
    at_exit(a20_off);
    return poll_until(Tries(gate_settling_checks), gate_is_open);
}

}  // namespace

bool a20_on() {
    if (opened_by == OpenedBy::nobody && xms_enable_a20() == xms_ok) return note_opened(OpenedBy::xms);
    return a20_on_by_keyboard_controller();
}

bool a20_on_by_keyboard_controller() {
    if (gate_is_open()) return true;
    write_output_port(output_port_a20_open);
    return note_opened(opened_by == OpenedBy::xms ? OpenedBy::xms : OpenedBy::keyboard_controller);
}

void a20_off() {
    if (opened_by == OpenedBy::xms) xms_disable_a20();
    if (opened_by == OpenedBy::keyboard_controller) write_output_port(output_port_a20_closed);
    opened_by = OpenedBy::nobody;
}
