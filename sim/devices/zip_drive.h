// The media commands of an ATA ZIP drive. Its data goes through the BIOS disk that it is given.
#pragma once

#include "sim/bios/fixed_disk.h"

namespace sim {

// Handles one command at a time: a command written to the selected drive settles its result at
// once, but 2 ms of busy hide it, and writes are dropped meanwhile.
class ZipDrive : public Device {
public:
    ZipDrive(Board& board, FixedDisk& disk, uint16_t command_block, bool slave)
        : clock_(board.clock), disk_(disk), slave_(slave) {
        board.ports.map(
            command_block, 8, [this](uint16_t offset) { return read(offset); },
            [this](uint16_t offset, uint8_t value) { write(offset, value); });
    }

    bool stuck_busy = false;
    int ejections = 0;

private:
    enum Register { error = 1, device_head = 6, status_and_command = 7 };
    enum Command { get_media_status = 0xDA, media_eject = 0xED };
    static constexpr uint8_t busy = 0x80, ready = 0x50, no_media = 0x02, aborted = 0x04,
                             slave_selected = 0x10;

    // While the drive is busy every register reads as the status.
    uint8_t read(uint16_t offset) const {
        if (stuck_busy || clock_.now() < busy_until_) return busy;
        if (!selected_) return 0;
        // A result other than 0 sets bit 0, so the status is 51h after a failed command and 50h
        // after a good one.
        return offset == error ? error_ : ready | (error_ != 0);
    }

    void write(uint16_t offset, uint8_t value) {
        if (read(status_and_command) & busy) return;
        // With bit 4 set, only a drive built as the slave takes the commands that follow.
        if (offset == device_head) selected_ = bool(value & slave_selected) == slave_;
        if (offset != status_and_command || !selected_) return;
        busy_until_ = clock_.now() + 2 * millisecond;
        // Worked out before the media is removed, so an eject that finds media succeeds, and a
        // get_media_status on the empty drive then gives 02h.
        error_ = value != get_media_status && value != media_eject ? aborted : disk_.has_media ? 0 : no_media;
        if (value == media_eject && disk_.has_media) {
            disk_.has_media = false;
            ++ejections;
        }
    }

    Clock& clock_;
    FixedDisk& disk_;
    bool slave_;
    bool selected_ = false;
    uint8_t error_ = 0;
    Time busy_until_ = 0;
};

}  // namespace sim
