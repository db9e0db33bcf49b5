// The DAC960's mailbox and doorbells: finding the controller, posting commands and waiting for them.
#pragma once

#include "common/kolmu.h"
#include "common/pci_bios.h"
#include "runtime/far.h"

constexpr uint16_t dac_vendor_id = 0x1069;
constexpr uint16_t dac_first_device_id = 1;
constexpr uint16_t dac_second_device_id = 2;

// Values of mailbox 0.
constexpr uint8_t DAC_CMD_DCDB = 0x04;
constexpr uint8_t DAC_CMD_ENQUIRY = 0x05;
constexpr uint8_t DAC_CMD_READ_ROM_CONFIG = 0x07;
constexpr uint8_t DAC_CMD_ENQUIRY2 = 0x1C;
constexpr uint8_t DAC_CMD_READ_FLASH = 0x20;
constexpr uint8_t DAC_CMD_DIAG_MODE = 0x31;
constexpr uint8_t DAC_CMD_RUN_DIAG = 0x32;

// Which mailbox bytes a command uses.
enum class CommandType { diag_mode = 0, direct = 3, diagnostic = 4, data = 5, flash = 6 };

struct DacCommand {
    CommandType type;
    uint8_t opcode;
    uint8_t id;
    FarPtr buffer = {};  // null for a command without data
    uint8_t diag_code = 0;
    uint8_t channel = 0;
    uint16_t count = 0;
    uint32_t flash_offset = 0;
};

// What dac_locate has found.
extern uint16_t dac_device_id;
extern PciLocation dac_location;

// Set while results are recorded instead of compared. A time-out then gets no error code.
extern bool dac_record_mode;

// A command that times out leaves the controller for dead until the next step: later commands of the step
// fail at once, unposted and unreported.
void dac_start_step();
bool dac_controller_answers();

// Looks for that device ID and then for the second one. It reports failed reads, but not an absence.
bool dac_locate(uint16_t device_id);

// Posts the command and waits for its interrupt, with a pause of `pause_ticks` between the two.
// The caller reports a bad status.
bool dac_run_command(const DacCommand& command, uint16_t pause_ticks = 0);

// The same for a command that only returns data.
bool dac_fetch(uint8_t opcode, uint8_t id, void* buffer);

// Runs one of the firmware's diagnostics, between the two calls below. All three report their failures.
bool dac_run_diagnostic(const DacCommand& command);
bool dac_enter_diag_mode();
bool dac_leave_diag_mode();

// Walks ones and zeros through the mailbox and status registers.
TestResult dac_test_registers();

// Lets the controller interrupt, if one has been found.
void dac_interrupts_enable();

bool dac_controller_reset();

// For an aborted run: the first removes the interrupt handler; the second sees out the command under way and
// leaves diagnostic mode.
void dac_abandon_interrupt();
bool dac_return_to_idle();
