// A module whose tests each use some of the memory, XMS and PCI routines and print what they got.

#include "common/a20.h"
#include "common/cache.h"
#include "common/dma.h"
#include "common/errors.h"
#include "common/flat_memory.h"
#include "common/memory_manager.h"
#include "common/patterns.h"
#include "common/pci_bios.h"
#include "common/tsc.h"
#include "common/xms.h"

namespace {

constexpr uint32_t area = 0x300000;
// A page directory must start on a 4 KB boundary, so the low 12 bits of this address have to stay
// zero.
constexpr uint32_t page_directory = 0x400000;
constexpr uint32_t paged_area = 0x40000000;

// The result lets a test that only prints end with "return show(...)".
template <typename... Arguments>
TestResult show(const char* format, Arguments... arguments) {
    kolmu_print(MSG_PROGRESS, format, arguments...);
    return test_passed;
}

void show_mismatch() {
    show("%lX: %lX for %lX\n", mismatch_info.address, mismatch_info.actual, mismatch_info.expected);
}

TestResult access_and_move() {
    flat_write_dword(area, 1, 0x44332211);
    // The dword covers offsets 1 to 4 and this word 4 and 5, so the 44h at offset 4 becomes 55h.
    flat_write_word(area, 4, 0x6655);
    flat_write_byte(area, 10, 0x77);
    // The two 7-byte ranges share six bytes, so copying from the wrong end would overwrite bytes
    // before they are moved. The second move shifts the other way, by two, and needs the opposite
    // copying order.
    flat_move(area + 4, area + 5, 7);
    show("%lX %X %X ", flat_read_dword(area, 1), flat_read_word(area, 4), flat_read_byte(area, 11));
    flat_move(area + 5, area + 3, 7);
    return show("%lX\n", linear_read_dword(area + 3));
}

TestResult write_through_gate() {
    // A closed gate holds address bit 20 at zero, so a write meant for 300000h lands at 200000h.
    // The test itself judges only whether the gate opened again.
    a20_off();
    linear_write_byte(area, 0x11);
    const bool opened = a20_on();
    linear_write_byte(area, 0x22);
    return passed_if(opened);
}

TestResult fill_and_verify() {
    linear_fill_inverted(area, area + 0x10);
    if (linear_verify_inverted(area, area + 0x10)) return test_passed;
    show_mismatch();
    return test_failed;
}

TestResult use_paging() {
    paged_write_dword(paged_area, 0x400, 0xCAFE, page_directory);
    show("%lX ", paged_read_dword(paged_area, 0x400, page_directory));
    show("%u\n", paged_memory_test(paged_area, 0x100, page_directory));
    // Printed whatever the memory test answered, unlike in fill_and_verify, where mismatch_info is
    // shown only after a failure.
    show_mismatch();
    return test_passed;
}

TestResult use_dma() { return show("dma %u\n", dma1_memory_test(0xFF, 0x100)); }

TestResult use_xms() {
    XmsBlock block = {};
    const uint8_t status = xms_alloc_largest(block);
    show("%X %lX %lX\n", status, block.address, block.size);
    // A refused allocation still passes and must not be followed by a release, since there is then
    // no handle to give back.
    return passed_if(status != xms_ok || xms_release(block.handle) == xms_ok);
}

TestResult use_pci() {
    PciLocation location;
    // The values are printed by separate calls because the arguments of one call may be evaluated
    // in any order, and pci_failed is to be read after flat_pci_present.
    show("%u ", pcibios_present());
    show("%u ", flat_pci_present());
    show("%u ", pci_failed);
    show("%u ", pcibios_find_device(0x1234, 0x5678, 2, location));
    if (!pcibios_find_device(0x1234, 0x5678, 1, location)) return show("none\n");
    // The three writes overlap: the bytes from 40h become 11 44 22 33, so a register that keeps
    // all its bits gives 33h at 43h, 4411h as a word and 33224411h as a dword.
    pcibios_write_dword(location, 0x40, 0x11111111);
    pcibios_write_word(location, 0x42, 0x3322);
    pcibios_write_byte(location, 0x41, 0x44);
    show("%X %X %X %lX ", location, pcibios_read_byte(location, 0x43), pcibios_read_word(location, 0x40),
         flat_pci_read_dword(2, 3, 1, 0x40));
    // A dword at 41h is not aligned, and the status and the flag are printed next to show how that
    // was taken.
    flat_pci_write_dword(2, 3, 1, 0x41, 0);
    return show("%X %u\n", pci_status, pci_failed);
}

TestResult use_patterns() {
    static uint16_t words[8];
    const FarPtr buffer = to_far(words);
    for (const uint16_t seed : {0x0000, 0x8000}) {
        fill_random_words(buffer, 4, seed);
        show("%04X %04X %04X %04X\n", words[0], words[1], words[2], words[3]);
    }
    fill_words(buffer, 0x8001, 8);
    // Offsets of a FarPtr count bytes, so buffer + 12 is words[6]. Rotating 8001h left by one bit
    // gives 0003h, which makes words[2] and words[6] the first unlike pair when the two halves are
    // compared, 4 bytes in.
    rotate_words_left(buffer + 12, 1);
    show("%X %u %u\n", words[6], compare_words(buffer, buffer + 8, 8).offset - buffer.offset,
         bool(compare_words(buffer, buffer + 8, 5)));
    fill_pattern3(buffer, 0xB5ADADB5, 16);
    show("%X %X %u ", words[2], words[3], bool(verify_pattern3(buffer, 0xB5ADADB5, 16)));
    // This flips one bit in byte 7 of the buffer, so the same check that ran on the intact pattern
    // now has a place to return.
    words[3] ^= 0x100;
    return show("%u\n", verify_pattern3(buffer, 0xB5ADADB5, 16).offset - buffer.offset);
}

TestResult use_tsc() {
    const TscMeasurement measured = measure_tsc_ticks();
    // The exact counts differ from run to run, so only the sign of one and the upper bits of the
    // other are printed.
    return show("%u %u %X\n", cpu_has_tsc(), measured.tsc_ticks > 0, measured.timer_ticks >> 8);
}

TestResult switch_cache() {
    cache_disable();
    return show("disabled\n");
}

TestResult write_to_rom() {
    // FFFF:0000 is the address FFFF0h, where the processor starts in the BIOS ROM; the test passes
    // when the written 12h does not read back.
    constexpr FarPtr reset_vector(0xFFFF, 0);
    far_write_byte(reset_vector, 0x12);
    return passed_if(far_read_byte(reset_vector) != 0x12);
}

constexpr Test tests[] = {
    {1, access_and_move}, {2, write_through_gate},
    {3, fill_and_verify}, {4, use_paging},
    {5, use_dma},         {6, use_xms},
    {7, use_pci},         {8, use_patterns},
    {9, use_tsc},         {10, switch_cache},
    {11, write_to_rom},
};

}  // namespace

const ErrorReporter error_reporter = {};

int main() {
    kolmu_register(no_cleanup);
    // Nothing below may run without flat access, so a refusal ends the program before any test.
    // The gate is then opened because the areas used lie above 1 MB.
    if (!flat_init()) {
        print_memory_manager_refusal();
        return test_failed;
    }
    a20_on();
    return run_tests({.tests = tests, .exit_rule = ExitRule::any_failure});
}
