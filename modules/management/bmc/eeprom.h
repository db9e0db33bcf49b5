// Single bytes of a management controller's EEPROM.
#pragma once

#include "modules/management/bmc/messaging.h"

// How the last try of a write went.
struct EepromWrite {
    uint8_t address;
    uint16_t cell;
    uint8_t value;
    BmcResult result;
    uint8_t command;    // of the last message: the write, or the read behind it
    uint8_t read_back;  // 0 when no read succeeded
};

struct EepromRules {
    uint8_t write_tries;
    uint8_t read_pause_ms;
    // Reports a write that never read back right.
    TestResult (*report_failure)(const EepromWrite& write);
    // The address bits of the EEPROM: the highest cell that eeprom_test_cells may test.
    uint16_t cell_mask = 0xFF;
    // Whether it passes a cell whose byte went back only at the second write.
    bool second_restore_passes = false;
};

// Each module that uses these routines defines this.
extern const EepromRules eeprom_rules;

// For a `report_failure`: the last message if it failed, then `mismatch` if the byte differs. That error gets
// the address, the cell, the value and what was read back.
TestResult report_eeprom_write(const EepromWrite& write, ErrorNumber mismatch);

uint8_t eeprom_read_command(uint8_t address);

// Reports nothing. A failed read leaves `value` as it is.
BmcResult eeprom_read_byte(uint8_t address, uint16_t cell, uint8_t& value);

// Writes until the byte reads back, and reports when it never does.
TestResult eeprom_write_byte(uint8_t address, uint16_t cell, uint8_t value);

// Writes 55h and AAh to each cell of the range that the two parameters give, and puts its byte back. A range
// beyond the address bits, or one that ends below its start, is error 1 and writes nothing.
TestResult eeprom_test_cells(uint8_t address, const char* first_key, const char* last_key);

// For `cleanup`: whether eeprom_test_cells has a byte left to put back, and putting it back.
bool eeprom_dirty();
void eeprom_restore(int writes = 1);
