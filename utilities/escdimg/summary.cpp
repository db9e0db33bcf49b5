// The summary: one line for each function, and further lines for what does not fit its columns.

#include "utilities/escdimg/listing.h"

namespace {

// A single port takes one column and a range two.
constexpr int port_columns = 6;

void print_heading() {
    lines_on_page = 0;
    print_message("SLOT FUNCTION  IRQ   DMA        MEMORY         I/O PORTS\n\n");
}

void print_blanks(int count) { kolmu_print(MSG_PROGRESS, "%*s", count, ""); }

// The cells take what they print off their lists.
void print_interrupt_cell(Bytes& list) {
    if (list.empty()) return print_blanks(6);
    kolmu_print(MSG_PROGRESS, "%-2d    ", interrupt_line(list));
    list = {};  // only the first is shown
}

void print_dma_cell(Bytes& list) {
    if (list.empty()) return print_blanks(6);
    const uint8_t first = dma_channel(take_entry(dma_channels, list));
    if (list.empty()) return kolmu_print(MSG_PROGRESS, "%-2d    ", first);
    kolmu_print(MSG_PROGRESS, "%d,%-2d  ", first, dma_channel(take_entry(dma_channels, list)));
}

void print_memory_cell(Bytes& list) {
    if (list.empty()) return print_blanks(20);
    const Range range = memory_range(take_entry(memory_ranges, list));
    kolmu_print(MSG_PROGRESS, "%8lX-%-8lX   ", range.first, range.last);
}

void print_port_cell(Bytes& list) {
    if (list.empty()) return print_blanks(5);
    for (int columns = 0; !list.empty(); take_entry(port_ranges, list)) {
        const Range range = port_range(list);
        const bool single = range.first == range.last;
        columns += single ? 1 : 2;
        if (columns > port_columns) break;
        kolmu_print(MSG_PROGRESS, single ? "%4X       " : "%4X-%-4X  ", range.first, range.last);
    }
}

void finish_line(EscdFunction& rest) {
    print_interrupt_cell(rest.lists[interrupts]);
    print_dma_cell(rest.lists[dma_channels]);
    print_memory_cell(rest.lists[memory_ranges]);
    print_port_cell(rest.lists[port_ranges]);
    kolmu_print(MSG_PROGRESS, "\n");
    ++lines_on_page;
    if (pause_if_page_full()) print_heading();
}

bool has_row(const EscdFunction& function) {
    const BoardType type = board_type(function.free_form);
    return (function.information & info_any_resource) || type == BoardType::pci ||
           type == BoardType::pnp_isa || type == BoardType::pci_bridge;
}

void print_row(const EscdFunction& function) {
    if (!has_row(function)) return;
    kolmu_print(MSG_PROGRESS, function.slot == 0 ? "Base " : "# %-2d ", function.slot);
    kolmu_print(MSG_PROGRESS, "   %-2d     ", function.number);
    EscdFunction rest = function;
    finish_line(rest);
    while (!rest.lists[dma_channels].empty() || !rest.lists[memory_ranges].empty() ||
           !rest.lists[port_ranges].empty()) {
        print_blanks(5 + 10);
        finish_line(rest);
    }
}

}  // namespace

TestResult escd_summary() {
    const auto escd = escd_read();
    if (!escd) return test_failed;
    ask_about_paging();
    print_heading();
    const TestResult result = list_escd(*escd, {nullptr, print_row});
    for (int line = lines_on_page; line < page_lines; ++line) kolmu_print(MSG_PROGRESS, "\n");
    return result;
}
