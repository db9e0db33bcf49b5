#include "platform/kolmu/timer.h"

#include "platform/kolmu/console.h"
#include "runtime/clock.h"
#include "runtime/dos.h"
#include "runtime/ports.h"
#include "runtime/program.h"
#include "runtime/tick_gate.h"

namespace {

constexpr uint8_t user_tick_vector = 0x1C;
constexpr double ticks_per_second = 1193182.0 / 65536;
constexpr double longest_timeout = 24 * 60 * 60;

VectorHook tick_hook;
TickAccess delay_access;
TickAccess timer_access;
FarPtr terminate_address;
FarPtr expired_flag;
volatile uint32_t ticks_left;

ENTRY_STACK uint8_t tick_stack[256];
ENTRY_STACK uint8_t terminate_stack[1024];  // DOS comes here with interrupts enabled

FarPtr on_tick(FarPtr) {
    if (ticks_left == 1) far_write_byte(expired_flag, 1);
    if (ticks_left > 0) ticks_left = ticks_left - 1;
    return tick_hook.previous();
}

// DOS has freed our memory by now but not yet given it to anyone, so this must not call DOS.
FarPtr on_termination(FarPtr) {
    ticks_left = 0;
    timer_access.release();
    delay_access.release();
    far_write_dword(FarPtr(0, user_tick_vector * sizeof(FarPtr)), tick_hook.previous().packed());
    return terminate_address;
}

// A module may exit at any point without telling us. The address where DOS goes afterwards is the one thing
// that every exit passes through.
void hook_ticks_until_exit() {
    Registers registers(dos_get_psp);
    call_dos(registers);
    const FarPtr slot(registers.bx, psp_terminate_address);
    terminate_address = far_read_pointer(slot);
    tick_hook.hook(user_tick_vector, far_entry<on_tick, tick_stack>());
    far_write_dword(slot, far_entry<on_termination, terminate_stack>().packed());
}

}  // namespace

// Not a TickGate: a Ctrl-Break seen here ends the run, and stop_timing still has to put the mask back.
void wait_ticks(uint16_t ticks) {
    if (ticks == 0) return;
    delay_access.open();
    // The tick under way is only part of one.
    for (uint32_t edges = 0; edges <= ticks; ++edges) {
        for (const uint32_t start = bios_ticks(); bios_ticks() == start;) wait_for_interrupt();
        check_for_ctrl_break();
    }
    delay_access.close();
}

void arm_timer(double seconds, FarPtr flag) {
    ticks_left = 0;
    timer_access.close();
    if (!(seconds > 0)) return;
    if (!tick_hook.hooked()) hook_ticks_until_exit();
    expired_flag = flag;
    far_write_byte(flag, 0);
    // Rounded up, and one more for the tick under way: a time-out never comes early.
    ticks_left =
        static_cast<int32_t>((seconds < longest_timeout ? seconds : longest_timeout) * ticks_per_second) + 2;
    timer_access.open();
}

void stop_timing() {
    ticks_left = 0;
    timer_access.release();
    delay_access.release();
}
