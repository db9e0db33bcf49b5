// The CMOS memory at ports 70h and 71h. The index port reads back, as on our boards, and holds the NMI mask.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class Cmos : public Device {
public:
    explicit Cmos(Board& board);

    std::array<uint8_t, 128> bytes{};

    // A cell with behaviour: what a read gives, and what a write does after it was stored.
    std::map<uint8_t, std::function<uint8_t()>> read_hooks;
    std::map<uint8_t, std::function<void(uint8_t value)>> write_hooks;

    bool index_write_only = false;  // as on many other boards

    bool nmi_masked() const { return index_ & 0x80; }
    std::function<void()> on_nmi_unmasked;

    // Notes the DRAM's size as the BIOS does.
    void store_memory_size(uint32_t total_bytes);

    // Sums the settings from 10h to 2Dh into 2Eh and 2Fh, as the set-up program does.
    void store_checksum();

    void record_state(MachineState& state) const override;

    // The battery keeps every cell.
    void take_nonvolatile(const Device& before) override { bytes = static_cast<const Cmos&>(before).bytes; }

private:
    uint8_t read_index() const { return index_write_only ? 0xFF : index_; }
    uint8_t read_data();
    void write(uint16_t offset, uint8_t value);

    uint8_t index_ = 0x0D;
};

}  // namespace sim
