/*
 * Turns each drive operation into a direct command that the controller runs. An operation fills
 * the shared dac_dcdb through build, reads and writes then add their block numbers, and run hands
 * the record over. Replies land in static buffers and are copied or byte-swapped for the caller.
 * Because there is one record, sense_lines must be called before the next command replaces the
 * sense data.
 */
#include "modules/storage/raidchk/scsi.h"

#include "modules/storage/raidchk/dac960.h"
#include "modules/storage/raidchk/messages.h"
#include "runtime/text.h"

namespace {

// The record of a direct command. The controller fills in the sense data.
struct Dcdb {
    DriveAddress drive;
    uint8_t flags;
    uint16_t length;
    uint32_t buffer;
    uint8_t command_length;
    uint8_t sense_length;
    uint8_t command[12];
    uint8_t sense[66];
};

constexpr uint8_t data_from_drive = 0xA1;
constexpr uint8_t data_to_drive = 0xA2;
constexpr uint8_t no_data = 0x20;

struct ScsiCommand {
    uint8_t flags;
    uint8_t command_length;
    uint8_t sense_length;
    uint8_t bytes[5];  // the rest are 0
};

constexpr uint8_t inquiry_size = 36;
constexpr uint8_t direct_access_device = 0x00;

constexpr ScsiCommand inquiry_command = {data_from_drive, 6, 0x14, {0x12, 0, 0, 0, inquiry_size}};
constexpr ScsiCommand read_capacity_command = {data_from_drive, 10, 0x24, {0x25}};
constexpr ScsiCommand read_command = {data_from_drive, 10, 0x24, {0x28}};
constexpr ScsiCommand write_command = {data_to_drive, 10, 0x24, {0x2A}};
constexpr ScsiCommand start_unit_command = {no_data, 6, 0x08, {0x1B, 0, 0, 0, 0x01}};
constexpr ScsiCommand test_unit_ready_command = {no_data, 6, 0x08, {0x00}};

constexpr uint8_t read_capacity_id = 0x70;
constexpr uint8_t start_unit_id = 0x39;
constexpr uint8_t test_unit_ready_id = 0x40;

// Not on the stack: a controller that answers late still writes here.
Dcdb dac_dcdb;
struct {
    uint8_t device_type;
    uint8_t unused[7];
    char vendor[8];
    char model[16];
    char revision[4];
} inquiry_data;
uint32_t capacity_data[2];

static_assert(sizeof inquiry_data == inquiry_size);

void build(const ScsiCommand& command, DriveAddress drive, FarPtr buffer = {}, uint16_t length = 0) {
    // Replaces the whole record, so sense bytes of the previous command are cleared as well.
    dac_dcdb = {
        drive, command.flags, length, buffer.linear(), command.command_length, command.sense_length, {}, {}};
    // Must follow the assignment above, which zeroes all 12 command bytes; only the first five are
    // filled here.
    memcpy(dac_dcdb.command, command.bytes, sizeof command.bytes);
}

bool run(uint8_t id, uint16_t pause_ticks = 0) {
    return dac_run_command({CommandType::direct, DAC_CMD_DCDB, id, to_far(&dac_dcdb)}, pause_ticks);
}

bool run_transfer(const ScsiCommand& command, const Transfer& transfer, FarPtr buffer, uint8_t id) {
    // The limit of 64 blocks gives 32768 bytes, which fits the 16-bit length. With 128 blocks it
    // would wrap to 0.
    build(command, transfer.drive, buffer, transfer.blocks * block_size);
    // SCSI wants the highest byte first: block 0x00012345 has to lie in memory as 00 01 23 45.
    const uint32_t first_block = __builtin_bswap32(transfer.first_block);
    memcpy(&dac_dcdb.command[2], &first_block, sizeof first_block);
    // The low byte of a two-byte count. Byte 7, the high one, stays 0, which is enough for
    // transfer_blocks.
    dac_dcdb.command[8] = transfer.blocks;
    return run(id);
}

}  // namespace

std::optional<DriveIdentity> scsi_inquiry(DriveAddress drive, uint8_t id, uint16_t pause_ticks) {
    // Cleared first, so that a short answer cannot show the previous drive's names.
    inquiry_data = {};
    build(inquiry_command, drive, to_far(&inquiry_data), sizeof inquiry_data);
    const bool answered = run(id, pause_ticks);
    // The pause is kept after a failed command too, hence the check of `answered` only afterwards.
    if (pause_ticks) kolmu_delay(pause_ticks);
    if (!answered) return std::nullopt;

    DriveIdentity identity = {};
    identity.is_disk = inquiry_data.device_type == direct_access_device;
    // The drive's texts have no terminator. Each target is one byte longer and starts zeroed, so 8
    // characters in vendor[9] still end properly.
    memcpy(identity.vendor, inquiry_data.vendor, sizeof inquiry_data.vendor);
    memcpy(identity.model, inquiry_data.model, sizeof inquiry_data.model);
    memcpy(identity.revision, inquiry_data.revision, sizeof inquiry_data.revision);
    return identity;
}

std::optional<uint32_t> scsi_read_last_block(DriveAddress drive) {
    capacity_data[0] = 0;
    build(read_capacity_command, drive, to_far(capacity_data), sizeof capacity_data);
    if (!run(read_capacity_id)) return std::nullopt;
    // The number of the last block, not a count: 0x000FFFFF means 1048576 blocks.
    return __builtin_bswap32(capacity_data[0]);
}

bool scsi_test_unit_ready(DriveAddress drive) {
    build(test_unit_ready_command, drive);
    return run(test_unit_ready_id);
}

bool scsi_read(const Transfer& transfer, FarPtr buffer, uint8_t id) {
    return run_transfer(read_command, transfer, buffer, id);
}

bool scsi_write(const Transfer& transfer, FarPtr buffer) {
    return run_transfer(write_command, transfer, buffer, transfer_id);
}

ShortText sense_lines() {
    const uint8_t* sense = dac_dcdb.sense;
    return ShortText("Request Sense Data = %x %x %x %x  \nRequest Sense Data = %x %x %x %x  \n", sense[0],
                     sense[1], sense[2], sense[3], sense[4], sense[5], sense[6], sense[7]);
}

void dac_start_unit(DriveAddress drive) {
    build(start_unit_command, drive);
    if (!run(start_unit_id)) {
        // The temporary text lives until the call of report has ended, so the pointer stays valid
        // throughout.
        report(failure::start_unit, sense_lines().text(), drive);
    } else if (!scsi_test_unit_ready(drive)) {
        report(failure::unit_not_ready, sense_lines().text(), drive);
    }
}
