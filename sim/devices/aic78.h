// An AIC-78xx PCI SCSI host adapter: its I/O registers and the memories behind them.
#pragma once

#include "sim/devices/pci_bus.h"

namespace sim {

class Aic78 : public PciFunction {
public:
    static constexpr uint8_t host_control = 0x87;

    Aic78(Board& board, PciAddress address, uint16_t device_id, uint16_t io_base);

    // The scratch RAM and the accumulators are among the registers.
    using Cells = std::vector<uint8_t>;
    Cells registers, sequencer_ram, fifo, scb_array;

    // Bits of one cell that read the same whatever was written.
    struct StuckBits {
        const Cells* cells = nullptr;
        size_t index = 0;
        uint8_t low = 0;
        uint8_t high = 0;
    } stuck;

    // Its sequencer goes on running when told to pause, and the pause bit reads 0.
    bool ignores_pause = false;
    // Reads and writes of registers, other than host control, while the sequencer ran.
    int used_while_running = 0;

    void record_state(MachineState& state) const override;

private:
    struct Place {
        Cells& cells;
        size_t index;
    };

    Place access(uint8_t offset, bool writing);
    uint8_t read(uint8_t offset);
    void write(uint8_t offset, uint8_t value);

    uint8_t fifo_in_ = 0;
    uint8_t fifo_out_ = 0;
    int instruction_byte_ = 0;
};

}  // namespace sim
