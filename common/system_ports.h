// The PC's own ports: CMOS, the NMI mask, the interval timer and the system control port.
#pragma once

#include <stdint.h>

#include "runtime/real_time_clock.h"

constexpr uint16_t pit_channel0_port = 0x40;
constexpr uint16_t pit_channel1_port = 0x41;
constexpr uint16_t pit_channel2_port = 0x42;
constexpr uint16_t pit_control_port = 0x43;

constexpr uint16_t system_control_port = 0x61;
constexpr uint8_t control_timer2_gate = 0x01;
constexpr uint8_t control_parity_check_off = 0x04;
constexpr uint8_t control_channel_check_off = 0x08;
constexpr uint8_t control_refresh_toggle = 0x10;
constexpr uint8_t control_timer2_output = 0x20;
constexpr uint8_t control_parity_error = 0x80;

constexpr uint16_t post_code_port = 0x80;

void nmi_off();
void nmi_on();
bool nmi_is_off();

// Busy waits on the refresh toggle, which changes every 15 microseconds and needs no interrupt. They end
// early on a board where it stands still.
void wait_refresh_toggles(uint32_t count);
inline void delay_refresh(uint32_t milliseconds) { wait_refresh_toggles(66 * milliseconds); }
inline void delay_seconds(uint16_t seconds) { delay_refresh(1000 * seconds); }
inline void delay_refresh_short(uint16_t pairs) { wait_refresh_toggles(2 * pairs); }
