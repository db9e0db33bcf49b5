// What a SCSI backplane has, whichever controller it carries: slots, supplies, fault LEDs and flash memory.
#pragma once

#include "build_settings.h"
#include "sim/devices/i2c_bus.h"

namespace sim {

struct DriveCage {
    static constexpr uint8_t supply_on = 0x00, supply_fault = 0x10, supply_absent = 0x20;

    explicit DriveCage(size_t slots) : scsi_ids(slots), drives(slots), slot_count(slots) {
        std::iota(scsi_ids.begin(), scsi_ids.end(), 0);
        for (size_t slot = 0; slot < slots; ++slot) drives[slot] = slot % 3 != 2;
        for (size_t address = 0; address < flash.size(); ++address)
            flash[address] = address * 31 + address / 251;
    }

    I2cBytes scsi_ids;
    std::vector<bool> drives;
    uint8_t slot_count;
    I2cBytes supplies = {supply_on, supply_on, supply_absent};
    uint8_t supply_bays = 3;

    uint8_t fault_leds = 0;
    uint8_t dead_leds = 0;
    bool all_leds_lit() const { return (fault_leds & ~dead_leds) == 0x3F; }

    // In firmware-transfer mode the boot firmware runs, and the flash can be summed.
    I2cBytes flash = I2cBytes(0x8000);
    uint16_t boot_firmware = 0x8103;
    bool firmware_mode = false;

    I2cBytes counts() const { return {0, supply_bays, slot_count}; }

    // A command of the firmware-transfer function; gives the reply's data, if it has a reply.
    std::optional<I2cBytes> firmware_command(uint8_t command, const I2cBytes& data) {
        enum { enter = 0, checksum = 3, leave = 4 };
        if (command == enter && std::string(data.begin(), data.end()) == settings::fw_guard_word)
            firmware_mode = true;
        if (command == leave) firmware_mode = false;
        if (command != checksum || !firmware_mode || data.size() != 4) return {};
        uint16_t sum = 0;
        const int end = data[3] << 8 | data[2];
        for (int address = data[1] << 8 | data[0]; address <= end; ++address)
            sum += flash[address % flash.size()];
        return I2cBytes{uint8_t(sum), uint8_t(sum >> 8)};
    }

    void reset() {
        firmware_mode = false;
        fault_leds = 0;
    }

    void record_cage(MachineState& state, const std::string& name) const {
        state[name + " firmware-transfer mode"] = firmware_mode;
        state[name + " fault LEDs"] = fault_leds;
    }
};

}  // namespace sim
