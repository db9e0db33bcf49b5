/*
 * Gets a second processor into the halt loop, where it answers commands through a mailbox. The
 * target index and its APIC ID are settled first. A wake-up then posts a command, signals the
 * target with an interrupt, INIT or STARTUP, and polls until it answers. mp_start_target runs this
 * whole chain and tries the fixed interrupt before the other two. The INIT and board register ways
 * change machine state outside this program, which static variables remember until end_wake_up
 * puts it back.
 */
#include "modules/processor-memory/mpcheck/wake_up.h"

#include <optional>

#include "common/tsc.h"
#include "modules/processor-memory/mpcheck/board.h"
#include "modules/processor-memory/mpcheck/commands.h"
#include "modules/processor-memory/mpcheck/halt.h"
#include "modules/processor-memory/mpcheck/interrupt_vectors.h"
#include "modules/processor-memory/mpcheck/mp_table.h"
#include "runtime/text.h"

namespace {

constexpr uint32_t page_size = 0x1000;
constexpr uint32_t signature_without_init = 0x610;

constexpr uint8_t cmos_shutdown_register = 0x0F;
constexpr uint8_t shutdown_cold_start = 0x00;
// With this code in the CMOS shutdown register, the BIOS jumps through the far pointer at 40:67
// after a reset instead of running its power-on test.
constexpr uint8_t shutdown_warm_start = 0x0A;
constexpr FarPtr warm_start_pointer(0x40, 0x67);

// A processor fresh from reset has its stack at the top of the first 64 KiB, and a far entry pushes.
struct [[gnu::packed]] Trampoline {
    // The members are the instruction bytes themselves, in the order they run. Padding or a
    // changed order would be executed as code, hence the packing.
    uint8_t mov_al = 0xB0;
    Progress progress = Progress::trampoline;
    uint8_t out_al[2] = {0xE6, post_code_port};
    uint8_t mov_ax = 0xB8;
    uint16_t stack_segment = HALT_STACK_SEGMENT;
    uint8_t mov_ss_ax[2] = {0x8E, 0xD0};
    // SP is loaded directly after SS, since the processor holds off interrupts for just the one
    // instruction that follows a load of SS.
    uint8_t mov_sp = 0xBC;
    uint16_t stack_offset = HALT_STACK_OFFSET;
    uint8_t jmp_far = 0xEA;
    // The far jump reads the offset from the low word and the segment from the high word.
    uint32_t destination;
};

// STARTUP can only name the start of a page. Wherever DOS has loaded us, this holds one.
uint8_t trampoline_room[page_size + sizeof(Trampoline)];

bool target_fixed;
bool board_control_changed;
// Holds a value only while the shutdown code and the pointer are changed, so it also tells
// end_wake_up whether there is anything to undo.
std::optional<uint32_t> saved_warm_start_pointer;

// Returns the trampoline's linear address, with the mailbox ready for the target's answer.
uint32_t prepare_start_up() {
    const uint32_t room = to_far(trampoline_room).linear();
    // The distance up to the next page boundary, by unsigned wrap-around: room 0x12345 gives
    // 0xCBB, and the trampoline starts at 0x13000. It is 0 on a boundary and 0xFFF at most, so the
    // code fits in the array wherever it lies.
    const uint32_t gap = -room % page_size;
    const Trampoline code = {.destination = startup_entry().packed()};
    memcpy(trampoline_room + gap, &code, sizeof code);
    post_command(Command::nothing);
    return room + gap;
}

uint32_t init_polls() {
    constexpr uint32_t polls_per_unit = 250;
    uint16_t units = 20;
    kolmu_param_int("INIT_IPI_TIMEOUT", units);
    // The starting value of 20 makes 5000 polls. A setting of 0 counts as 1, so the wait has at
    // least 250 polls.
    return (units != 0 ? units : 1) * polls_per_unit;
}

bool read_target_parameter() {
    // A fixed target ends the test before the parameter is read, so the package cannot overwrite
    // target_index.
    if (target_fixed || kolmu_param_int("target_proc", target_index)) return true;
    report_error(Error::no_target_parameter);
    return false;
}

// By APIC ID: a table may list one processor twice, and the current one would then interrupt itself.
void require_other_processor() {
    require_listed_target();
    if (current_apic != target_apic) return;
    kolmu_print(MSG_DETAIL,
                "The current processor %x and the target processor %x are the same\n"
                "Testing will continue on next test loop if the processor toggle\n"
                "test is being run at the end of the test loop. This message\n"
                "is a normal message when looping tests on a multi processor system\n"
                "when the current processor is the same as the target processor.\n",
                current_index, target_index);
    // Ends the run as passed, since a loop that toggles processors meets this case in normal use.
    end_run(test_passed);
}

void require_target_on_bus() {
    constexpr uint32_t bus_delay = 100;
    trace("validating target present\n");
    // The target's own ID register is read through the bus. Unless exactly its ID comes back in
    // the ID field, the target counts as absent.
    const uint32_t id = apic_remote_read(target_apic, Apic::id, bus_delay);
    pit_delay(bus_delay);
    if (id != id_field(target_apic)) fail_run(Error::target_absent, target_index);
}

bool wake_by_any_means() {
    const uint32_t signature = cpu_signature();
    trace("cpu id is = %lx\n", signature);
    // A target whose APIC is disabled by software takes no fixed interrupt, so that way is tried
    // only when the enable bit is set.
    const bool listening = apic_remote_read(target_apic, Apic::spurious_vector) & apic_enabled;
    if (listening && wake_by_fixed_interrupt() == test_passed) {
        trace("fixed interrupt wake up passed\n");
        return true;
    }
    // Other signatures get INIT, and STARTUP if that fails. Signature 0x610 skips INIT, so it gets
    // STARTUP only when its APIC was found disabled.
    if (signature != signature_without_init) {
        trace("fixed interrupt wake up failed\n");
        if (wake_by_init() == test_passed) return true;
        trace("init ipi interrupt wake up failed\n");
    } else if (listening) {
        return false;  // it has been started before, so only an INIT could make it accept STARTUP
    }
    if (wake_by_startup() == test_passed) return true;
    trace("startup ipi interrupt wake up failed\n");
    return false;
}

}  // namespace

void fix_target(uint16_t index) {
    // Sets only the index. The APIC ID follows in select_target or mp_start_target, so one of them
    // must run before a wake-up.
    target_index = index;
    target_fixed = true;
}

void require_listed_target() {
    if (target_index >= processor_count) fail_run(Error::target_absent, target_index);
}

TestResult select_target() {
    if (!read_target_parameter()) return test_failed;
    // The next check compares APIC IDs and not indices, so target_apic has to be set first.
    set_target_apic(target_index);
    require_other_processor();
    return test_passed;
}

TestResult wake_by_fixed_interrupt() {
    // The vector must lead to the command loop before the interrupt goes out, because the target
    // may take it at once.
    const uint8_t vector = borrow_vector(command_loop_entry());
    post_command(Command::nothing);
    show_progress(Progress::fixed_try_begun);
    interrupt_target(vector);
    const bool awake = wait_until_awake({.spinner_name = "fixed"});
    trace(awake ? "fixed int start passed\n" : "fixed int start failed\n");
    show_progress(Progress::fixed_try_ended);
    clear_vector(vector);
    return passed_if(awake && command_passes());
}

TestResult wake_by_init() {
    const uint32_t polls = init_polls();
    const FarPtr trampoline = FarPtr::from_linear(prepare_start_up());
    mask_irqs();
    // The old pointer is kept before it is overwritten. Pointer and shutdown code must both be in
    // place before INIT, since the target's way through the BIOS depends on them.
    saved_warm_start_pointer = far_read_dword(warm_start_pointer);
    cmos_write(cmos_shutdown_register, shutdown_warm_start);
    far_write_dword(warm_start_pointer, trampoline.packed());
    show_progress(Progress::init_sent);
    apic_send(target_apic, command_init_assert);
    apic_send(target_apic, command_init_deassert);
    note_command_sent();
    target_mailbox.go = true;

    const bool awake = wait_until_awake({.polls = polls, .delay = 1000, .spinner_name = "init"});
    if (!awake) show_progress(Progress::init_timed_out);
    unmask_irqs();
    // Until it is done the target hears no interrupt, and it uses the CMOS index port.
    const bool started = awake && command_passes();
    // This runs after a timeout too. Otherwise the next warm reset would still be sent to the
    // trampoline.
    end_wake_up();
    return passed_if(started);
}

TestResult wake_by_startup() {
    const uint32_t trampoline = prepare_start_up();
    mask_irqs();
    show_progress(Progress::startup_sent);
    // STARTUP carries a page number, not an address: a trampoline at 0x13000 is sent as 0x13, and
    // the target begins at 1300:0000.
    apic_send(target_apic, command_startup + trampoline / page_size);
    note_command_sent();
    pit_delay(100);
    apic_read(Apic::error_status);
    unmask_irqs();
    target_mailbox.go = true;

    const bool awake = wait_until_awake({.polls = 5000, .spinner_name = "startup"});
    show_progress(awake ? Progress::startup_answered : Progress::startup_timed_out);
    return passed_if(awake && command_passes());
}

TestResult mp_start_target() {
    if (!target_fixed) {
        trace("beginning sanity check\n");
        if (!read_target_parameter()) return test_failed;
        trace("target proc = %x\n", target_index);
    }
    // The order matters from here on: the check for another processor needs both APIC IDs, and it
    // must pass before anything is sent to the target.
    find_current_processor();
    set_target_apic(target_index);
    trace("proc tab = %d %d %d %d\n", processor_list[0], processor_list[1], processor_list[2],
          processor_list[3]);
    trace("current_proc = %x\ncurrent_apic = %x\ntarget_proc = %x\ntarget_apic = %x\n", current_index,
          current_apic, target_index, target_apic);
    require_other_processor();
    trace("initing vwire\n");
    set_virtual_wire();
    require_target_on_bus();
    return wake_by_any_means() ? test_passed : report_error(Error::target_not_started, target_index);
}

TestResult wake_by_board_register() {
    // Set before the port is touched, so that end_wake_up clears the port even when the wait below
    // ends the run.
    board_control_changed = true;
    // The bits switch the wake-up off, so clearing them enables it, and setting them again
    // afterwards disables it.
    clear_port_bits(board_control_port, board_wake_up_off);
    const uint8_t vector = borrow_vector(command_loop_entry());
    post_command(Command::answer_at_once);
    pulse_board_interrupt(vector);
    note_command_sent();
    if (!wait_until_awake()) fail_run(Error::deaf_to_board_register);
    clear_vector(vector);
    set_port_bits(board_control_port, board_wake_up_off);
    return command_passes() ? test_passed : report_error(Error::no_answer_to_board_register);
}

void end_wake_up() {
    // Both parts forget their state once it is undone, so a second call touches nothing.
    if (saved_warm_start_pointer) {
        cmos_write(cmos_shutdown_register, shutdown_cold_start);
        far_write_dword(warm_start_pointer, *saved_warm_start_pointer);
        saved_warm_start_pointer.reset();
    }
    if (board_control_changed) outb(board_control_port, 0);
    board_control_changed = false;
}
