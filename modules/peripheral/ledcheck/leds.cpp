#include "modules/peripheral/ledcheck/leds.h"

#include "common/interrupt_controller.h"
#include "common/module.h"
#include "common/system_ports.h"
#include "runtime/dos.h"
#include "runtime/ports.h"

namespace {

constexpr uint16_t board_led_port = 0x0C05;
constexpr uint8_t fault_led_off = 0x02;

constexpr uint8_t cmos_floppy_types = 0x10;
constexpr uint16_t floppy_output_port = 0x3F2;
constexpr uint8_t floppy_motor_off = 0x0C;
constexpr uint8_t floppy_motor_on = 0x1C;

constexpr uint8_t disk_interrupt = 0x13;
constexpr uint16_t disk_read_two_sectors = 0x0202;
constexpr uint16_t disk_get_parameters = 0x0800;
constexpr uint8_t first_fixed_disk = 0x80;
constexpr uint16_t default_sector_count = 25;

constexpr uint8_t timer_vector = irq_vector(timer_irq);

struct DiskPosition {
    uint16_t head, cylinder, sector;
};

struct Activity {
    void (*burst)();
    uint8_t period_ticks;
};

bool fault_led_lit;
bool motor_running;
DiskPosition last_position;
DiskPosition top_position;
uint8_t sector_buffer[2 * 512];

VectorHook timer_hook;
Activity activity;
uint8_t ticks;

// The BIOS's disk service and every interrupt that arrives meanwhile run on this.
ENTRY_STACK uint8_t tick_stack[2048];

Registers get_drive_parameters() {
    Registers registers(disk_get_parameters);
    registers.dl = first_fixed_disk;
    call_interrupt(disk_interrupt, registers);
    return registers;
}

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
        registers.cl = at.sector | (at.cylinder >> 2 & 0xC0);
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

// The disk service lets further ticks in, and this entry cannot be entered twice: for as long as it runs, the
// vector belongs to the previous handler again. DOS may be busy, so it is not asked to make the change.
FarPtr on_tick(FarPtr) {
    constexpr FarPtr vector(0, timer_vector * sizeof(FarPtr));
    const uint32_t own_entry = far_read_dword(vector);
    far_write_dword(vector, timer_hook.previous().packed());
    Registers registers;
    call_interrupt(timer_vector, registers);
    if (++ticks == activity.period_ticks) {
        ticks = 0;
        activity.burst();
    }
    disable_interrupts();
    far_write_dword(vector, own_entry);
    return end_of_interrupt();
}

void start_activity(Activity wanted) {
    const InterruptsOff interrupts_off;
    activity = wanted;
    ticks = 0;
    timer_hook.hook(timer_vector, far_entry<on_tick, tick_stack>());
}

}  // namespace

void set_fault_led(bool on) {
    fault_led_lit = on;
    (on ? clear_port_bits : set_port_bits)(board_led_port, fault_led_off);
}

bool floppy_drive_fitted() { return cmos_read(cmos_floppy_types) >> 4 != 0; }

bool fixed_disk_fitted() { return get_drive_parameters().ah == 0; }

bool plan_disk_activity() {
    const Registers drive = get_drive_parameters();
    if (drive.ah != 0) return false;
    last_position = {drive.dh, uint16_t((drive.cl & 0xC0) << 2 | drive.ch), uint16_t(drive.cl & 0x3F)};

    const uint16_t count = read_sector_count();
    const uint32_t per_head = as_divisor((last_position.cylinder + 1) * last_position.sector);
    const uint32_t per_cylinder = last_position.sector + 1;
    const uint32_t rest = count % per_head;
    top_position = {uint16_t(count / per_head), uint16_t(rest / per_cylinder), uint16_t(rest % per_cylinder)};
    trace("max_head = %04X, max_cyl = %04X, max_sec = %04X\n", last_position.head, last_position.cylinder,
          last_position.sector);
    trace("top_head = %04X, top_cyl = %04X, top_sec = %04X\n", top_position.head, top_position.cylinder,
          top_position.sector);
    return true;
}

void start_disk_activity() { start_activity({walk_disk, 6}); }

void start_floppy_activity() { start_activity({toggle_motor, 5}); }

void leds_off() {
    const InterruptsOff interrupts_off;
    timer_hook.unhook();
    if (activity.burst == toggle_motor) set_motor(false);
    activity = {};
    if (fault_led_lit) set_fault_led(false);
}
