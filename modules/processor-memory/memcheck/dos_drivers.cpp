/*
 * Walks the DOS driver chain to find the network driver and cuts its memory out of the base memory
 * to be tested. exclude_net_driver leaves the bounds in two variables, from which
 * build_base_ranges makes its ranges, so it has to run first. If no driver was found both bounds
 * remain no_window, and base memory stays in one piece.
 */
#include "modules/processor-memory/memcheck/dos_drivers.h"

#include <algorithm>

#include "build_settings.h"
#include "common/pci_bios.h"
#include "runtime/dos.h"
#include "runtime/text.h"

namespace {

constexpr int16_t list_first_control_block = -2;
constexpr uint16_t list_nul_device = 0x22;
constexpr uint16_t control_block_paragraphs = 3;

constexpr uint16_t end_of_chain = 0xFFFF;
constexpr uint16_t character_device = 0x8000;
// Keeps a damaged chain that runs in a circle from holding the program forever.
constexpr int longest_chain = 1000;
constexpr uint32_t largest_driver = 0x10000;
constexpr uint32_t no_window = 0xFFFFFFFF;

// Read straight from DOS memory, so order and sizes of the fields must stay: 18 bytes in all. The
// name has no terminating zero, hence the comparison by length of the text.
struct DeviceHeader {
    FarPtr next;
    uint16_t attributes;
    uint16_t strategy_entry;
    uint16_t interrupt_entry;
    char name[8];

    bool name_begins_with(const char* text) const { return memcmp(name, text, strlen(text)) == 0; }
};

uint32_t net_window_start = no_window;
uint32_t net_window_end = no_window;

bool ethernet_controller_present() {
    PciLocation location;
    return pcibios_present() &&
           pcibios_find_device(settings::chipset_vendor_id, settings::ethernet_device_id, 0, location);
}

// DOS loads the drivers into its first memory block; nothing tells where one outside it ends.
uint32_t end_of_highest_driver(uint32_t driver, FarPtr list_of_lists) {
    const FarPtr block(far_read_word(list_of_lists + list_first_control_block), 0);
    const uint32_t block_end = block.linear() + 16 * far_read_word(block + control_block_paragraphs);
    // A driver at 20000h outside the block is taken to reach up to 30000h.
    return driver >= block.linear() && driver < block_end ? block_end : driver + largest_driver;
}

}  // namespace

void exclude_net_driver() {
    if (!ethernet_controller_present()) return;
    Registers registers(dos_get_list_of_lists);
    call_dos(registers);
    const FarPtr list_of_lists(registers.es, registers.bx);

    uint32_t highest = 0;
    FarPtr link = list_of_lists + list_nul_device;
    for (int i = 0; link.offset != end_of_chain && i < longest_chain; ++i) {
        if (link.linear() > highest) {
            highest = link.linear();
            // This driver lies above all those before it, the network driver included, so its
            // start can serve as the end of the window.
            if (net_window_start != no_window) break;
        }
        const auto header = far_read<DeviceHeader>(link);
        if (header.attributes & character_device && header.name_begins_with("NETKA"))
            net_window_start = link.linear();
        link = header.next;
    }
    if (net_window_start == no_window) return;
    // If the network driver is at 5000h and one at 6000h came earlier in the chain, the window
    // ends at 6000h. If none lies higher, the end has to be worked out.
    net_window_end = net_window_start == highest ? end_of_highest_driver(highest, list_of_lists) : highest;
}

std::array<MemoryRange, 2> build_base_ranges() {
    // Clamping turns no_window into the size of base memory, which makes the second range empty.
    // With A0000h bytes and a window from 5000h to 6000h, the ranges are 0 to 5000h and 6000h to
    // A0000h.
    const uint32_t start = std::min(net_window_start, base_memory_size);
    const uint32_t end = std::min(net_window_end, base_memory_size);
    return {{{0, start}, {end, base_memory_size - end}}};
}
