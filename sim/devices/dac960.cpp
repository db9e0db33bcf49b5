/*
 * Models the controller as a window of 128 ports with a 16-byte mailbox at its start. Ringing the
 * local doorbell schedules a completion on the board's clock, and the command is carried out only
 * when that falls due, working directly on the host's memory. Its status then overwrites the
 * mailbox's last three bytes and raises the system doorbell and, if enabled, the interrupt. One
 * command runs at a time, and a reset drops it.
 */
#include "sim/devices/dac960.h"

namespace sim {
namespace {

constexpr uint8_t status_identifier = 0x0D, local_doorbell = 0x40, system_doorbell = 0x41,
                  interrupt_enable = 0x43;
constexpr uint8_t new_command = 0x01, status_taken = 0x02, reset_bit = 0x08;
constexpr uint8_t interrupt_line = 0x3C;

enum Opcode : uint8_t {
    direct_command = 0x04,
    get_enquiry = 0x05,
    read_rom_configuration = 0x07,
    get_enquiry2 = 0x1C,
    read_flash = 0x20,
    switch_diag_mode = 0x31,
    start_diagnostic = 0x32,
};

enum Status : uint16_t { good = 0x0000, drive_error = 0x0001, no_drive = 0x000E, unknown_command = 0x0104 };

constexpr Time command_time = 300 * microsecond;

uint32_t little_endian(std::span<const uint8_t> bytes, size_t offset, int size) {
    uint32_t value = 0;
    while (size-- > 0) value = value << 8 | bytes[offset + size];
    return value;
}

void put_dword(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = value >> 8 * i;
}

}  // namespace

Dac960::Dac960(Board& board) : PciFunction(board, {0, 12}, 0x1069, 1), flash(256 * kib), board_(board) {
    set(0x08, 4, 0x01040002);  // a RAID controller of revision 2
    set(0x10, 4, io_base | 1);
    set(interrupt_line, 1, 10);
    for (size_t i = 0; i < flash.size(); ++i) flash[i] = i * i % 251;
    board.ports.map(
        io_base, 0x80, [this](uint16_t offset) { return read(offset); },
        [this](uint16_t offset, uint8_t value) { write(offset, value); });
}

uint8_t Dac960::read(uint8_t offset) const {
    if (offset < mailbox_.size()) return mailbox_[offset] & ~mailbox_stuck_low[offset];
    // A jammed mailbox reads as 01h, a new-command bit that stays up. Otherwise the bit reads 0 at
    // once, since a command is taken during the write itself.
    if (offset == local_doorbell) return mailbox_jammed | (board_.clock.now() < reset_ends_ ? reset_bit : 0);
    if (offset == system_doorbell) return doorbell_stuck || (status_ready_ && !doorbell_silent);
    return offset == interrupt_enable && interrupt_enabled_;
}

void Dac960::write(uint8_t offset, uint8_t value) {
    if (offset < mailbox_.size()) mailbox_[offset] = value;
    // The order counts when one write sets several bits: the old status is taken before a new
    // command starts, and a reset comes last and cancels that command.
    if (offset == local_doorbell && value & status_taken) status_untaken_ = false;
    if (offset == local_doorbell && value & new_command) take_command();
    if (offset == local_doorbell && value & reset_bit) reset();
    if (offset == system_doorbell && value & 1) status_ready_ = false;
    if (offset == interrupt_enable) interrupt_enabled_ = value & 1;
    update_interrupt();
}

void Dac960::take_command() {
    if (completion_) throw RunError("the RAID controller got a command while it was running one");
    if (mailbox_jammed || unanswered_opcodes.contains(mailbox_[0])) return;
    const Time duration = mailbox_[0] == start_diagnostic ? diagnostic_time : command_time;
    // The copy keeps the command as it was when the doorbell rang, whatever the host writes to the
    // mailbox before the completion.
    completion_ = board_.clock.after(duration, [this, command = mailbox_] {
        completion_.reset();
        const auto forced = forced_status.find(command[1]);
        // An `identifier_error` of 01h turns identifier 12h into 13h, while a forced status is
        // looked up by the true one.
        post_status(command[1] ^ identifier_error,
                    forced != forced_status.end() ? forced->second : execute(command));
    });
}

// Status 0104h goes out as 04h at 0Eh and 01h at 0Fh.
void Dac960::post_status(uint8_t identifier, uint16_t status) {
    mailbox_[status_identifier] = identifier;
    mailbox_[status_identifier + 1] = status;
    mailbox_[status_identifier + 2] = status >> 8;
    status_ready_ = status_untaken_ = true;
    update_interrupt();
}

void Dac960::foreign_interrupt() { board_.get<Pic>().pulse(config[interrupt_line]); }

void Dac960::reset() {
    if (completion_) board_.clock.cancel(*completion_);
    completion_.reset();
    // The interrupt line falls when write() goes on to update_interrupt(); the interrupt enable
    // keeps its value.
    status_ready_ = status_untaken_ = diag_mode_ = false;
    reset_ends_ = board_.clock.now() + 5 * second;
    ++resets;
}

// The line follows the ready flag itself, so `doorbell_silent` hides a status but not its
// interrupt. The number comes from configuration space, and one of 16 or more, such as FFh, drives
// no line.
void Dac960::update_interrupt() {
    const uint8_t line = config[interrupt_line];
    if (line < 16) board_.get<Pic>().set_line(line, status_ready_ && interrupt_enabled_);
}

uint16_t Dac960::execute(const Mailbox& command) {
    // Byte 1 is the identifier and the mode at once: 55h enters diagnostic mode, and any other
    // value leaves it.
    if (command[0] == switch_diag_mode) {
        diag_mode_ = command[1] == enter_diag_mode;
        return good;
    }
    // Diagnostic mode refuses the ordinary commands; outside it, start_diagnostic falls to the
    // default below.
    if (diag_mode_)
        return command[0] == start_diagnostic ? run_diagnostic(command) : uint16_t{unknown_command};

    Memory& memory = board_.memory;
    const uint32_t buffer = little_endian(command, 8, 4);
    switch (command[0]) {
        case direct_command: return run_direct_command(buffer);
        case get_enquiry: memory.write_bytes(buffer, enquiry()); break;
        case get_enquiry2: memory.write_bytes(buffer, enquiry2()); break;
        case read_rom_configuration: memory.write_bytes(buffer, rom_configuration()); break;
        // Bytes 2 and 3 hold the length, 4 to 7 the flash offset, which wraps: 2 bytes from 3FFFFh
        // are the last and the first.
        case read_flash:
            for (uint32_t i = 0; i < little_endian(command, 2, 2); ++i)
                memory.write8(buffer + i, flash[(little_endian(command, 4, 4) + i) % flash.size()]);
            break;
        default: return unknown_command;
    }
    return good;
}

// The status holds the diagnostic's code in its high byte and the verdict in its low one.
uint16_t Dac960::run_diagnostic(const Mailbox& command) {
    constexpr uint8_t tx_logic = 0x10, loopback = 0x14;
    const uint8_t code = command[2];
    // Logged first, because the verdict looks up this last entry: code 14h on channel 1 gives
    // 1401h if it fails, 1400h if not.
    diagnostics_run.emplace_back(code, command[4]);
    if (code == tx_logic || code == loopback)
        board_.memory.write_bytes(little_endian(command, 8, 4), std::vector<uint8_t>(8 * kib, 0xA5));
    return code << 8 | failing_diagnostics.contains(diagnostics_run.back());
}

// The record is 22 bytes with the sense data right behind: drive at 0, direction at 1, transfer
// length at 2, buffer at 4, command length at 8, sense length at 9 and the SCSI command from 10
// on.
uint16_t Dac960::run_direct_command(uint32_t record) {
    constexpr uint8_t from_drive = 0x01;
    constexpr size_t sense_offset = 22;
    Memory& memory = board_.memory;
    const std::vector<uint8_t> dcdb = memory.read_bytes(record, sense_offset);
    const auto drive = drives.find(dcdb[0]);
    if (drive == drives.end()) return no_drive;

    const uint32_t length = little_endian(dcdb, 2, 2);
    const uint32_t buffer = little_endian(dcdb, 4, 4);
    std::vector<uint8_t> data = memory.read_bytes(buffer, length);
    if (const uint8_t sense_key = drive->second.execute(std::span(dcdb).subspan(10, dcdb[8]), data)) {
        std::vector<uint8_t> sense = {0x70, 0, sense_key};
        sense.resize(dcdb[9]);
        memory.write_bytes(record + sense_offset, sense);
        return drive_error;
    }
    // Holds the transfer to the length asked for, whatever the drive left in `data`; a short
    // answer is filled up with zeros.
    data.resize(length);
    if (dcdb[1] & from_drive) memory.write_bytes(buffer, data);
    return good;
}

std::vector<uint8_t> Dac960::enquiry() const {
    std::vector<uint8_t> data(0x38);
    data[0x00] = system_drives.size();
    data[0x28] = firmware_minor;
    data[0x29] = firmware_major;
    data[0x2C] = offline_drives;
    data[0x30] = critical_drives;
    data[0x34] = garbled_counts ? 0xFF : dead_drives.size();
    // Each dead drive adds target and channel behind the fixed 38h bytes: 13h gives 03h, 01h. A
    // garbled count leaves this list true.
    for (const uint8_t drive : dead_drives) {
        data.push_back(drive & 0x0F);
        data.push_back(drive >> 4);
    }
    return data;
}

std::vector<uint8_t> Dac960::enquiry2() const {
    std::vector<uint8_t> data(0x40);
    data[0x0C] = channels;
    data[0x0E] = targets;
    put_dword(data, 0x18, cache_bytes);
    return data;
}

// The reply is 4 + 8 × 420 = 3364 bytes however many drives there are. The checked at() throws on
// a ninth drive before the unchecked writes of its record.
std::vector<uint8_t> Dac960::rom_configuration() const {
    constexpr size_t record_size = 420, arm_size = 12;
    std::vector<uint8_t> data(4 + 8 * record_size);
    data[0] = system_drives.size();
    size_t record = 4;
    for (const SystemDrive& drive : system_drives) {
        data.at(record + 1) = drive.level_and_cache;
        data[record + 2] = garbled_counts ? 0xFF : 1;
        data[record + 4] = garbled_counts ? 0xFF : drive.arm_blocks.size();
        // The first record starts at 4, so the blocks of its second arm lie at 4 + 8 + 12 + 8 =
        // 32.
        for (size_t arm = 0; arm < drive.arm_blocks.size(); ++arm)
            put_dword(data, record + 8 + arm * arm_size + 8, drive.arm_blocks[arm]);
        record += record_size;
    }
    return data;
}

void Dac960::record_state(MachineState& state) const {
    state["RAID interrupt enable"] = interrupt_enabled_;
    state["RAID diagnostic mode"] = diag_mode_;
    state["RAID command running"] = completion_.has_value();
    state["RAID status not taken"] = status_untaken_;
}

}  // namespace sim
