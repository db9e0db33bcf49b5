// The power-management function of the TRUX4 bridge, with its SMBus host. It does byte and word transfers.
#pragma once

#include "build_settings.h"
#include "sim/devices/pci_bus.h"

namespace sim {

// Plays an SMBus host behind a small block of I/O ports. A write to the control port starts a
// transfer, and a clock event ends it later by calling transfer(), whose result becomes the new
// status. The slaves are callbacks looked up by 7-bit address. Software sets address, command and
// data first, starts the transfer, then polls the status until busy is gone.
class SmbusHost : public PciFunction {
public:
    static constexpr uint8_t command_register = 0x04, revision_register = 0x08, base_register = 0x90,
                             host_config_register = 0xD2;
    static constexpr uint8_t busy = 0x01, done = 0x02, device_error = 0x04, collision = 0x08, killed = 0x10;

    explicit SmbusHost(Board& board)
        : PciFunction(board, {0, 7, 3}, settings::chipset_vendor_id, settings::trux4_power_device_id),
          clock_(board.clock) {
        define(command_register, 1, 0x00, 0x01);
        set(revision_register, 1, 0x01);
        set(base_register, 2, base | 1);
        define(host_config_register, 1, 0x08, 0x0F);
        board.ports.map(
            base, ports_.size(),
            [this](uint16_t offset) { return enabled() ? ports_[offset] | stuck(offset) : 0xFF; },
            [this](uint16_t offset, uint8_t value) {
                if (enabled()) write_port(offset, value);
            });
    }

    // A word is two neighbouring registers, the low byte first.
    struct Slave {
        std::function<uint8_t(uint8_t command)> read;
        std::function<void(uint8_t command, uint8_t data)> write;
    };
    std::map<uint8_t, Slave> slaves;

    // Asked for each transfer. A status other than 0 takes the transfer's place; `busy` never ends.
    std::function<uint8_t(bool reading, uint8_t command)> fault;
    // It is merged into what software reads from the status port. The host's own decisions and
    // record_state() use the register without it.
    uint8_t stuck_status = 0;

    void record_state(MachineState& state) const override {
        PciFunction::record_state(state);
        state["SMBus host busy"] = ports_[status] & busy;
        state["SMBus host kill"] = ports_[control] & control_kill;
    }

private:
    static constexpr uint16_t base = 0x7000;
    static constexpr uint16_t status = 0, control = 2, command = 3, slave_address = 4, data = 5;
    static constexpr uint8_t control_kill = 0x02, control_start = 0x40, protocol_bits = 0x1C,
                             byte_data = 0x08, word_data = 0x0C;
    static constexpr Time transfer_time = 40 * microsecond;

    // Bit 0 must be set in both registers: 01h and 09h enable the ports, 01h and 08h do not. While
    // they are disabled, reads give FFh and writes are dropped, but a transfer already started
    // still ends.
    bool enabled() const { return config[command_register] & config[host_config_register] & 1; }
    uint8_t stuck(uint16_t offset) const { return offset == status ? stuck_status : 0; }

    void write_port(uint16_t offset, uint8_t value) {
        if (offset == status) {
            // Writing a 1 clears a bit, except busy: 02h written to 06h leaves 04h, and FFh
            // written to 03h leaves 01h.
            ports_[status] &= ~value | busy;
            return;
        }
        ports_[offset] = value;
        if (offset != control) return;
        // A kill counts only during a transfer. The event must be cancelled, or transfer() would
        // later run and overwrite the killed status.
        if (value & control_kill && ports_[status] & busy) {
            clock_.cancel(transfer_end_);
            ports_[status] = killed;
        } else if (value & control_start) {
            ports_[status] |= busy;
            // The other registers are read when the time is up, not at the start, so they must
            // keep their values until then.
            transfer_end_ = clock_.after(transfer_time, [this] { ports_[status] = transfer(); });
        }
    }

    uint8_t transfer() {
        const bool reading = ports_[slave_address] & 1;
        // An injected status ends the transfer before any slave is called. If it is busy, no event
        // is left that would clear it, but a kill still can.
        if (const uint8_t injected = fault ? fault(reading, ports_[command]) : 0) return injected;
        // Bit 0 of the address register is the direction: A1h reads from the slave at 50h.
        const auto slave = slaves.find(ports_[slave_address] >> 1);
        const uint8_t protocol = ports_[control] & protocol_bits;
        if (slave == slaves.end() || (protocol != byte_data && protocol != word_data)) return device_error;
        // A word at command 10h uses commands 10h and 11h with data ports 5 and 6.
        for (int i = 0; i < (protocol == word_data ? 2 : 1); ++i) {
            if (reading) {
                ports_[data + i] = slave->second.read(ports_[command] + i);
            } else {
                slave->second.write(ports_[command] + i, ports_[data + i]);
            }
        }
        return done;
    }

    Clock& clock_;
    Clock::EventId transfer_end_;
    std::array<uint8_t, 8> ports_{};
};

}  // namespace sim
