// The BIOS's MP configuration table, and which of its processors is the current one and which the target.
#pragma once

#include <stdint.h>

// Local APIC IDs in the table's order. Processors beyond the eighth are ignored.
extern uint8_t processor_list[8];
extern uint8_t processor_count;

// The processor that runs the program and the one under test: their places in the list, and their APIC IDs.
extern uint16_t current_index, target_index;
extern uint8_t current_apic, target_apic;

// Fills the list and the APICs' addresses. Ends the run when the BIOS has no table.
void mps_parse_table();

// The calling processor's place in the list; the count when it is not there.
uint8_t own_processor_index();

// Takes the calling processor as the current one.
void find_current_processor();

void set_target_apic(uint16_t index);
