/*
 * Runs SCSI commands against a drive whose blocks live in a map. execute() answers an inquiry even
 * from a stopped drive, then checks the motor, and after that takes the commands that need a disk.
 * Reads and writes go on to transfer(), which moves whole blocks between the caller's buffer and
 * the map.
 */
#include "sim/devices/scsi_drive.h"

#include <algorithm>

namespace sim {
namespace {

enum Opcode : uint8_t {
    test_unit_ready = 0x00,
    inquiry = 0x12,
    start_unit = 0x1B,
    read_capacity = 0x25,
    read_10 = 0x28,
    write_10 = 0x2A,
};

enum SenseKey : uint8_t { good = 0, not_ready = 2, medium_error = 3, illegal_request = 5, data_protect = 7 };

// The field has a fixed width: "OSPREY" in 8 gets two spaces, and a longer text is cut.
void append_padded(std::vector<uint8_t>& data, std::string text, size_t width) {
    text.resize(width, ' ');
    data.insert(data.end(), text.begin(), text.end());
}

uint32_t big_endian(std::span<const uint8_t> bytes) {
    uint32_t value = 0;
    for (const uint8_t byte : bytes) value = value << 8 | byte;
    return value;
}

}  // namespace

uint8_t ScsiDrive::execute(std::span<const uint8_t> command, std::vector<uint8_t>& data) {
    if (command[0] == inquiry) {
        // The 31 counts the bytes that follow the fifth: 3 here and 8 + 16 + 4 of text.
        data = {type, 0, 2, 2, 31, 0, 0, 0};
        append_padded(data, vendor, 8);
        append_padded(data, model, 16);
        append_padded(data, revision, 4);
        return good;
    }
    // This comes before the motor check, so a start command finds its own effect there and
    // succeeds if the motor works.
    if (command[0] == start_unit) spinning = command[4] & 1;
    if (!spinning || !motor_works) return not_ready;
    if (command[0] == start_unit || command[0] == test_unit_ready) return good;
    if (type != disk || command.size() != 10) return illegal_request;
    if (command[0] == read_10 || command[0] == write_10) return transfer(command, data);
    if (command[0] != read_capacity) return illegal_request;

    data.clear();
    // The reply gives the number of the last block, not how many there are: 999 goes out as 00 00
    // 03 E7, then 512 as 00 00 02 00.
    for (const uint32_t value : {last_block, uint32_t{block_size}}) {
        for (int shift = 24; shift >= 0; shift -= 8) data.push_back(value >> shift);
    }
    return good;
}

uint8_t ScsiDrive::transfer(std::span<const uint8_t> command, std::vector<uint8_t>& data) {
    const uint32_t first = big_endian(command.subspan(2, 4));
    const uint32_t count = big_endian(command.subspan(7, 2));
    // The sum has 64 bits, so a first block near the top of the range cannot wrap round. With last
    // block 999, two blocks from 998 pass and three do not. A read also needs its buffer at full
    // size beforehand.
    if (uint64_t{first} + count > uint64_t{last_block} + 1 || data.size() != count * block_size)
        return illegal_request;
    if (command[0] == write_10 && write_protected) return data_protect;

    auto at = data.begin();
    for (uint32_t block = first; block != first + count; ++block, at += block_size) {
        if (command[0] == write_10) {
            std::copy_n(at, block_size, written[block].begin());
            // The flipped bit is in the stored copy; the caller's data stays as it was.
            if (block == corrupting_block) written[block].back() ^= 0x10;
            continue;
        }
        // Blocks before this one are already copied and counted. Writes never get here, so the
        // block can still be written.
        if (block == unreadable_block) return medium_error;
        ++reads[block];
        std::fill_n(at, block_size, 0);
        // A block that was never written reads as zeros, and contains() keeps the read from adding
        // it to the map.
        if (written.contains(block)) std::ranges::copy(written[block], at);
    }
    return good;
}

}  // namespace sim
