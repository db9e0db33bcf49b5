/*
 * Lights front panel LEDs from what a program does: two port handlers drive the fault and floppy
 * LEDs, and an interrupt 13h handler plays a hard disk whose LED is on while a read is under way.
 */
#include "sim/devices/indicator_leds.h"

#include "sim/devices/cmos.h"

namespace sim {

IndicatorLeds::IndicatorLeds(Board& board) : clock_(board.clock) {
    board.ports.map(
        0xC05, 1, [this](uint16_t) { return board_register_; },
        [this](uint16_t, uint8_t value) {
            board_register_ = value;
            fault.drive(!(value & 0x02));
        });
    board.ports.map(0x3F2, 1, nullptr, [this](uint16_t, uint8_t value) { floppy.drive(value & 0x10); });
    board.get<Cmos>().bytes[0x10] = 0x40;
    board.firmware.serve_interrupt(0x13, [this](Call& call) { return serve_disk(call); });
}

bool IndicatorLeds::serve_disk(Call& call) {
    if (!disk_fitted || call.dl != 0x80) return false;
    if (call.ah == 0x08) {
        call.ch = last_cylinder;
        // The cylinder's bits 8 and 9 go into bits 6 and 7 here: 519 gives CH 07h and CL BFh.
        call.cl = (last_cylinder >> 2 & 0xC0) | sectors_per_track;
        call.dx = last_head << 8 | 1;
    } else if (call.ah == 0x02) {
        // A read takes several passes. The first records it and sets its end; later ones find the
        // LED on, which marks a read in progress, and wait a millisecond at a time.
        if (!disk.driven) {
            reads.push_back({call.dh, (call.cl & 0xC0) << 2 | call.ch, call.cl & 0x3F});
            read_end_ = clock_.now() + 5 * millisecond;
        }
        disk.drive(clock_.now() < read_end_);
        if (disk.driven) {
            clock_.advance(millisecond);
            call.repeat_later();
            return true;
        }
        call.memory.write_bytes(call.es_bx(), std::vector<uint8_t>(call.al * 512, 0xF6));
    } else {
        return false;
    }
    call.ah = 0;
    call.set_carry(false);
    return true;
}

void IndicatorLeds::record_state(MachineState& state) const {
    state["board register C05h"] = board_register_;
    state["floppy motor"] = floppy.driven;
}

}  // namespace sim
