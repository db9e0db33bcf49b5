// The K7312 and Q73JN host bridges: their registers, and what tells the two apart.
#pragma once

#include <array>

#include "build_settings.h"
#include "modules/chipset/helpers/bank_records.h"
#include "modules/chipset/helpers/chipset_module.h"
#include "modules/chipset/helpers/register_tests.h"

constexpr uint16_t hb_configuration_register = 0x50;
constexpr uint32_t hb_deturbo_count = 0x00FF0000;  // register 52h
constexpr uint16_t hb_row_type_register = 0x54;    // two bits a row, from 55h
constexpr uint16_t hb_row_boundary_register = 0x60;
constexpr uint16_t hb_dram_hole_register = 0x68;
constexpr uint32_t hb_dram_hole_field = 0xC0;
constexpr uint32_t hb_dram_hole_at_15m = 0x80;
constexpr uint16_t hb_error_command_register = 0x90;

constexpr int hb_bank_count = 4;
constexpr uint16_t bank_empty = 3;
constexpr uint16_t bank_not_checked = 4;  // only in the package
using Banks = std::array<Bank, hb_bank_count>;

struct HostBridgeModel {
    uint16_t device_id;
    std::span<const WritableRegister> writable_registers;
    const char* bank_type_names[5];
    uint8_t integrity_shift;  // of the two-bit field in the configuration register
    const char* integrity_label;
    bool has_deturbo;
    // Null where the revision is not shown.
    const char* revision_label = nullptr;
    const char* revision_line = nullptr;
};

// k7312.cpp or q73jn.cpp defines this and `chipset_module`.
extern const HostBridgeModel host_bridge_model;

constexpr ChipsetModule host_bridge_module(const char* chip_name) {
    return {
        .module_number = 0x061,
        .chip_name = chip_name,
        .pci_failures = PciFailures::fatal_after_self_sense,
        .wrong_default_error = 0x001,
        .revision_conflict_error = 0x002,
        .revision_refused_error = 0x001,
    };
}

// At most one row: a host bridge is always device 0.
extern ChipTable bridges;
void hb_find_bridges();

TestResult hb_test_registers(const Chip& bridge);

// Without a bridge every bank is empty.
Banks hb_decode_banks();

uint16_t hb_integrity_type(const Chip& bridge);
