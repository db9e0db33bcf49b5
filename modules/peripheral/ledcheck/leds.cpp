/*
 * Lights the fault LED through a port bit and makes the access LEDs blink by working the drives
 * from the timer tick. For the fixed disk, plan_disk_activity must succeed first: it gets the
 * geometry from the BIOS and turns a sector count into a top position, from which walk_disk counts
 * down to zero in each burst. The start functions hand their burst to hook_ticks, and leds_off
 * uses the flags kept here to undo only what was started.
 */
#include "modules/peripheral/ledcheck/leds.h"

#include "common/module.h"
#include "common/system_ports.h"
#include "modules/peripheral/ledcheck/tick_hook.h"
#include "runtime/far_call.h"
#include "runtime/ports.h"

namespace {

constexpr uint16_t board_led_port = 0x0C05;
constexpr uint8_t fault_led_off = 0x02;

constexpr uint8_t cmos_floppy_types = 0x10;
constexpr uint16_t floppy_output_port = 0x3F2;
constexpr uint8_t floppy_motor_off = 0x0C;
constexpr uint8_t floppy_motor_on = 0x1C;

constexpr uint16_t disk_read_two_sectors = 0x0202;
constexpr uint16_t disk_get_parameters = 0x0800;
constexpr uint8_t first_fixed_disk = 0x80;
constexpr uint16_t default_sector_count = 25;

// In CL, the top two bits of the cylinder lie above the sector.
constexpr uint8_t cylinder_high_bits = 0xC0;
constexpr uint8_t sector_bits = 0x3F;

constexpr uint8_t disk_period_ticks = 6;
constexpr uint8_t floppy_period_ticks = 5;

struct DiskPosition {
    uint16_t head, cylinder, sector;
};

bool fault_led_lit;
bool blinking_floppy;
bool motor_running;
// Holds the highest head, cylinder and sector numbers. walk_disk uses both positions inside the
// timer interrupt, so they must be set before the ticks are hooked.
DiskPosition last_position;
DiskPosition top_position;
// Room for the two sectors of each read; nothing looks at the contents.
uint8_t sector_buffer[2 * 512];

Registers get_drive_parameters() {
    Registers registers(disk_get_parameters);
    registers.dl = first_fixed_disk;
    call_interrupt(disk_interrupt, registers);
    return registers;
}

// Keeps plan_disk_activity from dividing by zero when the BIOS reports a last sector of 0.
uint32_t as_divisor(uint32_t value) {
    if (value != 0) return value;
    kolmu_print(MSG_DETAIL, "Zero divisor, adjusting to 1\n");
    return 1;
}

uint16_t read_sector_count() {
    uint16_t count = default_sector_count;
    if (!kolmu_param_int("hard_drive_sectors", count))
        kolmu_print(MSG_DETAIL, "No HARD_DRIVE_SECTORS parameter in the configuration file.Setting to 25\n");
    return count;
}

// Counts down like an odometer, borrowing from the cylinder and then from the head. With a last
// sector of 17, cylinder 1 sector 0 is followed by cylinder 0 sector 17. The head needs no check,
// since walk_disk stops at all zeros and a borrow that gets this far finds it above 0.
void step_down(DiskPosition& at) {
    if (at.sector-- > 0) return;
    at.sector = last_position.sector;
    if (at.cylinder-- > 0) return;
    at.cylinder = last_position.cylinder;
    --at.head;
}

// Only the activity matters, so a read that fails is as good as any.
void walk_disk() {
    for (DiskPosition at = top_position; at.head || at.cylinder || at.sector; step_down(at)) {
        Registers registers(disk_read_two_sectors);
        registers.bx = near_offset(sector_buffer);
        registers.ch = at.cylinder;
        // CH takes the low eight bits of the cylinder and CL the other two: cylinder 0x234 puts
        // 0x34 in CH and 0x80 above the sector in CL.
        registers.cl = at.sector | (at.cylinder >> 2 & cylinder_high_bits);
        registers.dh = at.head;
        registers.dl = first_fixed_disk;
        call_interrupt(disk_interrupt, registers);
    }
}

// The floppy drive's LED follows its motor line.
void set_motor(bool on) {
    motor_running = on;
    outb(floppy_output_port, on ? floppy_motor_on : floppy_motor_off);
}

void toggle_motor() { set_motor(!motor_running); }

}  // namespace

// The port bit works inverted: clearing it lights the LED. The state is remembered so that
// leds_off leaves the port alone when the LED is already out.
void set_fault_led(bool on) {
    fault_led_lit = on;
    (on ? clear_port_bits : set_port_bits)(board_led_port, fault_led_off);
}

// The high half of this CMOS byte is the type of the first floppy drive, and 0 means none.
bool floppy_drive_fitted() { return cmos_read(cmos_floppy_types) >> 4 != 0; }

bool fixed_disk_fitted() { return get_drive_parameters().ah == 0; }

bool plan_disk_activity() {
    const Registers drive = get_drive_parameters();
    if (drive.ah != 0) return false;
    // Undoes the packing used in walk_disk: CL 0xBF with CH 0xFF gives cylinder 0x2FF and sector
    // 63.
    last_position = {drive.dh, uint16_t((drive.cl & cylinder_high_bits) << 2 | drive.ch),
                     uint16_t(drive.cl & sector_bits)};

    const uint16_t count = read_sector_count();
    const uint32_t per_head = as_divisor((last_position.cylinder + 1) * last_position.sector);
    // step_down also passes through sector 0, so a cylinder takes one step more than it has
    // sectors. With 17 sectors and a count of 25, the top is cylinder 25 / 18 = 1 and sector 7,
    // and walk_disk makes 7 + 1 + 17 = 25 reads from there.
    const uint32_t per_cylinder = last_position.sector + 1;
    const uint32_t rest = count % per_head;
    top_position = {uint16_t(count / per_head), uint16_t(rest / per_cylinder), uint16_t(rest % per_cylinder)};
    trace("max_head = %04X, max_cyl = %04X, max_sec = %04X\n", last_position.head, last_position.cylinder,
          last_position.sector);
    trace("top_head = %04X, top_cyl = %04X, top_sec = %04X\n", top_position.head, top_position.cylinder,
          top_position.sector);
    return true;
}

void start_disk_activity() { hook_ticks(walk_disk, disk_period_ticks); }

void start_floppy_activity() {
    blinking_floppy = true;
    hook_ticks(toggle_motor, floppy_period_ticks);
}

void leds_off() {
    unhook_ticks();
    // The motor is stopped after the ticks are unhooked, or a later burst could switch it on
    // again.
    if (blinking_floppy) set_motor(false);
    blinking_floppy = false;
    if (fault_led_lit) set_fault_led(false);
}
