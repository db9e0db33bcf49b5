// aic62chk: tests the registers of an AIC-6260 ISA SCSI controller.

#include "modules/storage/aic62chk/aic62.h"
#include "modules/storage/aic62chk/dump.h"
#include "modules/storage/aic62chk/messages.h"
#include "runtime/format.h"
#include "runtime/ports.h"

namespace {

struct RegisterCheck {
    uint16_t port;
    const char* name;
    std::span<const uint8_t> values;
};

// Writes each value and reads it back at once, and stops at the first mismatch. The register is
// left with the last value written; aic62_reinit puts the old contents back after the test.
TestResult check_registers(std::span<const RegisterCheck> checks, const char* activity, Error error) {
    for (const auto& [port, name, values] : checks) {
        trace_progress("PROGRESS: Executing %s on Reg %Xh (%s) -\n", activity, port, name);
        for (const uint8_t value : values) {
            aic62_write(port, value);
            const uint8_t actual = inb(port);
            if (actual != value) return report_test_error(error, port, name, value, actual);
        }
    }
    return test_passed;
}

TestResult walk_bits() {
    // First all zeros and a single 1 moving from bit 0 to bit 7, then all ones and a single 0
    // moving the same way. A stuck bit or two bits tied together gives a mismatch in at least one
    // of the 18 values.
    static constexpr uint8_t patterns[] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80,
                                           0xFF, 0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F};
    // A span only points at its values, so the arrays are static and outlive each call.
    static constexpr RegisterCheck checks[] = {{aic62_stcnt0, "STCNT0", patterns},
                                               {aic62_stcnt1, "STCNT1", patterns},
                                               {aic62_stcnt2, "STCNT2", patterns},
                                               {aic62_simode1, "SIMODE1", patterns}};
    return check_registers(checks, "Walking Ones/Zeros", Error::walking_bits);
}

// The bits of these registers start things on the bus, so each has two harmless values of its own.
template <uint8_t first, uint8_t second>
constexpr uint8_t values[] = {first, second};

TestResult set_and_reset_bits() {
    // The two values of a pair share no bit, so a bit set in one is also seen as 0 in the other.
    // SIMODE0 gets 0x55 and 0x2A, which together cover bits 0 to 6; bit 7 is written as 0 both
    // times.
    static constexpr RegisterCheck checks[] = {{aic62_scsiseq, "SCSISEQ", values<0x8A, 0x04>},
                                               {aic62_sxfrctl0, "SXFRCTL0", values<0xA8, 0x40>},
                                               {aic62_sxfrctl1, "SXFRCTL1", values<0xA8, 0x54>},
                                               {aic62_simode0, "SIMODE0", values<0x55, 0x2A>},
                                               {aic62_dmacntrl0, "DMACNTRL0", values<0x45, 0x28>}};
    return check_registers(checks, "Set/Reset Bits", Error::set_reset);
}

TestResult check_clear_counters() {
    trace_progress("PROGRESS: Executing Clear Counters Check on Reg %Xh (SXFRCTL0) -\n", aic62_sxfrctl0);
    // The counters are filled first, since counters that already held 0 would pass without any
    // clearing.
    for (const uint16_t counter : {aic62_stcnt0, aic62_stcnt1, aic62_stcnt2}) outb(counter, 0xFF);
    aic62_write(aic62_sxfrctl0, sxfrctl0_channel_enable | sxfrctl0_clear_counters);
    // One bit left in any of the three counters makes the combined value nonzero.
    const bool cleared = (inb(aic62_stcnt0) | inb(aic62_stcnt1) | inb(aic62_stcnt2)) == 0;
    // Takes the clear bit away again and leaves the channel enabled.
    outb(aic62_sxfrctl0, sxfrctl0_channel_enable);
    return cleared ? test_passed : report_test_error(Error::counters_not_cleared, aic62_sxfrctl0);
}

// One port has two roles: the write goes to CLRSINT0, and the read returns SSTAT0.
bool sdone_after(uint8_t command) {
    aic62_write(aic62_sstat0, command);
    return inb(aic62_sstat0) & sstat0_sdone;
}

TestResult check_sdone() {
    trace_progress("PROGRESS: Executing Set/Clear SDONE Check on Reg %Xh (CLRSINT0) -\n", aic62_sstat0);
    const bool set = sdone_after(clrsint0_set_sdone);
    // Clearing is tried only when setting has worked, so a failure has one cause, and the message
    // below names that step.
    const bool cleared = set && !sdone_after(sstat0_sdone);
    outb(aic62_sstat0, 0);
    if (cleared) return test_passed;
    return report_test_error(Error::sdone_stuck, aic62_sstat0, set ? "clear" : "set", aic62_sstat0);
}

uint8_t dma_status_after(uint8_t control) {
    aic62_write(aic62_dmacntrl0, control);
    return inb(aic62_dmastat);
}

TestResult check_interrupt_chain() {
    outb(aic62_simode0, simode0_selection_in);
    outb(aic62_simode1, 0);
    trace_progress("PROGRESS: Executing Set/Clear INTR Check on Reg %Xh (DMACNTRL0) -\n", aic62_dmacntrl0);
    // The whole status byte is compared, not just the interrupt bit: 0x28 with the interrupt set
    // and 0x08 once it is cleared. A FIFO that is not empty therefore fails the check too.
    const bool set =
        dma_status_after(dmacntrl0_software_interrupt) == (dmastat_interrupt | dmastat_fifo_empty);
    const bool cleared = set && dma_status_after(0) == dmastat_fifo_empty;
    outb(aic62_dmacntrl0, 0);
    if (cleared) return test_passed;
    return report_test_error(set ? Error::interrupt_not_cleared : Error::interrupt_not_set, aic62_dmacntrl0,
                             aic62_dmastat);
}

// It is silent in self-sense.
TestResult aic62_stack_test() {
    const auto announce = [](const char* step) {
        if (!during_self_sense()) trace_progress(step, aic62_stack);
    };
    // Both hex digits equal the location: 0x00, 0x11, up to 0xFF for location 15. All 16 bytes
    // differ, so one that lands in the wrong place is noticed.
    const auto pattern = [](uint8_t location) -> uint8_t { return 0x11 * location; };

    announce("PROGRESS: Executing Write/Read Data on Reg %Xh (STACK) -\n");
    announce("PROGRESS: Preserving original data from STACK reg @%Xh -\n");
    // Must come before the first write. If the run ends halfway, the copy is still there for
    // aic62_cleanup to put back.
    aic62_save_stack();
    announce("PROGRESS: Writing data to STACK reg @%Xh -\n");
    for (uint8_t i = 0; i < aic62_stack_size; ++i) aic62_write_stack(i, pattern(i));
    announce("PROGRESS: Reading data from STACK reg @%Xh -\n");
    TestResult result = test_passed;
    // A mismatch ends only this loop, so the original data is restored on failure as well.
    for (uint8_t i = 0; i < aic62_stack_size && result == test_passed; ++i) {
        const uint8_t actual = aic62_read_stack(i);
        if (actual != pattern(i))
            result = report_test_error(Error::stack, aic62_stack, aic62_dmacntrl1, i, pattern(i), actual);
    }
    announce("PROGRESS: Restoring original data to STACK reg @%Xh -\n");
    aic62_restore_stack();
    return result;
}

// Uses the stack test as a probe: if the 16 bytes do not come back, no controller is taken to be
// there. That is a finding and not an error, so the result is a pass either way.
TestResult aic62_self_sense() {
    const ShortText verdict(aic62_stack_test() == test_passed ? "Found at I/O address 0x%X" : "Not Found",
                            aic62_base);
    kolmu_write_string(display_file, "ADP6X60 SCSI Controller:", verdict);
    return test_passed;
}

constexpr Test tests[] = {
    {0, aic62_self_sense},     {1, walk_bits},   {2, set_and_reset_bits},
    {3, check_clear_counters}, {4, check_sdone}, {5, check_interrupt_chain},
    {6, aic62_stack_test},     {7, aic62_dump},
};

TestResult save_and_run(TestFunction test) {
    // The dump is left out because it must read SSTAT0 and SSTAT1 before the save reads any port,
    // and so makes its own save.
    if (test != aic62_dump) aic62_save_registers();
    return test();
}

void aic62_reinit(uint16_t) {
    trace_progress("PROGRESS: Re-initializing AIC-6260 to system defaults -\n");
    aic62_restore_registers();
}

// After a test that finished normally both restores find nothing to do. They matter when a run
// ends in the middle of one.
void aic62_cleanup(uint16_t status) {
    kolmu_print(MSG_PROGRESS, "Clean up procedure is active\n");
    aic62_restore_stack();
    aic62_reinit(status);
}

}  // namespace

int main() {
    // Registered before the chip is touched, so an early end is covered too; with nothing saved
    // yet, the cleanup leaves the chip as it is.
    kolmu_register(aic62_cleanup);
    verbose = kolmu_get_verbose();
    read_module_title(80);
    read_module_name();
    // Comes before any test, because the tests expect a chip that is out of power-down.
    aic62_power_up();
    return run_tests({
        .tests = tests,
        .exit_rule = ExitRule::last_result,
        .invalid_test = [] { return report_test_error(Error::invalid_test, test_number); },
        .run_test = save_and_run,
        .cleanup_after_test = aic62_reinit,
    });
}
