#include "common/binding.h"

#include "common/kolmu.h"
#include "common/library_loader.h"
#include "runtime/dos.h"
#include "runtime/ports.h"
#include "runtime/program.h"

namespace {

constexpr uint8_t ctrl_break_vector = 0x23;

// The library removes the four context words and leaves its status in the place of the fifth.
constexpr size_t status_word = 4;

FarPtr kolmu_entry;
uint16_t kolmu_status;
Cleanup module_cleanup;
bool ending;
FarPtr far_arguments[66];

// Neither a second Ctrl-Break nor a failing service may start the clean-up over. The vector is written
// directly, as a DOS call here could take that second Ctrl-Break.
void begin_ending() {
    ending = true;
    write_vector(ctrl_break_vector, end_of_interrupt());
    enable_interrupts();
}

// DOS ended the run (a critical error answered Abort): the module's hardware is put back all the same. Not
// while the library is being loaded: as on a loader failure there is nothing to clean up, and binding now
// would ask DOS for the memory that it has just freed.
void end_by_dos() {
    if (ending || !kolmu_entry) return;
    ending = true;
    module_cleanup(kolmu_status);
}

[[noreturn]] FarPtr kolmu_abort(FarPtr) {
    const uint16_t status = kolmu_status;
    begin_ending();
    module_cleanup(status);
    exit_program(status);
}

[[noreturn]] FarPtr on_ctrl_break(FarPtr) {
    begin_ending();
    dispatch(ServiceCall(Service::break_notice));
    module_cleanup(kolmu_status);
    exit_program(ctrl_break_exit_code);
}

}  // namespace

ServiceCall::ServiceCall(Service service) {
    // The Ctrl-Break and abort paths call from a stack of their own, whose limit is not the program's.
    pointer(far_arguments).word(program_arguments().size()).word(stack_limit_in_use());
    word(static_cast<uint16_t>(service)).pointer(code_to_far(__builtin_return_address(0)));
}

uint32_t dispatch(CallFrame& call) {
    if (!kolmu_entry) kolmu_entry = bind_library();
    const uint32_t result = far_call(kolmu_entry, call);
    keep_termination_first();
    kolmu_status = call.words[status_word];
    if (kolmu_status != 0 && !ending) {
        Registers registers;
        far_call(far_entry<kolmu_abort, ending_stack>(), registers);
    }
    return result;
}

void kolmu_register(Cleanup cleanup) {
    FarPtr* next = far_arguments;
    for (const char* argument : program_arguments()) *next++ = to_far(argument);
    module_cleanup = cleanup;
    at_dos_termination(end_by_dos);
    set_vector(ctrl_break_vector, far_entry<on_ctrl_break, ending_stack>());
    dispatch(ServiceCall(Service::registration).pointer(far_entry<kolmu_abort, ending_stack>()));
}

void kolmu_end_run(uint8_t exit_code) {
    begin_ending();
    module_cleanup(kolmu_status);
    exit_program(exit_code);
}
