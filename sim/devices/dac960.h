// A DAC960 PCI RAID controller: mailbox, doorbells and interrupt, the firmware behind them, and its drives.
#pragma once

#include <set>

#include "sim/devices/pci_bus.h"
#include "sim/devices/pic.h"
#include "sim/devices/scsi_drive.h"

namespace sim {

class Dac960 : public PciFunction {
public:
    static constexpr uint16_t io_base = 0xD000;
    static constexpr uint8_t enter_diag_mode = 0x55, leave_diag_mode = 0xAA;

    explicit Dac960(Board& board);

    struct SystemDrive {
        uint8_t level_and_cache;
        std::vector<uint32_t> arm_blocks;  // of its one span
    };

    uint8_t firmware_major = 2, firmware_minor = 0x49;
    uint8_t channels = 2, targets = 7;
    uint32_t cache_bytes = 4 * mib;
    std::vector<uint8_t> flash;
    std::vector<SystemDrive> system_drives;
    std::map<uint8_t, ScsiDrive> drives;  // by channel × 16 + target
    Time diagnostic_time = 2 * second;

    uint8_t offline_drives = 0, critical_drives = 0;
    std::vector<uint8_t> dead_drives;
    bool garbled_counts = false;  // the counts of dead drives, spans and arms read FFh
    std::array<uint8_t, 16> mailbox_stuck_low{};
    std::set<std::pair<int, int>> failing_diagnostics;  // code and channel
    std::map<uint8_t, uint16_t> forced_status;          // by command identifier; the command is not run
    std::set<uint8_t> unanswered_opcodes;
    uint8_t identifier_error = 0;  // bits flipped in the status identifier
    bool mailbox_jammed = false;
    bool doorbell_silent = false;  // the system doorbell never shows a posted status
    bool doorbell_stuck = false;   // it always shows one, and acknowledging does not clear it

    // Another device on the controller's PCI line raises it, as a shared line or a spurious request does.
    void foreign_interrupt();

    // Leaves a completion in the status registers, as a command does.
    void post_status(uint8_t identifier, uint16_t status);

    std::vector<std::pair<int, int>> diagnostics_run;
    int resets = 0;

    void record_state(MachineState& state) const override;

private:
    using Mailbox = std::array<uint8_t, 16>;

    uint8_t read(uint8_t offset) const;
    void write(uint8_t offset, uint8_t value);
    void take_command();
    void reset();
    void update_interrupt();

    uint16_t execute(const Mailbox& command);
    uint16_t run_diagnostic(const Mailbox& command);
    uint16_t run_direct_command(uint32_t record);
    std::vector<uint8_t> enquiry() const;
    std::vector<uint8_t> enquiry2() const;
    std::vector<uint8_t> rom_configuration() const;

    Board& board_;
    Mailbox mailbox_{};
    std::optional<Clock::EventId> completion_;
    bool status_ready_ = false;
    bool status_untaken_ = false;
    bool interrupt_enabled_ = true;
    bool diag_mode_ = false;
    Time reset_ends_ = 0;
};

}  // namespace sim
