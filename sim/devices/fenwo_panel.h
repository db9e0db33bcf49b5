// The Fenwo front panel: three fault LEDs, three buttons, three chassis switches and an NMI output.
#pragma once

#include "sim/devices/backplane.h"
#include "sim/devices/secure_mode_line.h"
#include "sim/devices/system_control.h"

namespace sim {

class FenwoPanel : public OemController {
public:
    enum Led : uint8_t { power_fault = 0x01, cooling_fault = 0x02, drive_fault = 0x04, all_leds = 0x07 };
    enum Contact : uint8_t {
        power_button = 0x01,
        reset_button = 0x02,
        nmi_button = 0x04,
        door_switch = 0x08,
        left_switch = 0x40,
        right_switch = 0x80,
    };

    explicit FenwoPanel(Board& board) : OemController(board, "front panel", 0xA2, 0x01) {}

    // Faults. A dead LED stays dark though the status shows it on; a dead contact never changes.
    uint8_t dead_leds = 0;
    uint8_t dead_contacts = 0;
    bool nmi_line_open = false;

    // What the operator sees and does.
    uint8_t lit() const { return leds_ & ~dead_leds; }
    void operate(Contact contact, bool closed) {
        if (contact & dead_contacts) return;
        contacts_ = closed ? contacts_ | contact : contacts_ & ~contact;
        if (closed && contact == nmi_button) pulse_nmi();
        if (closed && contact & (power_button | reset_button) && !secure_mode())
            throw RunError("a button switched the machine off or reset it");
    }

    void record_state(MachineState& state) const override {
        OemController::record_state(state);
        state["front panel LEDs"] = leds_;
    }

private:
    // Each LED has a command for on, and the next one for off.
    enum Command : uint16_t { first_led_command = 0xE610, send_nmi = 0xE616, get_status = 0xE61A };
    static constexpr Led leds_by_command[] = {drive_fault, cooling_fault, power_fault};
    static constexpr uint8_t status_secure = 0x08, status_always_set = 0xC0;

    Reply execute(uint16_t command, const I2cBytes&) override {
        if (command == get_status)
            return I2cBytes{uint8_t(status_always_set | leds_ | (secure_mode() ? status_secure : 0)),
                            contacts_};
        if (command == send_nmi) pulse_nmi();
        if (command >= first_led_command && command < send_nmi)
            set_led(leds_by_command[(command - first_led_command) / 2], command % 2 == 0);
        return {};
    }

    // While the primary backplane's firmware runs, it puts out the power and drive LEDs again at once.
    void set_led(Led led, bool on) {
        const Backplane* backplane = board_.find<Backplane>();
        const bool overruled =
            led != cooling_fault && backplane && backplane->plugged() && !backplane->firmware_mode;
        leds_ = on && !overruled ? leds_ | led : leds_ & ~led;
    }

    void pulse_nmi() {
        if (!nmi_line_open) board_.get<SystemControl>().raise_nmi();
    }

    bool secure_mode() { return board_.get<SecureModeLine>().on(); }
    void cold_reset() override { leds_ = 0; }

    uint8_t leds_ = 0;
    uint8_t contacts_ = door_switch | left_switch | right_switch;
};

}  // namespace sim
