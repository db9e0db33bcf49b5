// Exchanging data with the active loopback device in each of the port's modes.

#include "modules/peripheral/lptcheck/active_loopback.h"
#include "modules/peripheral/lptcheck/settings.h"
#include "modules/peripheral/lptcheck/super_io.h"
#include "modules/peripheral/lptcheck/tests.h"

namespace {

struct ModeTest {
    const char* name;
    uint8_t patterns[2];
};

// In nibble mode the halves must differ, or swapped nibbles would pass.
constexpr ModeTest mode_tests[] = {
    {"Nibble", {0xA5, 0x5A}},
    {"Unidirectional", {0xAA, 0x55}},
    {"Bidirectional", {0xAA, 0x55}},
    {"EPP", {0xAA, 0x55}},
};

// The chip whose registers are saved; type 0 while there is none.
SioChip saved_chip;

void switch_chip(SioChip chip, PortMode mode) {
    if (chip.type == 0) return;
    sio_driver[chip.type].save(chip.index_port);
    saved_chip = chip;
    sio_driver[chip.type].set_mode(mode, chip.index_port);
    trace("Initialized chipset.  Type=%d, Port=%XH\n", chip.type, chip.index_port);
}

void write_back_saved_registers() {
    if (saved_chip.type == 0) return;
    sio_driver[saved_chip.type].restore(saved_chip.index_port);
    trace("SIO registers restored\n");
}

// The ID is read in between, so that a value lingering on the lines cannot pass for the register's.
TestResult exchange_data(PortMode mode) {
    if (mode == PortMode::ecp) {
        kolmu_print(MSG_DETAIL, "not yet supported\n");
        return test_failed;
    }
    const ModeTest& test = mode_tests[static_cast<int>(mode)];
    const auto reads_as = [&](uint8_t index, uint8_t expected) {
        const uint8_t received = loopback_read(mode, index);
        if (received != expected) report_test_error(Error::read_failure, test.name, expected, received);
        return received == expected;
    };
    for (const uint8_t pattern : test.patterns) {
        loopback_write(mode, loopback_data_register, pattern);
        if (!reads_as(loopback_id_register, loopback_id) || !reads_as(loopback_data_register, pattern))
            return test_failed;
    }
    return test_passed;
}

}  // namespace

TestResult check_mode() {
    const std::optional<uint16_t> type = sio_type_setting.read();
    if (!type || *type > last_sio_type) return sio_type_setting.report_invalid();
    const std::optional<uint16_t> index_port = sio_port_setting.read();
    if (!index_port) return sio_port_setting.report_invalid();

    const auto mode = static_cast<PortMode>(test_number - first_mode_test);
    switch_chip({*type, *index_port}, mode);
    if (!loopback_ready()) return report_test_error(Error::no_active_loopback);
    if (!loopback_enter_mode(mode)) return report_test_error(Error::mode_refused);
    const TestResult result = exchange_data(mode);
    deselect_loopback();
    write_back_saved_registers();
    return result;
}

void restore_sio_chip() {
    write_back_saved_registers();
    saved_chip = {};
}

void deselect_loopback() {
    trace("Deselecting active loopback\n");
    loopback_command(LoopbackCommand::deselect);
}
