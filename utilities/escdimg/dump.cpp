// The detailed listing: every field of every board and function.

#include "utilities/escdimg/listing.h"

namespace {

// Prints the text that a field picks; the number of texts gives the field's width.
template <size_t count>
void print_choice(uint8_t byte, int lowest_bit, const char* const (&texts)[count]) {
    print_message(texts[(byte >> lowest_bit) % count]);
}

void print_board(const EscdBoard& board) {
    print_message("    ************************  BOARD: %d  ***************************\n\n", board.slot);
    print_message("    Slot Number = %d\n", board.slot);
    print_message("    ID = %lX\n", board.id);
    print_message("    numeric ID for duplicate CFG filename = %d\n", board.slot_information & 0x0F);
    print_choice(board.slot_information, 4,
                 {"    expansion slot\n", "\t embedded slot\n", "    virtual slot\n", "    reserved slot\n"});
    print_choice(board.slot_information, 6, {"    ID readable\n", "    ID not readable\n"});
    print_choice(board.slot_information, 7,
                 {"    duplicate id not present\n", "    duplicate id is present\n"});
    print_choice(board.capabilities, 0, {"    board cannot be disabled\n", "    board can be disabled\n"});
    print_choice(board.capabilities, 1, {"    IOCHKERR is not supported\n", "    IOCHKERR is supported\n"});
    print_choice(board.capabilities, 2,
                 {"    board or entries is not locked\n", "    board or entries is locked\n"});
    print_choice(board.capabilities, 6, {"    board does not need CFG file\n", "    board needs CFG file\n"});
    print_choice(board.capabilities, 7, {"    config is completed\n\n", "    config is not completed\n\n"});
}

void print_memory(Bytes entry) {
    const Range range = memory_range(entry);
    print_message("     Memory size = %lX\n", range.last);
    print_message("     Memory address = %lX\n", range.first);
    print_choice(entry[0], 5, {"     not shared\n", "     shared\n"});
    print_choice(entry[0], 0, {"     ROM\n", "     RAM\n"});
    print_choice(entry[0], 3,
                 {"     memory type = system\n", "     memory type = expanded\n",
                  "     memory type = virtual\n", "     memory type = other\n"});
    print_choice(entry[1], 0,
                 {"     data size = byte\n", "     data size = word\n", "     data size = dword\n",
                  "     data size = reserved\n"});
    print_choice(entry[1], 2,
                 {"     decode size = 20\n", "     decode size = 24\n", "     decode size = 32\n",
                  "     decode size = reserved\n"});
    print_choice(entry[0], 1, {"     not cached\n", "     cached\n"});
    print_choice(entry[0], 2, {"     write thru cache\n\n", "     write back cache\n\n"});
}

void print_interrupt(Bytes entry) {
    print_message("     IRQ Number = %d\n", interrupt_line(entry));
    print_choice(entry[0], 5, {"     edge triggered\n", "     level triggered\n"});
    print_choice(entry[0], 6, {"     interrupt is non-shared\n\n", "     interrupt is shareable\n\n"});
}

void print_dma(Bytes entry) {
    print_message("     DMA Number = %d\n", dma_channel(entry));
    print_choice(entry[0], 6, {"     dma is non-shareable\n", "     dma is shareable\n"});
    print_choice(entry[1], 2,
                 {"     dma transfer size = 8 bit transfer\n", "     dma transfer size = 16 bit transfer\n",
                  "     dma transfer size = 32 bit transfer\n",
                  "     dma transfer size = Byte count 16 bit transfer\n"});
    print_choice(entry[1], 4,
                 {"     dma timing type = ISA compatible\n\n", "     dma timing type = A\n\n",
                  "     dma timing type = B\n\n", "     dma timing type = C burst mode\n\n"});
}

void print_ports(Bytes entry) {
    const Range range = port_range(entry);
    print_message(
        range.first == range.last ? "     I/O Port Number = %X\n" : "     I/O Port Range = %X-%-X\n",
        range.first, range.last);
    print_message("     number of ports = %d\n", range.last - range.first + 1);
    print_choice(entry[0], 6, {"     port is non-shareable\n\n", "     port is shareable\n\n"});
}

void print_port_initialisation(Bytes entry) {
    print_choice(entry[0], 0,
                 {"    Access Type = byte\n", "    Access Type = word\n", "    Access Type = dword\n",
                  "    Access Type = reserved\n"});
    print_choice(entry[0], 2,
                 {"    no mask on write to port\n\n", "    use mask and value on write to port\n\n"});
}

// By Resource.
constexpr struct {
    const char* heading;
    void (*print_entry)(Bytes entry);
} resource_listings[] = {
    {"    Type = MEM\n", print_memory},
    {"    Type = IRQ\n", print_interrupt},
    {"    Type = DMA\n", print_dma},
    {"    Type = I/O PORT\n", print_ports},
    {"    Type = I/O PORT Init\n", print_port_initialisation},
};

void escd_print_entries(const EscdFunction& function) {
    for (const Resource resource : all_resources) {
        Bytes list = function.lists[resource];
        if (!list.empty()) print_message(resource_listings[resource].heading);
        while (!list.empty()) resource_listings[resource].print_entry(take_entry(resource, list));
    }
}

void print_pci_device(Bytes details, const char* bus_format, const char* vendor_format) {
    const uint8_t device_and_function = number_at(details, 1, 1);
    print_message(bus_format, number_at(details, 0, 1));
    print_message("    PCI device number = %X, function number = %X\n", device_and_function >> 3,
                  device_and_function & 7);
    print_message("    PCI device ID = %X\n", number_at(details, 2, 2));
    print_message(vendor_format, number_at(details, 4, 2));
}

void print_pci_bridge(Bytes details) {
    const auto window = [&](size_t index) { return number_at(details, 8 + 4 * index, 4); };
    print_pci_device(details, "    Primary bus number = %X\n", "    PCI vendor ID = %X\n");
    print_message("    Secondary bus number = %X\n", number_at(details, 6, 1));
    print_message("    Subordinate bus number = %X\n", number_at(details, 7, 1));
    print_message("    32 bit I/O base = %lX\n", window(0));
    print_message("    32 bit I/O limit = %lX\n", window(1));
    print_message("    32 bit Mem base = %lX\n    32 bit Mem limit = %lX\n", window(2), window(3));
    print_message("    32 bit Prefetch Mem base = %lX\n", window(4));
    print_message("    32 bit Prefetch Mem upper address = %lX\n", window(5));
    print_message("    32 bit Prefetch Mem limit = %lX\n", window(6));
    print_message("    32 bit Prefetch limit upper address = %lX\n", window(7));
    print_message("    PCI Bridge Attributes = %d\n\n", number_at(details, 40, 1));
}

const char* name_of(BoardType type) {
    switch (type) {
        case BoardType::isa: return "ISA";
        case BoardType::eisa: return "EISA";
        case BoardType::pci: return "PCI";
        case BoardType::pcmcia: return "PCMCIA";
        case BoardType::pnp_isa: return "PnP ISA";
        case BoardType::mca: return "MCA";
        case BoardType::pci_bridge: return "PCI Bridge";
    }
    return nullptr;
}

void escd_print_freeform(Bytes data) {
    const BoardType type = board_type(data);
    if (const char* name = name_of(type)) print_message("    FREE FORM FUNCTION, Board Type = %s\n", name);
    print_message("    Free Form Function Disabled Word = %x\n", number_at(data, 8, 2));
    const Bytes details = bytes_from(data, 16);
    if (type == BoardType::pci) {
        print_pci_device(details, "    PCI bus number = %X\n", "    PCI vendor ID = %X\n\n");
    } else if (type == BoardType::pnp_isa) {
        print_message("    PNP ISA vendor ID = %lX\n", number_at(details, 0, 4));
        print_message("    PNP ISA serial number = %lX\n\n", number_at(details, 4, 4));
    } else if (type == BoardType::pci_bridge) {
        print_pci_bridge(details);
    }
}

void print_function(const EscdFunction& function) {
    const auto print_title = [&] {
        print_message("    ---------------------  BOARD: %d    FUNCTION: %d  ---------------------\n\n",
                      function.slot, function.number);
    };
    if (function.information & info_any_resource) {
        print_title();
        escd_print_entries(function);
    }
    if (function.information & info_free_form) {
        print_title();
        escd_print_freeform(function.free_form);
    }
}

}  // namespace

TestResult escd_dump() {
    const auto escd = escd_read();
    if (!escd) return test_failed;
    ask_about_paging();
    lines_on_page = 3;  // the question's
    if (escd_checksum_is_good(*escd)) print_message(" ESCD checksum is correct, image is validated\n");
    print_message(" Number of boards in ESCD = %d\n\n", escd_board_count(*escd));
    return list_escd(*escd, {print_board, print_function});
}
