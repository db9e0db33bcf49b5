// A device on a SCSI bus, with the few commands that identify, start, read and write it.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

struct ScsiDrive {
    static constexpr size_t block_size = 512;
    static constexpr uint8_t disk = 0x00, processor = 0x03;

    uint8_t type = disk;
    std::string vendor = "OSPREY";
    std::string model = "FD2100W";
    std::string revision = "A104";
    uint32_t last_block = 999;

    bool spinning = true;
    bool motor_works = true;
    std::optional<uint32_t> unreadable_block = {};
    std::optional<uint32_t> corrupting_block = {};  // stores one bit wrongly
    bool write_protected = false;

    // The blocks that were ever written, and how often each block was read.
    std::map<uint32_t, std::array<uint8_t, block_size>> written = {};
    std::map<uint32_t, int> reads = {};

    // `data` is what goes to the drive, and becomes what comes from it. Gives the sense key; 0 is success.
    uint8_t execute(std::span<const uint8_t> command, std::vector<uint8_t>& data);

private:
    uint8_t transfer(std::span<const uint8_t> command, std::vector<uint8_t>& data);
};

}  // namespace sim
