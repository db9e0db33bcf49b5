// Finding out whether memory takes a write, without losing what it holds.
#pragma once

#include "modules/chipset/helpers/chip_table.h"
#include "modules/chipset/helpers/chipset_module.h"
#include "runtime/far.h"

constexpr uint16_t probe_bytes = 0x4000;

// Two blocks of probe_bytes: one to write from and read into, one that keeps the memory's contents.
struct ProbeBuffers {
    FarPtr work;
    FarPtr saved;

    void fill_work_with_complement() const;
    bool work_equals_saved() const { return far_equal(work, saved, probe_bytes); }
};

extern ProbeBuffers probe_buffers;

// Runs `test` with the buffers allocated, interrupts off, and the cache off so that probes reach memory.
TestResult run_probing_test(TestFunction test, uint16_t no_memory_error);
void free_probe_buffers();

// The attribute register of every chip here. Each nibble of its low word rules 16 KiB of D0000h-DFFFFh.
constexpr uint16_t attribute_register = 0x5C;
constexpr uint32_t attribute_read_enables = 0x1111;
constexpr uint32_t attribute_write_enables = 0x2222;
constexpr uint32_t attribute_enables = attribute_read_enables | attribute_write_enables;

// One setting of the attributes, and what the shadow area must then do.
struct AttributePhase {
    void (*set_attributes)(const Chip& under_test);  // through change_register
    const char* trace_line;                          // gets the chip's name
    bool writable;
    ErrorBlock error;  // gets the block's segment and offset
    int blocks = 4;
};

// Runs each phase on each chip and reports every block that misbehaves. Needs the buffers.
TestResult run_attribute_phases(const ChipTable& chips, std::span<const AttributePhase> phases);
