// The secure-mode signal: a pin of the keyboard controller that the PELO's GPIO word passes to the front
// panel.
#pragma once

#include "sim/devices/keyboard_controller.h"
#include "sim/devices/pelo.h"

namespace sim {

// Follows one keyboard controller pin through the commands that set and clear it, and reports it
// as on while the GPIO word routes it to the panel. The handlers it installs hold its address, so
// it must stay in place while they can be called.
class SecureModeLine : public Device {
public:
    explicit SecureModeLine(Board& board) : pelo_(board.get<Pelo>()) {
        pelo_.define(gpio_register, 2, 0x1265, 0xFFFF);
        KeyboardController& keyboard = board.get<KeyboardController>();
        for (const uint8_t command : {set_pins, clear_pins}) {
            // The command alone changes no pin. It installs a handler for the data byte, whose
            // bits choose the pins: C7h with 04h sets this one, C8h with 04h clears it, and 03h
            // leaves it alone.
            keyboard.commands[command] = [this, &keyboard, command] {
                keyboard.on_data = [this, command](uint8_t pins) {
                    if (pins & secure_pin) pin_set_ = command == set_pins;
                };
            };
        }
    }

    std::optional<bool> stuck_at;

    bool on() const {
        // A stuck value overrides both pin and route. Otherwise 1280h in the register passes the
        // pin on, while 1265h has 60h in the route bits and does not.
        return stuck_at.value_or(pin_set_ && (pelo_.get(gpio_register, 2) & route_bits) == routed_to_panel);
    }

    void record_state(MachineState& state) const override { state["secure-mode pin"] = pin_set_; }

private:
    static constexpr uint8_t gpio_register = 0x58, route_bits = 0xE0, routed_to_panel = 0x80;
    static constexpr uint8_t set_pins = 0xC7, clear_pins = 0xC8, secure_pin = 0x04;

    Pelo& pelo_;
    bool pin_set_ = false;
};

}  // namespace sim
