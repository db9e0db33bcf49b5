// The board's ports as this module uses them: progress codes, delays, the interrupt mask and the clock.
#pragma once

#include "common/interrupt_controller.h"
#include "common/system_ports.h"
#include "runtime/ports.h"

constexpr uint16_t board_control_port = 0x0C6A;
constexpr uint8_t board_serializer_present = 0x01;
constexpr uint8_t board_wake_up_off = 0x08;

// For a POST card or a logic analyser.
enum class Progress : uint8_t {
    trampoline = 0x01,
    started = 0x02,
    command_loop = 0x03,
    command_passed = 0x08,
    starting = 0x12,
    limits_raised = 0x13,
    lint0_masked = 0x14,
    clock_handler_entered = 0x13,
    clock_handler_left = 0x14,
    shared_line_pass = 0x25,
    command_failed = 0x42,
    resuming = 0x69,
    fixed_try_begun = 0x71,
    fixed_try_ended = 0x72,
    init_sent = 0x73,
    init_timed_out = 0x74,
    startup_sent = 0x75,
    startup_answered = 0x76,
    startup_timed_out = 0x77,
    compare_failed = 0x99,
};

inline void show_progress(Progress code) { outb(post_code_port, static_cast<uint8_t>(code)); }

// Waits for `count` changes of the refresh timer, a microsecond or two each. Needs no interrupt.
void pit_delay(uint32_t count);

// All lines of the master interrupt controller, together with the caller's interrupt flag.
void mask_irqs();
void unmask_irqs();

// The real-time clock's periodic interrupt. rtc_put_back leaves it as the first rtc_on found it, for whoever
// had it on before us.
void rtc_on();
void rtc_off();
void rtc_put_back();

// Has the board itself interrupt the other processor, without the APIC bus.
void pulse_board_interrupt(uint8_t vector);
