/*
 * Emulates one BIOS hard disk on interrupt 13h, with sectors kept in a sparse map and faults
 * injected from tables. The interrupt handler checks the drive number and any fault set for the
 * function, then serve decodes the registers and picks the operation. Reads, writes and verifies
 * go through transfer, which takes one sector at a time from transfer_sector; format works on a
 * whole track. The status returned ends up in AH, and carry is set when it is not 0.
 */
#include "sim/bios/fixed_disk.h"

namespace sim {
namespace {

constexpr uint8_t ok = 0x00, bad_command = 0x01, sector_not_found = 0x04, dma_boundary = 0x09,
                  bad_sector = 0x0A;
constexpr uint8_t corrected = 0x11, not_ready = 0xAA;
constexpr Time track_time = 10 * millisecond;

template <typename Key>
uint8_t status_of(const std::map<Key, uint8_t>& faults, const Key& key) {
    return faults.contains(key) ? faults.at(key) : ok;
}

}  // namespace

FixedDisk::FixedDisk(Board& board, int index) : board_(board) {
    board.firmware.serve_interrupt(0x13, [=, this](Call& call) {
        if (call.dl != 0x80 + index) return false;
        const uint8_t fault = status_of(function_status, call.ah);
        // An injected fault skips serve, so the call moves no data and takes no simulated time.
        const uint8_t status = fault != ok ? fault : serve(call);
        call.ah = status;
        call.set_carry(status != ok);
        return true;
    });
}

uint8_t FixedDisk::serve(Call& call) {
    // The top two bits of CL are bits 8 and 9 of the cylinder: CH = 2Ch and CL = 41h give cylinder
    // 12Ch (300), sector 1.
    const SectorAddress address = {(call.cl & 0xC0) << 2 | call.ch, call.dh, call.cl & 0x3F};
    switch (call.ah) {
        case reset:
        case ready:
        case diagnostic: return ok;
        case read:
        case write:
        case verify: return transfer(call, address);
        case format_track: return format(call, address);
        case parameters:
            call.ch = cylinders - 1;
            // Packs the highest cylinder the way serve unpacks it: for 300 cylinders, 299 is 12Bh,
            // so CH = 2Bh and CL = 40h | 17 = 51h.
            call.cl = sectors | ((cylinders - 1) >> 2 & 0xC0);
            call.dh = heads - 1;
            return ok;
        case extensions:
            if (!has_extensions || call.bx != 0x55AA) return bad_command;
            call.bx = 0xAA55;
            call.cx = 0x0001;
            return ok;
        default: return bad_command;
    }
}

uint8_t FixedDisk::transfer(Call& call, SectorAddress address) {
    board_.clock.advance(track_time);
    if (!has_media) return not_ready;
    // A buffer may end exactly on a 64 KiB boundary but not cross it: at offset FE00h one sector
    // fits and two fail. Verify is exempt because it moves no data.
    if (call.ah != verify && call.es_bx() % 0x10000 + call.al * sizeof(Sector) > 0x10000) return dma_boundary;
    uint8_t result = ok;
    // The sector number does not run on into the next head. Two sectors from sector 17 of 17
    // transfer the first and then fail with 04h.
    for (int i = 0; i < call.al; ++i, ++address.sector) {
        const uint8_t status = transfer_sector(call.ah, address, call.es_bx() + i * sizeof(Sector));
        if (status != ok) result = status;
        // A corrected error lets the transfer go on, and its status survives later good sectors;
        // other errors stop it, with the earlier sectors already moved.
        if (status != ok && status != corrected) break;
    }
    return result;
}

uint8_t FixedDisk::transfer_sector(uint8_t function, SectorAddress address, uint32_t buffer) {
    if (address.cylinder >= cylinders || address.head >= heads || address.sector < 1 ||
        address.sector > sectors) {
        return sector_not_found;
    }
    if (flagged_bad.contains({address.cylinder, address.head})) return bad_sector;
    // Taking the entry out of the map makes a retry of the same sector succeed. No data moves on
    // this access, whatever the status.
    if (auto once = status_once.extract(address)) return once.mapped();
    const uint8_t status = status_of(function == write ? write_status : read_status, address);
    if (status != ok && status != corrected) return status;

    if (function == write) {
        // The caller still sees success, and `written` records the track where the data landed,
        // not the one asked for.
        if (misdirected.contains(address)) address = misdirected[address];
        std::ranges::copy(board_.memory.read_bytes(buffer, sizeof(Sector)), data[address].begin());
        written.insert({address.cylinder, address.head});
    } else if (function == read) {
        // Looks before indexing, so that reading an unwritten sector adds no entry to `data`. The
        // flip below changes this copy and leaves the stored sector intact.
        Sector sector = data.contains(address) ? data[address] : Sector{};
        if (flipped_byte.contains(address)) sector.at(flipped_byte[address]) ^= 0xFF;
        board_.memory.write_bytes(buffer, sector);
    }
    return status;
}

// The buffer lists a flag and a number for each sector.
uint8_t FixedDisk::format(Call& call, SectorAddress address) {
    if (address.cylinder >= cylinders || address.head >= heads) return sector_not_found;
    bool all_bad = true;
    for (int i = 0; i < sectors; ++i) {
        // The track becomes bad only if the flag of every sector is 80h; a single other flag
        // clears an earlier mark.
        all_bad = all_bad && call.memory.read8(call.es_bx() + 2 * i) == 0x80;
        // Erases by the number listed in the buffer, not by position, so an interleaved order
        // works and a sector not listed keeps its data.
        data.erase({address.cylinder, address.head, call.memory.read8(call.es_bx() + 2 * i + 1)});
    }
    written.insert({address.cylinder, address.head});
    flagged_bad.erase({address.cylinder, address.head});
    if (all_bad) flagged_bad.insert({address.cylinder, address.head});
    return ok;
}

}  // namespace sim
