// The board BIOS's side of changing DMI data: function 52h, and function 54h with the board's sub-functions.
#pragma once

#include "sim/bios/pnp_bios.h"

namespace sim {

class DmiEditing : public Device {
public:
    explicit DmiEditing(Board& board);

    // By write access level. The board's strings need level 1, the asset tag 3, all else 2.
    std::array<std::string, 4> keys;
    size_t padded_length = 0;  // strings are stored with blanks up to this

    uint32_t switchboard = 0x00000105;
    uint32_t multiplexer = 3;
    std::vector<uint32_t> multiplexer_writes;
    int writes = 0;

    // Faults.
    bool writes_lost = false;
    uint32_t multiplexer_stuck_at_zero = 0;
    std::map<uint16_t, uint16_t> sub_function_failures;

    // Each call of 4005h, as "check KEY" or "open KEY".
    std::vector<std::string> checked_opens;

    void record_state(MachineState& state) const override { state["CPU speed"] = multiplexer; }

    // The switchboard value lies in flash.
    void take_nonvolatile(const Device& before) override {
        switchboard = static_cast<const DmiEditing&>(before).switchboard;
    }

private:
    uint16_t set_structure(PnpArguments& arguments);
    uint16_t control(PnpArguments& arguments);
    uint16_t open_field(uint32_t block);
    uint16_t access_switchboard(uint32_t block);
    uint16_t access_multiplexer(uint32_t block);
    uint32_t pointer_at(uint32_t address) {
        return FarAddress::from_packed(memory_.read32(address)).linear();
    }
    std::string key_at(uint32_t address) { return memory_.read_text(address).substr(0, 8); }
    void use_work_buffer(uint32_t buffer, size_t bytes);
    bool takes_write();

    Memory& memory_;
    PnpBios& bios_;
    std::optional<std::pair<uint16_t, uint8_t>> open_field_;  // handle and offset, good for one write
};

}  // namespace sim
