// The tests of configuration space: fixed values, writable bits, the revision and the sweep.
#pragma once

#include <span>

#include "modules/chipset/helpers/chip_table.h"

// Bits that must read `expected` and refuse a write. An expected value of 0 is not compared.
struct DefaultRegister {
    const char* name;
    uint32_t expected;
    uint32_t mask;
    uint16_t offset;
};

// Bits that must store every pattern.
struct WritableRegister {
    const char* name;
    uint32_t mask;
    uint16_t offset;
};

// Both report every mismatch and leave the registers as they were.
TestResult test_default_regs(const Chip& chip, std::span<const DefaultRegister> table);
TestResult test_writable_regs(const Chip& chip, std::span<const WritableRegister> table);

// Announces each chip and runs its register tests.
TestResult test_each_chip(const ChipTable& chips, TestResult (*test)(const Chip&));

uint8_t read_revision(const Chip& chip);

// Checks each chip against the package's lists, up to the first refusal. `line` shows the revision.
TestResult test_revisions(const ChipTable& chips, const char* line = nullptr);

// Reads the configuration space of every device on every bus.
TestResult pci_sweep_test();
