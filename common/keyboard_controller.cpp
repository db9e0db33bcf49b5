#include "common/keyboard_controller.h"

#include "runtime/poll.h"
#include "runtime/ports.h"

namespace {

constexpr uint16_t kbc_data_port = 0x60;
constexpr uint16_t kbc_command_port = 0x64;
constexpr uint8_t kbc_input_full = 0x02;
constexpr uint32_t kbc_status_reads = 100000;  // 100 ms at a microsecond a read; waits with interrupts off

bool send(uint16_t port, uint8_t value) {
    if (!kbc_wait_ready()) return false;
    outb(port, value);
    return true;
}

}  // namespace

bool kbc_wait_ready() {
    return poll_until(Tries(kbc_status_reads), [] { return !(inb(kbc_command_port) & kbc_input_full); });
}

bool kbc_command(uint8_t command) { return send(kbc_command_port, command); }

bool kbc_write_data(uint8_t value) { return send(kbc_data_port, value); }
