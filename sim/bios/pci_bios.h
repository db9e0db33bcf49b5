// The PCI BIOS on interrupt 1Ah.
#pragma once

#include "sim/devices/pci_bus.h"

namespace sim {

class PciBios : public Device {
public:
    static constexpr uint8_t bad_register = 0x87;

    explicit PciBios(Board& board);

    bool present = true;
    uint32_t signature = 0x20494350;  // "PCI "

    // Asked before every call; a status other than 0 fails the call with it.
    std::function<uint8_t(const Call&)> fault;

private:
    uint8_t serve(Call& call);
    uint8_t find_device(Call& call);

    PciBus& bus_;
};

}  // namespace sim
