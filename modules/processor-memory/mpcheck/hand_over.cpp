/*
 * Carries the running program to another processor by interrupting that one into the resume entry
 * and parking the one it leaves. pass_program does the bare transfer; change_places also swaps who
 * is current and who is target, which makes a round trip possible. hand_over goes one way and
 * leaves those indexes alone.
 */
#include "modules/processor-memory/mpcheck/hand_over.h"

#include <utility>

#include "common/cache.h"
#include "modules/processor-memory/mpcheck/board.h"
#include "modules/processor-memory/mpcheck/commands.h"
#include "modules/processor-memory/mpcheck/halt.h"
#include "modules/processor-memory/mpcheck/interrupt_vectors.h"
#include "modules/processor-memory/mpcheck/mp_table.h"
#include "modules/processor-memory/mpcheck/wake_up.h"
#include "runtime/file.h"

namespace {

constexpr uint32_t cr0_cache_disable = 1 << 30;
constexpr uint32_t cr0_not_write_through = 1 << 29;

bool running_on_target;

// False when the target has not woken to take the program, which then stays here.
bool pass_program() {
    const uint8_t vector = borrow_vector(resume_entry());
    post_command(Command::hand_over);
    mask_irqs();
    mask_local_interrupts();
    apic_send(target_apic, vector);
    // Halting before the target has answered could leave no processor running.
    const bool awake = wait_until_awake();
    if (awake) {
        // The call returns on the other processor, so the end-of-interrupt and the lines after it
        // run there. If the target stayed asleep, the same lines undo the masking on this one.
        park_program(target_mailbox.go);
        apic_end_of_interrupt();
    }
    connect_local_interrupts();
    clear_vector(vector);
    unmask_irqs();
    return awake;
}

bool change_places() {
    if (!pass_program()) return false;
    // From current 0 and target 1 this makes current 1 and target 0, so that the next call sends
    // its interrupt back to processor 0.
    std::swap(current_index, target_index);
    std::swap(current_apic, target_apic);
    running_on_target = !running_on_target;
    return true;
}

// False either when the target never took the program, and work has not run, or when it did run
// but the program could not come back.
bool try_run_on_target(void (*work)()) {
    cache_save();  // the exit restores this processor's caches, so it must not be given the target's state
    if (!change_places()) return false;
    work();
    return_from_target();
    return !running_on_target;
}

void run_on_target(void (*work)()) {
    if (!try_run_on_target(work)) fail_run(Error::deaf_to_fixed_interrupt);
}

// CR0 belongs to each processor, so this must run on the one whose caches are meant. The mask
// clears bits 30 and 29 and keeps the rest.
void enable_own_caches() {
    cache_enable();
    asm volatile("movl %%cr0, %%eax\n andl %0, %%eax\n movl %%eax, %%cr0"
                 :
                 : "i"(~(cr0_cache_disable | cr0_not_write_through))
                 : "eax", "cc");
}

}  // namespace

void hand_over() {
    if (!pass_program()) fail_run(Error::deaf_to_fixed_interrupt);
}

TestResult toggle_processor() {
    // With 4 processors, 0 is followed by 1, and 3 by 0 again.
    fix_target(current_index + 1 < processor_count ? current_index + 1 : 0);
    if (mp_start_target() != test_passed) return test_failed;
    hand_over();
    kolmu_print(MSG_DETAIL, "We are on processor %x\n", own_processor_index());
    return test_passed;
}

void target_cache_off() { run_on_target(cache_off_flush); }

void target_cache_on() { run_on_target(enable_own_caches); }

bool try_target_cache_on() { return try_run_on_target(enable_own_caches); }

void return_from_target() {
    if (running_on_target && !change_places())
        File::standard_error().print("Processor %x does not answer, so the program ends on processor %x\n",
                                     target_index, current_index);
}

void cache_off_flush() {
    cache_disable();
    flush_processor_cache();
}
