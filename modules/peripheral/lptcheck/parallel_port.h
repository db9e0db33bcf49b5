// The registers of the parallel port under test.
#pragma once

#include <stdint.h>

#include "runtime/ports.h"

enum class LptRegister : uint8_t { data, status, control, epp_address, epp_data };

constexpr uint8_t status_error = 0x08;
constexpr uint8_t status_ack = 0x40;

// The port inverts strobe, autofd and slctin, so `control_init` alone leaves all four pins high.
constexpr uint8_t control_strobe = 0x01;
constexpr uint8_t control_autofd = 0x02;
constexpr uint8_t control_init = 0x04;
constexpr uint8_t control_slctin = 0x08;
constexpr uint8_t control_interrupt = 0x10;
constexpr uint8_t control_data_input = 0x20;
constexpr uint8_t control_pins_high = control_init;
constexpr uint8_t control_pins_low = control_strobe | control_autofd | control_slctin;

enum class PortMode : uint8_t { nibble, unidirectional, bidirectional, epp, ecp };

// The port's number, 1 to 3, and its base address: 0 until the BIOS has confirmed it.
extern uint16_t lpt;
extern uint16_t port;

// Waits that many counts of timer channel 2, 0.84 microseconds each.
void sio_io_delay(uint16_t count);

// A write to any I/O port, and the short pause that slow chips and cables need after it.
void write_and_settle(uint16_t address, uint8_t value);

inline uint16_t lpt_address(LptRegister which) { return port + static_cast<uint8_t>(which); }
inline uint8_t lpt_read(LptRegister which) { return inb(lpt_address(which)); }
inline void lpt_write(LptRegister which, uint8_t value) { write_and_settle(lpt_address(which), value); }

inline uint8_t read_status() { return lpt_read(LptRegister::status); }
inline void write_data(uint8_t value) { lpt_write(LptRegister::data, value); }
inline void write_control(uint8_t value) { lpt_write(LptRegister::control, value); }
