/*
 * Calls the BIOS disk interrupt for the drive in the settings and turns each answer into a status.
 * Every call goes through call_disk, which checks the drive number and reads the carry flag;
 * call_on_track first packs cylinder, head, sector and buffer into the registers. The public
 * functions add what is special to a service, such as accepting corrected data or unpacking the
 * geometry.
 */
#include "modules/storage/dskchk/bios_disk.h"

#include "modules/storage/dskchk/messages.h"
#include "modules/storage/dskchk/settings.h"
#include "runtime/far_call.h"

namespace {

constexpr uint8_t disk_interrupt = 0x13;
constexpr uint8_t first_fixed_disk = 0x80;

// CL holds the sector, and above it bits 8 and 9 of the cylinder.
constexpr uint8_t sector_field = 0x3F;
constexpr uint8_t cylinder_field = 0xC0;

uint8_t call_disk(DiskFunction function, Registers& registers) {
    // A larger number would wrap round to a diskette or to another fixed disk.
    if (settings.drive_number >= first_fixed_disk) return disk_sense_failed;
    registers.ah = function;
    registers.dl = first_fixed_disk + settings.drive_number;
    call_interrupt(disk_interrupt, registers);
    if (!registers.carry()) return disk_ok;
    // A carry flag with AH at 0 would look like success, so it becomes disk_sense_failed.
    return registers.ah != disk_ok ? registers.ah : uint8_t{disk_sense_failed};
}

uint8_t call_on_track(DiskFunction function, Track track, uint8_t first_sector, uint8_t count,
                      FarPtr buffer) {
    Registers registers;
    registers.al = count;
    registers.ch = track.cylinder;
    // Cylinder 700 is 0x2BC: CH takes 0xBC and CL takes 0x80 above the sector, so sector 1 gives
    // 0x81.
    registers.cl = first_sector | (track.cylinder >> 2 & cylinder_field);
    registers.dh = track.head;
    registers.es = buffer.segment;
    registers.bx = buffer.offset;
    return call_disk(function, registers);
}

}  // namespace

uint8_t hd_bios_call(DiskFunction function) {
    Registers registers;
    return call_disk(function, registers);
}

uint8_t hd_transfer(DiskFunction function, Track track, uint8_t first_sector, uint8_t count, FarPtr buffer) {
    const uint8_t status = call_on_track(function, track, first_sector, count, buffer);
    return status == disk_corrected && settings.ignore_correctable ? uint8_t{disk_ok} : status;
}

uint8_t hd_format_as_bad(Track track, uint8_t sectors, FarPtr buffer) {
    constexpr uint8_t bad_sector_flag = 0x80;
    constexpr uint16_t address_fields = 64;
    // Each word is stored low byte first, the flag and then the sector number: 0x80, 0x01 for
    // sector 1. All 64 entries are written whatever `sectors` is, so the buffer must have room for
    // 128 bytes.
    for (uint16_t i = 0; i < address_fields; ++i)
        far_write_word(buffer + 2 * i, (i + 1) << 8 | bad_sector_flag);
    return call_on_track(disk_format, track, 1, sectors, buffer);
}

uint8_t hd_read_geometry(Geometry& geometry) {
    Registers registers;
    // AH is looked at as well, since the status for missing parameters counts as a failure even
    // with the carry flag clear.
    if (call_disk(disk_parameters, registers) != disk_ok || registers.ah == disk_no_parameters)
        return disk_sense_failed;
    // The reverse of the packing in call_on_track: CL 0x91 with CH 0xBC gives cylinder 700 and 17
    // sectors.
    geometry.max_cylinder = (registers.cl & cylinder_field) << 2 | registers.ch;
    geometry.max_head = registers.dh;
    geometry.sectors = registers.cl & sector_field;
    // A zero in any field is a failure, so a drive whose highest head is 0 is refused. `geometry`
    // has been overwritten by then.
    return geometry.max_cylinder && geometry.max_head && geometry.sectors ? disk_ok : disk_sense_failed;
}

bool hd_has_extensions() {
    constexpr uint16_t question = 0x55AA, answer = 0xAA55, packet_access = 0x0001;
    Registers registers;
    registers.bx = question;
    const bool answered = call_disk(disk_extensions, registers) == disk_ok;
    trace("Check Extension Present (0x41) returned:\ncf = %u, ax = 0x%04X,  bx = 0x%04X, cx = 0x%04X\n",
          registers.carry(), registers.ax, registers.bx, registers.cx);
    // A clear carry flag is not enough: the BIOS must also have swapped the bytes of BX and offer
    // packet access in CX.
    return answered && registers.bx == answer && (registers.cx & packet_access);
}

TestResult report_bios_error(ErrorNumber error, DiskFunction function, uint8_t status, Track track,
                             uint16_t sector) {
    return report_test_error(error, function, hd_function_name(function), status, hd_status_name(status),
                             track.cylinder, track.head, sector);
}
