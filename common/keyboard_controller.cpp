#include "common/keyboard_controller.h"

#include "runtime/poll.h"
#include "runtime/ports.h"

namespace {

constexpr uint16_t kbc_data_port = 0x60;
constexpr uint16_t kbc_command_port = 0x64;
constexpr uint8_t kbc_output_full = 0x01;
constexpr uint8_t kbc_input_full = 0x02;
constexpr uint32_t kbc_status_reads = 100000;

bool wait_for_status(uint8_t bit, uint8_t level) {
    return poll_until(Tries(kbc_status_reads), [&] { return (inb(kbc_command_port) & bit) == level; });
}

bool send(uint16_t port, uint8_t value) {
    if (!kbc_wait_ready()) return false;
    outb(port, value);
    return true;
}

}  // namespace

bool kbc_wait_ready() { return wait_for_status(kbc_input_full, 0); }

bool kbc_command(uint8_t command) { return send(kbc_command_port, command); }

bool kbc_write_data(uint8_t value) { return send(kbc_data_port, value); }

std::optional<uint8_t> kbc_read_data() {
    if (!wait_for_status(kbc_output_full, kbc_output_full)) return {};
    return inb(kbc_data_port);
}
