#include "modules/management/pcf8584/timer_tick.h"

#include "common/interrupt_controller.h"
#include "common/system_ports.h"
#include "runtime/dos.h"
#include "runtime/ports.h"
#include "runtime/program.h"

namespace {

constexpr uint32_t pit_input_hz = 1193180;
constexpr uint16_t ticks_per_second = 1000;
constexpr uint16_t slowest_divisor = 0xFFFF;
constexpr uint8_t channel0_square_wave = 0x36;

VectorHook tick_hook;
volatile uint16_t tick_down_counter;
uint16_t tick_chain_interval;
uint16_t tick_chain_count;

ENTRY_STACK uint8_t tick_stack[128];

FarPtr tick_isr(FarPtr) {
    if (tick_down_counter != 0) tick_down_counter = tick_down_counter - 1;
    if (++tick_chain_count < tick_chain_interval) {
        acknowledge_irq(timer_irq);
        return end_of_interrupt();
    }
    tick_chain_count = 0;
    return tick_hook.previous();  // which acknowledges the interrupt itself
}

void set_divisor(uint16_t divisor) {
    tick_chain_interval = slowest_divisor / divisor;
    outb(pit_control_port, channel0_square_wave);
    outb(pit_channel0_port, divisor & 0xFF);
    outb(pit_channel0_port, divisor >> 8);
}

void tick_install(uint16_t frequency) {
    disable_interrupts();
    tick_hook.hook(irq_vector(timer_irq), far_entry<tick_isr, tick_stack>());
    set_divisor(pit_input_hz / frequency);
    enable_interrupts();
}

void tick_remove() {
    disable_interrupts();
    tick_hook.unhook();
    set_divisor(slowest_divisor);
    enable_interrupts();
}

}  // namespace

void timer_start() {
    at_exit(tick_remove);
    tick_install(ticks_per_second);
}

Countdown::Countdown(uint16_t milliseconds) : stopped_limit_(milliseconds) {
    tick_down_counter = milliseconds;
}

bool Countdown::passed() const { return tick_down_counter == 0 || stopped_limit_.passed(); }
