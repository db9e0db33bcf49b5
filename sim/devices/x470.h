// The x470 I/O processor: a bridge function, an address translation unit (ATU), the registers behind the
// ATU's window, and the memory controller that puts the QDM module's memories into the host's address space.
#pragma once

#include "sim/devices/pci_bus.h"
#include "sim/devices/qdm.h"

namespace sim {

class X470 : public Device {
public:
    class Function : public PciFunction {
    public:
        Function(Board& board, uint8_t number, std::vector<uint8_t> window_registers);

        std::function<void(uint8_t offset)> after_write;

        void write_config(uint8_t offset, int size, uint32_t value) override;

        // Without the registers that open the window, which stays open once a program has used it.
        void record_state(MachineState& state) const override;

    private:
        std::vector<uint8_t> window_registers_;
    };

    X470(Board& board, Qdm& module);

    Function& bridge;
    Function& atu;

    // The dwords behind the window, by their offset in it, and bits of them that read 0.
    std::map<uint16_t, uint32_t> registers = {{0x1310, 0x12345678}, {0x1600, 0x0123}, {0x1780, 0x02}};
    std::map<uint16_t, uint32_t> stuck_low;

    // Bits of the ATU's window base register that read 0, whatever is written: the window opens elsewhere, or
    // not at all.
    uint32_t window_base_stuck_low = 0;

    Time self_test_time = 400 * millisecond;
    uint8_t self_test_code = 0;
    bool checks_parity = true;

    void record_state(MachineState& state) const override;
    void power_cycle() override;

private:
    // Where the host finds things; 0 is nowhere.
    struct Layout {
        uint32_t dram = 0, dram_bytes = 0;
        bool dram_watched = false;  // by handlers, for parity and faults; plain storage is much faster
        uint32_t sram = 0, flash = 0;
        bool operator==(const Layout&) const = default;
    };

    uint32_t register_at(uint16_t offset) const;
    uint32_t read_window(uint32_t offset);
    void write_window(uint32_t offset, uint32_t value);
    uint32_t read_dram(uint32_t offset);
    void write_dram(uint32_t offset, uint32_t value);
    void start_self_test();
    uint32_t window_base() const;
    Layout wanted_layout() const;
    void map_registers();
    void map_memories();

    Board& board_;
    Qdm& module_;
    uint32_t mapped_base_ = 0;
    std::optional<Memory::Id> register_window_;
    Layout layout_;
    std::vector<Memory::Id> memory_windows_;
    std::vector<bool> even_parity_;  // for each dword of DRAM: the kind that it was written with
    std::optional<Clock::EventId> self_test_end_;
};

}  // namespace sim
