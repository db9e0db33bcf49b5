/*
 * Reads, writes and tests single EEPROM bytes through messages to a management controller. A write
 * counts only once the byte has been read back, and the cell test builds on that: it notes the
 * original byte, writes two patterns and puts the byte back. The note outlives a failed restore,
 * so that eeprom_restore can try again at cleanup. The tries, the read pause and the failure
 * report come from the module's eeprom_rules.
 */
#include "modules/management/bmc/eeprom.h"

#include <optional>

#include "common/parameters.h"
#include "common/ranges.h"
#include "modules/management/controller/required.h"

namespace {

constexpr uint16_t write_pause_ms = 50;
constexpr uint16_t default_first_cell = 0x3F;
constexpr uint16_t default_last_cell = 0x40;

enum Command : uint8_t { write_cell = 0x1B, read_cell = 0x1C, own_write_cell = 0x32, own_read_cell = 0x33 };
constexpr uint8_t first_hot_swap_address = 0xC0;
constexpr uint8_t second_hot_swap_address = 0xC2;

struct SavedCell {
    uint8_t address;
    uint16_t cell;
    uint8_t value;
};
// The one cell whose original byte may still be missing from the EEPROM; empty when nothing is
// owed.
std::optional<SavedCell> saved;

// The BMC and the hot-swap controllers have their own pair of commands.
bool has_own_commands(uint8_t address) {
    return address == BMC_REQ_ADDR || address == first_hot_swap_address || address == second_hot_swap_address;
}

uint8_t eeprom_write_command(uint8_t address) {
    return has_own_commands(address) ? own_write_cell : write_cell;
}

// Needs `saved` to be set. A failed write keeps it, so the caller or eeprom_restore can try again.
bool put_back() {
    if (eeprom_write_byte(saved->address, saved->cell, saved->value) != test_passed) return false;
    saved.reset();
    return true;
}

TestResult test_cell(uint8_t address, uint16_t cell) {
    uint8_t original = 0;
    const BmcResult read = eeprom_read_byte(address, cell, original);
    if (read != BmcResult::success)
        return report_message_failure(read, address, eeprom_read_command(address));
    // Must come before the first pattern: from here until the byte is back, eeprom_dirty tells
    // cleanup that there is work left.
    saved = {address, cell, original};
    const bool holds_patterns = eeprom_write_byte(address, cell, 0x55) == test_passed &&
                                eeprom_write_byte(address, cell, 0xAA) == test_passed;
    if (put_back()) return passed_if(holds_patterns);
    // The second restore is tried only if both patterns held. A cell that failed them leaves its
    // byte to eeprom_restore.
    return passed_if(holds_patterns && put_back() && eeprom_rules.second_restore_passes);
}

}  // namespace

TestResult report_eeprom_write(const EepromWrite& write, ErrorNumber mismatch) {
    if (write.result != BmcResult::success)
        report_message_failure(write.result, write.address, write.command);
    // read_back is still 0 when no read succeeded. A value of 55h then gets both reports, a value
    // of 0 only the first.
    if (write.read_back == write.value) return test_failed;
    return report_test_error(mismatch, write.address, write.cell, write.value, write.read_back);
}

uint8_t eeprom_read_command(uint8_t address) { return has_own_commands(address) ? own_read_cell : read_cell; }

BmcResult eeprom_read_byte(uint8_t address, uint16_t cell, uint8_t& value) {
    // The cell number goes low byte first: cell 0140h is sent as 40h, 01h.
    const uint8_t data[] = {static_cast<uint8_t>(cell), static_cast<uint8_t>(cell >> 8)};
    const BmcResult result = bmc_send_message(address, eeprom_read_command(address), data, 1);
    if (result == BmcResult::success) value = bmc_reply_data[0];
    kolmu_print(MSG_PROGRESS, "addr %02X  data %02X\r", cell, value);
    smic_rules.pause(eeprom_rules.read_pause_ms);
    return result;
}

TestResult eeprom_write_byte(uint8_t address, uint16_t cell, uint8_t value) {
    const uint8_t data[] = {static_cast<uint8_t>(cell), static_cast<uint8_t>(cell >> 8), value};
    EepromWrite write = {address, cell, value};
    for (int tries = 0; tries < eeprom_rules.write_tries; ++tries) {
        kolmu_print(MSG_PROGRESS, "addr %02X  data %02X  retry %02d                        \r", cell, value,
                    tries);
        write.command = eeprom_write_command(address);
        write.result = bmc_send_message(address, write.command, data);
        smic_rules.pause(write_pause_ms);
        // A write that failed uses up a try without a read-back.
        if (write.result != BmcResult::success) continue;
        write.command = eeprom_read_command(address);
        write.result = eeprom_read_byte(address, cell, write.read_back);
        if (write.result == BmcResult::success && write.read_back == value) return test_passed;
    }
    return eeprom_rules.report_failure(write);
}

TestResult eeprom_test_cells(uint8_t address, const char* first_key, const char* last_key) {
    // The controller takes only the address bits of its EEPROM: a range beyond them would wrap and write
    // the cells below the start, which the package kept out of the test.
    const uint16_t first = param_int_or(first_key, default_first_cell);
    const uint16_t last = param_int_or(last_key, default_last_cell);
    // 32 bits wide, so that a mask of FFFFh gives 10000h and not 0. With the mask FFh, cell FFh is
    // the last one allowed.
    const uint32_t top = uint32_t{eeprom_rules.cell_mask} + 1;
    if (first >= top) return report_unusable(first_key);
    if (!span_fits(first, last, top)) return report_unusable(last_key);
    // The wide counter lets the loop end even when `last` is FFFFh. The default range tests cells
    // 3Fh and 40h.
    for (uint32_t cell = first; cell <= last; ++cell) {
        if (test_cell(address, cell) != test_passed) return test_failed;
    }
    return test_passed;
}

bool eeprom_dirty() { return saved.has_value(); }

void eeprom_restore(int writes) {
    while (saved && writes-- > 0) put_back();
    // Gives the byte up after the last write, even a failed one, so eeprom_dirty is false from
    // here on.
    saved.reset();
}
