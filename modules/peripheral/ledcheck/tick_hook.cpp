#include "modules/peripheral/ledcheck/tick_hook.h"

#include "common/interrupt_controller.h"
#include "runtime/dos.h"
#include "runtime/ports.h"

// Labels in disk_watch.S.
extern "C" const char disk_watch[], disk_watch_previous[], disk_calls_under_way[];

namespace {

constexpr uint8_t timer_vector = irq_vector(timer_irq);

VectorHook timer_hook;
VectorHook disk_hook;
void (*run_burst)();
uint8_t period_ticks;
uint8_t ticks;

// The BIOS's disk service and every interrupt that arrives meanwhile run on this.
ENTRY_STACK uint8_t tick_stack[4096];

// With output redirected to a file, DOS writes our own question to the disk. A second command to the
// controller, or a motor stopped under it, would ruin that write.
bool disk_service_busy() { return far_read_byte(code_to_far(disk_calls_under_way)) != 0; }

// The disk service lets further ticks in, and this entry cannot be entered twice: for as long as it runs, the
// vector belongs to the previous handler again. DOS may be busy, so it is not asked to make the change.
FarPtr on_tick(FarPtr) {
    constexpr FarPtr vector(0, timer_vector * sizeof(FarPtr));
    const uint32_t own_entry = far_read_dword(vector);
    far_write_dword(vector, timer_hook.previous().packed());
    Registers registers;
    call_interrupt(timer_vector, registers);
    if (!disk_service_busy() && ++ticks == period_ticks) {
        ticks = 0;
        run_burst();
    }
    disable_interrupts();
    far_write_dword(vector, own_entry);
    return end_of_interrupt();
}

}  // namespace

void hook_ticks(void (*burst)(), uint8_t period) {
    const InterruptsOff interrupts_off;
    run_burst = burst;
    period_ticks = period;
    ticks = 0;
    far_write_dword(code_to_far(disk_watch_previous), get_vector(disk_interrupt).packed());
    disk_hook.hook(disk_interrupt, code_to_far(disk_watch));
    timer_hook.hook(timer_vector, far_entry<on_tick, tick_stack>());
}

void unhook_ticks() {
    const InterruptsOff interrupts_off;
    timer_hook.unhook();
    disk_hook.unhook();
}
