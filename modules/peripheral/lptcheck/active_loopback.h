// The active loopback device: a plug that answers commands and holds registers.
#pragma once

#include "modules/peripheral/lptcheck/parallel_port.h"

enum class LoopbackCommand : uint8_t {
    deselect = 0x30,
    disable_interrupt = 0x40,
    enable_interrupt = 0x48,  // the device pulses ACK as this command ends
    clear_interrupt = 0x50,
    latch_interrupt = 0x58,
};

constexpr uint8_t loopback_setup_register = 8;
constexpr uint8_t loopback_interrupt_on_ack = 0x20;
constexpr uint8_t loopback_data_register = 10;
constexpr uint8_t loopback_id_register = 11;
constexpr uint8_t loopback_id = 0xC3;

// Whether such a device answers its wake-up sequence.
bool loopback_present();

// Gives an unselected device its address. False when it does not acknowledge one.
bool loopback_ready();

// Selects the device for transfers in that mode. False when it does not acknowledge that.
bool loopback_enter_mode(PortMode mode);

// False when the device did not wake up to take the command.
bool loopback_command(LoopbackCommand command);

// The registers of the selected device, in any mode but ECP.
void loopback_write(PortMode mode, uint8_t index, uint8_t value);
uint8_t loopback_read(PortMode mode, uint8_t index);
