/*
 * Drives the SMBus host through its I/O ports, one polled transfer at a time. smbus_init locates
 * the host in PCI configuration space, keeps its base address and sets two enable bits, saving
 * both registers in a table from which smbus_release puts them back. Reads and writes each have
 * one shared routine, steered by a Protocol entry: it prepares the registers, starts the transfer
 * through the control port and waits for the outcome. Transfers are refused unless switched_on is
 * set, so they work only between a successful init and the release.
 */
#include "modules/management/smbmon/smbus.h"

#include "build_settings.h"
#include "common/parameters.h"
#include "common/pci_bios.h"
#include "runtime/poll.h"
#include "runtime/ports.h"

namespace {

// In configuration space.
constexpr uint16_t base_register = 0x90;
constexpr uint16_t base_address_bits = 0xFFF0;
constexpr uint16_t host_config_register = 0xD2;
constexpr uint8_t enable_bit = 0x01;  // there, and in the command register

// Ports, from the base.
constexpr uint16_t host_status = 0, host_control = 2, host_command = 3, host_slave = 4;
constexpr uint16_t host_data_low = 5, host_data_high = 6;

constexpr uint8_t status_busy = 0x01;
constexpr uint8_t status_done = 0x02;
constexpr uint8_t status_device_error = 0x04;
constexpr uint8_t status_collision = 0x08;
constexpr uint8_t status_killed = 0x10;
constexpr uint8_t status_events = 0x1E;  // each is cleared by writing 1

constexpr uint8_t control_kill = 0x02;
constexpr uint8_t slave_read = 0x01;

constexpr double transfer_seconds = 0.5;

// What sets a byte transfer apart from a word transfer, so that one write routine and one read
// routine serve both.
struct Protocol {
    uint8_t start_control;
    bool has_high_byte;
    int digits;  // in the trace
};
constexpr Protocol byte_data = {0x48, false, 2}, word_data = {0x4C, true, 4};

// A register whose enable bit gets set, with the value to put back. While `changed` is true the
// register may still hold our setting, and only then does `value` count.
struct SavedEnable {
    uint16_t offset;
    const char* trace_format;
    uint8_t value = 0;
    bool changed = false;
};

SavedEnable enables[] = {
    {pci_command_register, "SMB IOSE Reg = 0x%02X\n"},
    {host_config_register, "SMB Host Cfg Reg = 0x%02X\n"},
};

// Whether the last init succeeded. Unlike switched_on it outlives the release, so a second release
// after a failed write reports on the registers alone.
bool smbus_ready;
bool switched_on;  // from a successful init to the release; otherwise the ports are not ours
bool smbus_trace;
bool killing;  // an abort must finish the kill: the host does nothing while its kill bit is set
PciLocation smbus_location;
uint16_t smbus_base;

template <typename... Arguments>
void trace_host(const char* format, Arguments... arguments) {
    if (smbus_trace) kolmu_print(MSG_PROGRESS, format, arguments...);
}

SmbusFailure find_host() {
    if (!pcibios_present() || pci_call_failed()) return Error::no_pci_bios;
    pcibios_find_device(settings::chipset_vendor_id, settings::trux4_power_device_id, 0, smbus_location);
    if (pci_call_failed()) return Error::host_not_found;

    const uint8_t revision = pcibios_read_byte(smbus_location, pci_revision_register);
    if (pci_call_failed()) return Error::pci_read_failed;
    trace_host("TRUX4 Rev ID = 0x%02X\n", revision);
    if (revision == 0) return Error::host_revision;

    // The low four bits are dropped: a register value of 0x5001 gives the base 0x5000. If nothing
    // is left, init fails before any port is touched.
    smbus_base = pcibios_read_word(smbus_location, base_register) & base_address_bits;
    if (pci_call_failed()) return Error::pci_read_failed;
    if (smbus_base == 0) return Error::host_without_base;
    trace_host("SMB Base Addr = 0x%04X\n", smbus_base);
    return {};
}

SmbusFailure switch_on(SavedEnable& enable) {
    const uint8_t value = pcibios_read_byte(smbus_location, enable.offset);
    if (pci_call_failed()) return Error::pci_read_failed;
    trace_host(enable.trace_format, value);
    // After a release that failed, what we read is our own setting.
    if (!enable.changed) enable.value = value;
    // Set before the write, so that a release restores the register even when the write reports a
    // failure.
    enable.changed = true;
    pcibios_write_byte(smbus_location, enable.offset, value | enable_bit);
    if (pci_call_failed()) return Error::pci_write_failed;
    return {};
}

SmbusFailure prepare_transfer(uint8_t address_byte, uint8_t command) {
    if (!switched_on) return Error::host_not_connected;
    // Old events have to go first, because smbus_wait stops at the first event bit it sees. If one
    // stays set, or the host is busy, no transfer is set up.
    outb(smbus_base + host_status, status_events);
    if (inb(smbus_base + host_status) & (status_busy | status_events)) return Error::host_not_ready;
    outb(smbus_base + host_slave, address_byte);
    outb(smbus_base + host_command, command);
    return {};
}

SmbusFailure smbus_wait() {
    uint8_t status = 0;
    poll_until(Timeout(transfer_seconds), [&] {
        status = inb(smbus_base + host_status);
        return status & status_events;
    });
    // Only "done" on its own is success. Done together with a device error, 0x06, gives
    // device_error; no event within the time gives host_timeout.
    if (status == status_done) return {};

    // Stops a host that is still busy after the time-out. `status` keeps what was read before the
    // kill, so the cause reported is the original one.
    smbus_kill();
    outb(smbus_base + host_status, status_events);
    if (status & status_device_error) return Error::device_error;
    if (status & status_collision) return Error::collision;
    return status & status_killed ? Error::killed : Error::host_timeout;
}

SmbusFailure write_data(const Protocol& protocol, uint8_t slave, uint8_t command, uint16_t data) {
    // The address moves up to make room for the direction in bit 0: slave 0x2D goes out as 0x5A
    // here and as 0x5B in read_data.
    if (const SmbusFailure failure = prepare_transfer(slave << 1, command)) return failure;
    // The data must be in place before the control write starts the transfer. A word of 0x1234 is
    // split into 0x34 for the low register and 0x12 for the high one.
    outb(smbus_base + host_data_low, data);
    if (protocol.has_high_byte) outb(smbus_base + host_data_high, data >> 8);
    outb(smbus_base + host_control, protocol.start_control);
    trace_host("SMB Write: slave_addr = 0x%02X, cmd_code = 0x%02X, data = 0x%0*X\n", slave, command,
               protocol.digits, data);
    return smbus_wait();
}

SmbusFailure read_data(const Protocol& protocol, uint8_t slave, uint8_t command, uint16_t& data) {
    if (const SmbusFailure failure = prepare_transfer(slave << 1 | slave_read, command)) return failure;
    outb(smbus_base + host_control, protocol.start_control);
    const SmbusFailure failure = smbus_wait();
    data = inb(smbus_base + host_data_low);
    if (protocol.has_high_byte) data |= inb(smbus_base + host_data_high) << 8;
    trace_host("SMB Read:  slave_addr = 0x%02X, cmd_code = 0x%02X, data = 0x%0*X\n", slave, command,
               protocol.digits, data);
    return failure;
}

}  // namespace

SmbusFailure smbus_init() {
    // Cleared first, so that an init that fails halfway leaves transfers refused even if an
    // earlier one had succeeded.
    smbus_ready = switched_on = false;
    smbus_trace = library_has_switch("/vv");
    if (const SmbusFailure failure = find_host()) return failure;
    for (SavedEnable& enable : enables) {
        if (const SmbusFailure failure = switch_on(enable)) return failure;
    }
    smbus_ready = switched_on = true;
    return {};
}

SmbusFailure smbus_release() {
    // The kill comes first: it does nothing once switched_on is false, and it needs the ports that
    // the loop below may switch off.
    smbus_kill();
    switched_on = false;
    SmbusFailure failure;
    if (!smbus_ready) failure = Error::host_not_connected;
    for (SavedEnable& enable : enables) {
        if (!enable.changed) continue;
        pcibios_write_byte(smbus_location, enable.offset, enable.value);
        // A failed write keeps the entry marked, so that a later release tries it again. The loop
        // still goes on to the other register.
        enable.changed = pci_call_failed();
        if (enable.changed) failure = Error::pci_write_failed;
    }
    return failure;
}

void smbus_kill() {
    // A kill that was cut short leaves `killing` set, and the next call repeats the whole sequence
    // even if the host no longer reads as busy.
    if (!switched_on || !(killing || inb(smbus_base + host_status) & status_busy)) return;
    trace_host("Killing SMB transaction\n");
    killing = true;
    outb(smbus_base + host_control, control_kill);
    kolmu_delay(1);
    outb(smbus_base + host_control, 0);
    outb(smbus_base + host_status, status_killed);
    killing = false;
}

SmbusFailure smbus_write_byte(uint8_t slave, uint8_t command, uint8_t data) {
    return write_data(byte_data, slave, command, data);
}

SmbusFailure smbus_write_word(uint8_t slave, uint8_t command, uint16_t data) {
    return write_data(word_data, slave, command, data);
}

SmbusFailure smbus_read_byte(uint8_t slave, uint8_t command, uint8_t& data) {
    // Starts from the caller's byte, so that a transfer refused before its start hands the same
    // value back.
    uint16_t word = data;
    const SmbusFailure failure = read_data(byte_data, slave, command, word);
    data = word;
    return failure;
}

SmbusFailure smbus_read_word(uint8_t slave, uint8_t command, uint16_t& data) {
    return read_data(word_data, slave, command, data);
}
