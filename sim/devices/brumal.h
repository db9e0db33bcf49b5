// The Brumal hardware-monitor ASIC with its POST-code FIFO, and the two chips that may decode its ports.
#pragma once

#include "build_settings.h"
#include "sim/devices/hardware_monitor.h"
#include "sim/devices/pci_bus.h"

namespace sim {

class Brumal : public HardwareMonitor {
public:
    explicit Brumal(Board& board) : HardwareMonitor(board), ports_(board.ports) {}

    bool fifo_overflow_dead = false;

    // It decodes no address itself, and answers nowhere until the board selects it.
    void select_at(std::optional<uint16_t> base);

private:
    void initialize() override;
    void capture_post_code(uint8_t code);

    Ports& ports_;
    std::optional<Ports::Id> claim_;
    uint8_t index_ = 0;  // moves on with every data access
    unsigned captured_ = 0;
};

// The TRUX bridge: register 38h holds the ASIC's address and an enable bit.
class TruxDecode : public PciFunction {
public:
    TruxDecode(Board& board, Brumal& asic);

    void write_config(uint8_t offset, int size, uint32_t value) override;

private:
    Brumal& asic_;
};

// A super-I/O chip's programmable chip select, which the two ports of logical device 8 route to the ASIC.
class SuperIoDecode : public Device {
public:
    SuperIoDecode(Board& board, Brumal& asic, uint16_t index_port, uint8_t id);

    void record_state(MachineState& state) const override;

private:
    uint8_t& selected_register();
    bool device_active() const;
    void route();

    Brumal& asic_;
    uint8_t index_ = 0;
    std::array<uint8_t, 0x30> chip_registers_{};
    std::map<uint8_t, std::array<uint8_t, 256>> device_registers_;
    std::array<uint8_t, 4> chip_select_{};
    std::array<uint8_t, 2> device_ports_ = {0x00, 0xFF};
};

}  // namespace sim
