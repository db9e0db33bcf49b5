// The test cable from a serial port's RTS line to the chassis-intrusion input.
#pragma once

#include "runtime/ports.h"

constexpr char serial_port_choices[] = "COM1,COM2";
constexpr uint16_t modem_control_ports[] = {0x3FC, 0x2FC};

// The line is high, and signals an intrusion, while the port's RTS bit is clear.
inline void drive_intrusion(uint16_t serial_port, bool signalled) {
    constexpr uint8_t request_to_send = 0x02;
    outb(modem_control_ports[serial_port], signalled ? 0 : request_to_send);
}
