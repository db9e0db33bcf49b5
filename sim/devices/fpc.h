// The front panel controller that sits behind a BMC, with its LED, buttons and chassis switches.
#pragma once

#include "sim/devices/ipmb_controller.h"
#include "sim/devices/system_control.h"

namespace sim {

class Fpc : public IpmbController {
public:
    // The buttons' values are their bits in the chassis status; the NMI button has none.
    enum Button : uint8_t { nmi_button = 0x00, power_button = 0x02, reset_button = 0x04 };

    explicit Fpc(Board& board) : IpmbController(board, "FPC", 0x22, 1) {}

    uint16_t rom_checksum = 0x7A31;
    bool secure_mode = false;
    bool fail_led_driven = false;
    std::array<bool, 4> switch_open = {};

    // Faults.
    bool fail_led_dead = false;
    std::set<Button> dead_buttons;

    bool fail_led_lit() const { return fail_led_driven && !fail_led_dead; }

    // Unless the controller has been told to hold them back, the buttons do what they are there for.
    void press(Button button) {
        if (dead_buttons.contains(button)) return;
        if (button == power_button && !secure_mode)
            throw RunError("the power button switched the machine off");
        if (button == reset_button && !test_mode) throw RunError("the reset button reset the machine");
        if (button == nmi_button) board_.get<SystemControl>().raise_nmi();
        buttons_ |= button;
    }
    void release(Button button) { buttons_ &= ~button; }

    void record_state(MachineState& state) const override {
        IpmbController::record_state(state);
        state["FPC secure mode"] = secure_mode;
        state["FPC power-failure LED"] = fail_led_driven;
    }

private:
    enum Command : uint8_t {
        enter_secure_mode = 0x10,
        leave_secure_mode = 0x11,
        fail_led_on = 0x14,
        fail_led_off = 0x15,
        read_chassis_status = 0x1A,
        read_rom_checksum = 0x24,
    };

    uint8_t chassis_status() const {
        constexpr uint8_t led = 0x01, secure = 0x08, power_good = 0x20, some_switch_open = 0x40;
        return power_good | buttons_ | (fail_led_driven ? led : 0) | (secure_mode ? secure : 0) |
               (std::ranges::count(switch_open, true) ? some_switch_open : 0);
    }

    Reply execute(const Request& request) override {
        switch (request.command) {
            case enter_secure_mode: secure_mode = true; return {};
            case leave_secure_mode: secure_mode = false; return {};
            case fail_led_on: fail_led_driven = true; return {};
            case fail_led_off: fail_led_driven = false; return {};
            case read_chassis_status: return I2cBytes{chassis_status()};
            case read_rom_checksum: return I2cBytes{uint8_t(rom_checksum), uint8_t(rom_checksum >> 8)};
            default: return IpmbController::execute(request);
        }
    }

    void cold_reset() override { secure_mode = fail_led_driven = false; }

    uint8_t buttons_ = 0;
};

}  // namespace sim
