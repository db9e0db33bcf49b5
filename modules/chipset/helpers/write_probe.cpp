/*
 * Finds out whether blocks of the shadow area take writes under given attribute settings.
 * run_probing_test provides the buffers and turns cache and interrupts off; inside it,
 * run_attribute_phases sets each phase's attributes chip by chip and probes the blocks. Each probe
 * saves the block, writes its complement and reads it back. The shared probe_buffers must be
 * allocated before a probe runs.
 */
#include "modules/chipset/helpers/write_probe.h"

#include "common/cache.h"
#include "modules/chipset/helpers/messages.h"
#include "modules/chipset/helpers/pci_access.h"
#include "runtime/ports.h"

ProbeBuffers probe_buffers;

namespace {

constexpr FarPtr shadow_area(0xD000, 0x0000);

// True when the block took the write. It calls nothing that can abort, so `cleanup` never finds it changed.
bool probe_write_protect(FarPtr block) {
    far_copy(probe_buffers.saved, block, probe_bytes);
    // The complement differs from the contents in every bit, so a write that takes cannot go
    // unnoticed, whatever the memory holds.
    probe_buffers.fill_work_with_complement();
    far_copy(block, probe_buffers.work, probe_bytes);
    far_copy(probe_buffers.work, block, probe_bytes);
    // The block still reads as before, so there is nothing to put back.
    if (probe_buffers.work_equals_saved()) return false;
    far_copy(block, probe_buffers.saved, probe_bytes);
    return true;
}

TestResult run_phase(const Chip& chip, const AttributePhase& phase) {
    phase.set_attributes(chip);
    trace(phase.trace_line, chipset_module.chip_name);
    TestResult result = test_passed;
    for (int i = 0; i < phase.blocks; ++i) {
        // Block 3 starts at DC000h and ends with the area at DFFFFh, so a phase may have at most
        // four blocks.
        const FarPtr block = shadow_area + i * probe_bytes;
        if (probe_write_protect(block) != phase.writable)
            result = chip_report_error(phase.error, block.segment, block.offset);
    }
    // Puts the attributes back before the next chip or phase sets its own.
    restore_registers();
    return result;
}

}  // namespace

// Works from `saved`, which must already hold the block's contents.
void ProbeBuffers::fill_work_with_complement() const {
    for (uint16_t offset = 0; offset < probe_bytes; offset += 4)
        far_write_dword(work + offset, ~far_read_dword(saved + offset));
}

TestResult run_probing_test(TestFunction test, uint16_t no_memory_error) {
    cache_disable();
    probe_buffers = {far_alloc(probe_bytes), far_alloc(probe_bytes)};
    TestResult result;
    if (probe_buffers.work && probe_buffers.saved) {
        // Lasts only for the test: interrupts are back before the buffers are freed.
        const InterruptsOff interrupts_off;
        result = test();
    } else {
        result = chip_report_error(error::no_buffer_memory.numbered(no_memory_error));
    }
    free_probe_buffers();
    cache_restore();
    return result;
}

void free_probe_buffers() {
    far_free(probe_buffers.work);
    far_free(probe_buffers.saved);
    // Clearing the pointers keeps chipset_cleanup from freeing the same buffers again.
    probe_buffers = {};
}

TestResult run_attribute_phases(const ChipTable& chips, std::span<const AttributePhase> phases) {
    TestResult result = test_passed;
    for (const AttributePhase& phase : phases) {
        for (const Chip& chip : chips) result |= run_phase(chip, phase);
    }
    return result;
}
