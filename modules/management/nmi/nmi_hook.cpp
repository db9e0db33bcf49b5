#include "modules/management/nmi/nmi_hook.h"

#include "runtime/dos.h"
#include "runtime/ports.h"
#include "runtime/program.h"

volatile bool nmi_seen;

namespace {

constexpr uint8_t nmi_vector = 0x02;

VectorHook hook;
ENTRY_STACK uint8_t nmi_stack[128];

FarPtr nmi_handler(FarPtr) {
    nmi_seen = true;
    return end_of_interrupt();
}

}  // namespace

void nmi_hook() {
    at_exit(nmi_unhook);
    const InterruptsOff interrupts_off;
    hook.hook(nmi_vector, far_entry<nmi_handler, nmi_stack>());
}

void nmi_unhook() {
    const InterruptsOff interrupts_off;
    hook.unhook();
}
