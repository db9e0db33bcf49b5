/*
 * Finds the configured ZIP drive among four ATA positions and sends it commands through its I/O
 * ports. zip_select has to come first, because it fills the position that the other routines
 * share.
 */
#include "modules/storage/dskchk/zip_drive.h"

#include "modules/storage/dskchk/messages.h"
#include "modules/storage/dskchk/settings.h"
#include "runtime/poll.h"
#include "runtime/ports.h"
#include "runtime/text.h"

namespace {

constexpr uint16_t ata_error = 1;
constexpr uint16_t ata_device_head = 6;
// Status and command share offset 7: a read gives the status, a write starts a command. For a base
// of 0x1F0 both are port 0x1F7.
constexpr uint16_t ata_status = 7;
constexpr uint16_t ata_command = 7;

constexpr uint8_t ata_status_busy = 0x80;
constexpr uint8_t ata_error_no_media = 0x02;
constexpr uint8_t ata_get_media_status = 0xDA;
constexpr uint8_t ata_media_eject = 0xED;

constexpr uint16_t busy_seconds = 15;

struct Position {
    const char* name;
    uint16_t cmd_blk;
    uint8_t dev_head;
};

constexpr Position positions[] = {
    {"PRIMARY_MASTER", 0x1F0, 0x00},
    {"PRIMARY_SLAVE", 0x1F0, 0x10},
    {"SECONDARY_MASTER", 0x170, 0x00},
    {"SECONDARY_SLAVE", 0x170, 0x10},
};

Position zip;

bool wait_until_idle() {
    trace("Waiting for BSY\n");
    if (poll_until(Timeout(busy_seconds), [] { return !(inb(zip.cmd_blk + ata_status) & ata_status_busy); }))
        return true;
    report_test_error(Error::zip_busy, busy_seconds);
    return false;
}

// The device is chosen before the command is written, because master and slave share the same
// ports. True means only that the command was issued, not that the drive has finished it.
bool send_command(uint8_t command) {
    if (!wait_until_idle()) return false;
    outb(zip.cmd_blk + ata_device_head, zip.dev_head);
    outb(zip.cmd_blk + ata_command, command);
    return true;
}

}  // namespace

TestResult zip_select() {
    for (const Position& position : positions) {
        if (!same_text_ignoring_case(settings.zip_drive, position.name)) continue;
        zip = position;
        trace("Target drive is %s\ncmd_blk = 0x%.4X, dev_head = 0x%.2X\n", settings.zip_drive, zip.cmd_blk,
              zip.dev_head);
        return test_passed;
    }
    return report_test_error(Error::bad_zip_drive, settings.zip_drive);
}

std::optional<bool> zip_media_present() {
    // The second wait lets the command finish, since the error register holds its result only once
    // BSY has cleared.
    if (!send_command(ata_get_media_status) || !wait_until_idle()) return {};
    return !(inb(zip.cmd_blk + ata_error) & ata_error_no_media);
}

TestResult zip_eject() { return passed_if(send_command(ata_media_eject)); }
