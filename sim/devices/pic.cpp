/*
 * Holds both controllers in 16-bit words, with the second chip in the high byte. An edge sets a
 * request, best_request picks the one to serve, and acknowledge_interrupt moves it into service,
 * where it blocks its own and lower priorities until the program ends it.
 */
#include "sim/devices/pic.h"

namespace sim {
namespace {

constexpr int cascade = 2;
constexpr uint16_t chip_ports[] = {0x20, 0xA0};

// The line that a chip would serve: the lowest requesting one above everything in service.
int best_line(uint8_t requests, uint8_t in_service) {
    for (int line = 0; line < 8 && !(in_service >> line & 1); ++line) {
        if (requests >> line & 1) return line;
    }
    return -1;
}

}  // namespace

Pic::Pic(Board& board) : board_(board) {
    for (const int chip : {0, 1}) {
        const int shift = 8 * chip;
        const auto read = [=, this](uint16_t offset) -> uint8_t {
            return (offset == 1 ? mask : reads_in_service_[chip] ? in_service_ : requests_) >> shift;
        };
        const auto write = [=, this](uint16_t offset, uint8_t value) {
            if (offset == 0) write_command(chip, value);
            if (offset == 1) mask = (mask & ~(0xFF << shift)) | value << shift;
            // A new mask or an ended interrupt can let a waiting request through.
            board_.clock.ring();
        };
        board.ports.map(chip_ports[chip], 2, read, write);
    }
    board.on_new_processor.push_back([this](Processor& processor, int index) {
        if (index == 0) processor.interrupt_source = this;
    });
}

void Pic::write_command(int chip, uint8_t value) {
    constexpr uint8_t initialise = 0x10, select_register = 0x08, end_of_interrupt = 0x20, specific = 0x40;
    const uint8_t in_service = in_service_ >> 8 * chip;
    if (value & initialise) throw RunError("the interrupt controller was initialised anew");
    if (value & select_register) {
        if (value & 2) reads_in_service_[chip] = value & 1;
    } else if (value & end_of_interrupt) {
        const uint8_t ended = value & specific ? 1 << (value & 7) : in_service & -in_service;
        in_service_ &= ~(ended << 8 * chip);
    }
}

void Pic::set_line(int irq, bool high) {
    const uint16_t bit = 1 << irq;
    // Only a change from low to high makes a request, so a line held high does not interrupt
    // again.
    if (high && !(lines_ & bit)) pulse(irq);
    if (!high) requests_ &= ~bit;
    lines_ = high ? lines_ | bit : lines_ & ~bit;
}

void Pic::pulse(int irq) {
    requests_ |= 1 << irq;
    if (on_request) on_request(irq);
    board_.clock.ring();
}

int Pic::best_request() const {
    const uint16_t open = requests_ & ~mask;
    if (open == 0) return -1;
    const int slave_line = mask >> cascade & 1 ? -1 : best_line(open >> 8, in_service_ >> 8);
    const int line = best_line((open & ~(1 << cascade)) | (slave_line >= 0) << cascade, in_service_);
    return line == cascade ? 8 + slave_line : line;
}

// Call only while interrupt_pending() is true, as -1 is no valid shift.
uint8_t Pic::acknowledge_interrupt() {
    const int irq = best_request();
    requests_ &= ~(1 << irq);
    in_service_ |= 1 << irq | (irq >= 8) << cascade;
    return irq < 8 ? 0x08 + irq : 0x70 + irq - 8;
}

void Pic::record_state(MachineState& state) const {
    state["interrupt masks"] = mask;
    state["interrupts in service"] = in_service_;
}

}  // namespace sim
