// ecccheck: injects memory errors and checks that the KMC detects, latches and corrects them.

#include "common/cache.h"
#include "common/flat_memory.h"
#include "common/memory_manager.h"
#include "common/module.h"
#include "modules/chipset/ecccheck/chips.h"
#include "modules/chipset/ecccheck/injection.h"
#include "modules/chipset/ecccheck/messages.h"
#include "modules/chipset/helpers/nmi_mask.h"

namespace {

// Passed to read_module_title in main as the size limit.
constexpr size_t title_size = 64;

// Any level shows the registers and the cache; level 1 is also `verbose`.
uint8_t trace_level;
// Set by ecc_cache_off and read by cleanup, which enables the cache only when this is true and
// then clears it, so a second cleanup leaves the cache alone.
bool cache_was_on;

// Only the second function is tried here.
Registers call_cache_service(CacheRequest request) {
    return call_cache_function(CacheFunction::second, request);
}

// The service is called at any trace level. The line is shown only when the call came back with
// the carry flag clear, meaning success, and tracing is on.
void switch_cache(CacheRequest request, const char* line) {
    if (!call_cache_service(request).carry() && trace_level) kolmu_print(MSG_PROGRESS, line);
}

// With the cache on, the injected word would never reach memory.
void ecc_cache_off() {
    const Registers state = call_cache_service(CacheRequest::query);
    // A query that fails counts as "on", so cleanup then asks for the cache to be enabled.
    cache_was_on = state.carry() || state.ah & cache_enabled_bit;
    switch_cache(CacheRequest::disable, "Cache is disable\n");
}

// Prints the text and gives the caller its failing result in one step. Texts without placeholders
// leave `first` and `second` unused.
TestResult fail(const char* text, uint32_t first = 0, uint32_t second = 0) {
    kolmu_print(MSG_ERROR, text, first, second);
    return test_failed;
}

// Both chips are needed; pelo_find is not even called when the KMC is absent.
bool ecc_devices_present() { return kmc_present() && pelo_find(); }

TestResult ecc_self_sense() {
    if (ecc_devices_present()) return test_passed;
    // Test 6 stays because it touches neither chip.
    for (const uint8_t test : {1, 2, 3, 4, 5, 7}) kolmu_drop_test(test);
    return test_failed;
}

// Has to run before end_injection, which clears the error these registers describe.
void show_error_registers() {
    const auto dword = [](uint16_t offset) { return pcibios_read_dword(kmc_location, offset); };
    const auto word = [](uint16_t offset) { return pcibios_read_word(kmc_location, offset); };
    kolmu_print(MSG_PROGRESS,
                "KMC First SBE address:              %8lx\n"
                "KMC First UNC address:              %8lx\n"
                "KMC Memory Error Reporting Command: %4x\n"
                "KMC Memory Error Status:            %4x\n"
                "KMC System Error Reporting Command: %4x\n"
                "KMC Command, Interleave:            %4x\n",
                dword(kmc_single_bit_address_register), dword(kmc_double_bit_address_register),
                word(kmc_memory_error_command_register), word(kmc_memory_error_status_register),
                word(kmc_system_error_command_register), dword(kmc_command_register));
}

// What sets one test apart from the next. A null text switches its check off; `undetected` has no
// default because the status is checked in each test.
struct ErrorCheck {
    Injection injection;
    const char* undetected;
    // The further check, if any: of the latched address, or of the data read.
    const char* wrong_address = nullptr;
    const char* not_corrected = nullptr;
};

TestResult run_check(const ErrorCheck& check) {
    if (!ecc_devices_present()) return fail(error::no_controller);
    const bool double_bit = check.injection == Injection::double_bit;

    // Everything from here to end_injection runs with interrupts held off, so the registers are
    // only copied here and judged afterwards.
    begin_injection();
    const uint32_t data = inject(check.injection);
    if (trace_level) show_error_registers();
    // The status and the latched address are read before end_injection clears the error.
    const uint16_t status = pcibios_read_word(kmc_location, kmc_memory_error_status_register);
    const uint32_t address = pcibios_read_dword(
        kmc_location, double_bit ? kmc_double_bit_address_register : kmc_single_bit_address_register);
    end_injection();

    // The whole status word must match. Any further bit, such as a double-bit error seen during a
    // single-bit test, also fails the check.
    if (status != (double_bit ? kmc_double_bit_seen : kmc_single_bit_seen)) return fail(check.undetected);
    if (check.wrong_address && address != injection_address) {
        // Two messages make up one failure: the first carries the error code, the second the
        // expected and the received address.
        fail(check.wrong_address);
        return fail(error::addresses, injection_address, address);
    }
    // The correct content of the damaged word is 0, so any bit set in `data` means the flipped bit
    // came through uncorrected.
    if (check.not_corrected && data != 0) return fail(check.not_corrected, data);
    return test_passed;
}

TestResult single_bit_detection() { return run_check({Injection::single_bit, error::single_bit_undetected}); }

TestResult double_bit_detection() { return run_check({Injection::double_bit, error::double_bit_undetected}); }

TestResult single_bit_latch() {
    return run_check(
        {Injection::single_bit, error::single_bit_undetected_for_latch, error::wrong_single_bit_address});
}

TestResult double_bit_latch() {
    return run_check(
        {Injection::double_bit, error::double_bit_undetected_for_latch, error::wrong_double_bit_address});
}

// Passes no address text, so a wrongly latched address does not fail this test.
TestResult single_bit_correction() {
    return run_check({.injection = Injection::single_bit_read_as_dword,
                      .undetected = error::single_bit_undetected_for_correction,
                      .not_corrected = error::not_corrected});
}

// Packages list this number, but it has never checked anything.
TestResult scrubbing() {
    kolmu_print(MSG_PROGRESS, "In ecc_sbe_scrubb module\n");
    return test_passed;
}

// Purely informative: a device that is not found is named as such, and the result is still a pass.
TestResult list_devices() {
    kolmu_print(MSG_PROGRESS, pelo_find() ? "Found PELO ASIC\n" : "PELO ASIC not found\n");
    kolmu_print(MSG_PROGRESS, kpb_find() ? "Found TELKA PCI Bridge Controller\n"
                                         : "TELKA PCI bridge controller not found\n");
    kolmu_print(MSG_PROGRESS, kmc_present() ? "Found TELKA Memory Controller\n"
                                            : "TELKA Memory Controller ASIC not found\n");
    kolmu_print(MSG_PROGRESS, "Pelo bus id = %x\nKPB bus id  = %x\nKMC bus id  = %x\n", pelo_location,
                kpb_location, kmc_location);
    kolmu_print(MSG_PROGRESS, "KMC Revision ID = %2x\n",
                pcibios_read_byte(kmc_location, pci_revision_register));
    return test_passed;
}

// Self-sense drops tests by these numbers, so renumbering a test means changing the list in
// ecc_self_sense too.
constexpr Test tests[] = {
    {0, ecc_self_sense},   {1, single_bit_detection}, {2, double_bit_detection},
    {3, single_bit_latch}, {4, double_bit_latch},     {5, single_bit_correction},
    {6, scrubbing},        {7, list_devices},
};

void cleanup(uint16_t) {
    // The error is cleared and the registers are put back before the NMI is let through; the other
    // way round, an error still pending could raise one.
    end_injection();
    trace("cleanup called...\n");
    ecc_restore_registers();
    restore_nmi();
    if (cache_was_on) switch_cache(CacheRequest::enable, "Cache is enable\n");
    cache_was_on = false;
}

}  // namespace

int main() {
    // Registered before the machine is changed, so an early call may find no injection begun and
    // `cache_was_on` still false.
    kolmu_register(cleanup);
    trace_level = kolmu_get_verbose();
    verbose = trace_level == 1;
    read_module_title(title_size);
    // The word to be damaged lies at 2 MiB, out of reach of real-mode segments, so no test can run
    // without flat memory.
    if (!flat_init()) {
        print_memory_manager_refusal();
        return test_failed;
    }
    // Has to come before the tests, since begin_injection changes the error reporting that cleanup
    // later restores from this copy.
    ecc_save_registers();
    ecc_cache_off();
    mask_nmi();
    const uint8_t exit_code = run_tests({
        .tests = tests,
        .exit_rule = ExitRule::last_result,
        .invalid_test = [] { return fail(error::invalid_test); },
    });
    cleanup(exit_code);
    return exit_code;
}
