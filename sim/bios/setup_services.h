// What the board BIOS keeps for its set-up program and hands out on interrupt 15h: the user's drive type, the
// configuration areas and the Ethernet address; and its call that loads defaults.
#pragma once

#include "sim/bios/escd_service.h"
#include "sim/devices/cmos.h"

namespace sim {

class SetupServices : public Device {
public:
    using Bytes = std::vector<uint8_t>;

    explicit SetupServices(Board& board);

    Bytes drive_table = Bytes(16);
    uint8_t drive_type = 48;
    Bytes ethernet_address = {0x0A, 0x5C, 0x3E, 0x12, 0x34, 0x56};

    // By number: SCSI 1 and 2, the display's text, the system limits.
    std::map<uint8_t, Bytes> areas = {{1, Bytes(64)}, {2, Bytes(64)}, {3, Bytes(32)}, {4, Bytes(32)}};

    // Every service then answers as one that the BIOS does not have.
    bool refuses = false;

    void record_state(MachineState& state) const override;

    // The drive table, the Ethernet address and the areas lie in flash.
    void take_nonvolatile(const Device& before) override {
        const auto& old = static_cast<const SetupServices&>(before);
        drive_table = old.drive_table;
        ethernet_address = old.ethernet_address;
        areas = old.areas;
    }

private:
    bool serve(Call& call);
    bool load_defaults(Call& call);

    Memory& memory_;
    Cmos& cmos_;
    EscdService& escd_;
    const std::array<uint8_t, 128> cmos_defaults_ = cmos_.bytes;
};

}  // namespace sim
