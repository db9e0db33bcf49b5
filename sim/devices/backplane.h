// A six-slot SCSI backplane whose controller speaks the later revision of the frames.
#pragma once

#include "sim/devices/drive_cage.h"
#include "sim/devices/oem_controller.h"

namespace sim {

// Takes its frames through the controller base and answers them from state that its bases hold,
// such as the fault LEDs and the drives in the slots.
class Backplane : public OemController, public DriveCage {
public:
    static constexpr uint8_t primary_address = 0x9C, secondary_address = 0x9E;

    Backplane(Board& board, uint8_t address)
        : OemController(board, format("backplane %02Xh", address), address, 0x04), DriveCage(6) {}

    uint8_t self_test_result = 0x55;

    void record_state(MachineState& state) const override {
        OemController::record_state(state);
        record_cage(state, name_);
    }

private:
    static constexpr uint8_t firmware_function = 0xE8;
    // The entries without a value count on from set_leds, so get_counts is E622h and get_drives
    // E625h; one put in between would renumber those after it.
    enum Command : uint16_t {
        set_leds = 0xE621,
        get_counts,
        get_supplies,
        get_scsi_ids,
        get_drives,
        self_test = 0xE6AC,
    };

    Reply execute(uint16_t command, const I2cBytes& data) override {
        // The high byte alone decides, so E8xxh goes this way in either mode. During firmware_mode
        // the other commands get an empty reply and change nothing.
        if (command >> 8 == firmware_function) return firmware_command(command, data);
        if (firmware_mode) return {};
        switch (command) {
            case set_leds: fault_leds = data.at(0); return {};
            case get_counts: return counts();
            case get_supplies: return supplies;
            case get_scsi_ids: return scsi_ids;
            case get_drives: return drive_records();
            case self_test: return I2cBytes{self_test_result};
            default: return {};
        }
    }

    // Four bytes for a slot, in the order of drives; the last is 02h for an empty slot and 03h for
    // a fitted one.
    I2cBytes drive_records() const {
        I2cBytes records;
        for (const bool fitted : drives)
            records.insert(records.end(), {0x01, 0x00, 0x00, uint8_t(0x02 | fitted)});
        return records;
    }

    void cold_reset() override { reset(); }
    uint16_t running_firmware() const override { return firmware_mode ? boot_firmware : firmware; }
};

}  // namespace sim
