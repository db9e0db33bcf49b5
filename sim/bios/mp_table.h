// The MP floating pointer and configuration table in the BIOS ROM.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class MpTable : public Device {
public:
    // Describes the board's processors and I/O APICs, so add those first.
    explicit MpTable(Board& board);

    std::vector<uint8_t> processor_ids;
    std::vector<uint32_t> io_apic_addresses;
    uint8_t default_configuration = 0;  // any other value stands in place of a table

    // Writes the fields above into the ROM.
    void publish();

    // The configuration table that the fields make, and one written in its place as given, with zeros after
    // it. The floating pointer stays as it is.
    std::vector<uint8_t> table() const;
    void publish_table(std::span<const uint8_t> bytes);

    // Moves the floating pointer out of the ROM, to where some BIOSes keep it: the extended BIOS data area
    // or the top of base memory. The table stays in the ROM.
    void move_pointer(uint32_t address);

    uint32_t pointer_address() const { return pointer_address_; }
    uint32_t table_address() const;

private:
    Memory& memory_;
    uint32_t address_;
    uint32_t pointer_address_ = address_;
};

}  // namespace sim
