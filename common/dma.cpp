#include "common/dma.h"

#include "common/flat_memory.h"
#include "common/system_ports.h"
#include "runtime/poll.h"
#include "runtime/ports.h"

namespace {

constexpr uint16_t dma_channel1_address = 0x02;
constexpr uint16_t dma_channel1_count = 0x03;
constexpr uint16_t dma_status = 0x08;
constexpr uint16_t dma_request = 0x09;
constexpr uint16_t dma_mode = 0x0B;
constexpr uint16_t dma_clear_flip_flop = 0x0C;
constexpr uint16_t dma_all_masks = 0x0F;
constexpr uint16_t dma_channel1_page = 0x83;

constexpr uint8_t mask_channels_2_and_3 = 0x0C;
constexpr uint8_t mask_channel_3 = 0x08;
constexpr uint8_t channel1_block_write = 0x85;
constexpr uint8_t request_channel1 = 0x05;
constexpr uint8_t channel1_terminal_count = 0x02;

constexpr uint32_t status_reads = 1000000;  // a second at a microsecond a read; waits with interrupts off
constexpr uint32_t test_area = 0x200000;

// The controller needs time to recover between accesses; a read on the ISA bus gives it.
void write_slowly(uint16_t port, uint8_t value) {
    outb(port, value);
    inb(post_code_port);
}

void write_word(uint16_t port, uint16_t value) {
    write_slowly(port, value);
    write_slowly(port, value >> 8);
}

bool area_holds(uint8_t value, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        if (flat_read_byte(test_area, i) != value) return false;
    }
    return true;
}

}  // namespace

bool dma1_program(uint16_t address, uint16_t count, uint8_t page) {
    const InterruptsOff interrupts_off;
    write_slowly(dma_all_masks, mask_channels_2_and_3);
    write_slowly(dma_mode, channel1_block_write);
    write_slowly(dma_clear_flip_flop, 0);
    write_word(dma_channel1_address, address);
    write_word(dma_channel1_count, count);
    write_slowly(dma_channel1_page, page);
    write_slowly(dma_all_masks, mask_channel_3);
    write_slowly(dma_request, request_channel1);
    return poll_until(Tries(status_reads), [] { return inb(dma_status) & channel1_terminal_count; });
}

DmaResult dma1_memory_test(uint8_t pattern, uint16_t count) {
    if (count == 0) return DmaResult::wrote_nothing;  // the controller would take it for 64 KiB
    const InterruptsOff interrupts_off;
    for (uint16_t i = 0; i < count; ++i) flat_write_byte(test_area, i, ~pattern);
    if (!dma1_program(0, count - 1, test_area >> 16)) return DmaResult::timed_out;
    if (area_holds(pattern, count)) return DmaResult::wrote_pattern;
    return area_holds(~pattern, count) ? DmaResult::wrote_nothing : DmaResult::wrote_other_data;
}
