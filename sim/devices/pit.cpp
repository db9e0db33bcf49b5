/*
 * Derives the counters from the clock instead of ticking them. Each channel keeps its divisor and
 * starting time, and counts and outputs are computed from the time elapsed when asked. Only
 * channel 0 schedules anything: its interrupt, which is planned again whenever its count is
 * written.
 */
#include "sim/devices/pit.h"

#include <utility>

namespace sim {

Pit::Pit(Board& board) : clock_(board.clock), pic_(board.get<Pic>()) {
    channels_[1] = {.divisor = 18, .mode = 2, .access = low_byte};
    // Channel 2 starts with its gate closed, so its count stands still until set_channel2_gate
    // opens it.
    channels_[2].gated_off = 0;
    board.ports.map(
        0x40, 4, [this](uint16_t offset) { return offset < 3 ? read(channels_[offset]) : 0xFF; },
        [this](uint16_t offset, uint8_t value) { offset < 3 ? write(offset, value) : write_control(value); });
    schedule_interrupt();
}

uint64_t Pit::elapsed_counts(const Channel& channel) const {
    // A count written while the gate is closed starts later than gated_off; the maximum then makes
    // the elapsed time zero, not negative.
    const Time end = std::max(channel.started, channel.gated_off.value_or(clock_.now()));
    return static_cast<unsigned __int128>(end - channel.started) * frequency / second;
}

uint16_t Pit::count(const Channel& channel) const {
    const uint64_t counts = elapsed_counts(channel);
    if (channel.mode == 2) return channel.divisor - counts % channel.divisor;
    // Mode 3 counts down by two, twice per period. With divisor 100, after 60 counts it is 100 -
    // 120 % 100 = 80.
    if (channel.mode == 3) return channel.divisor - 2 * counts % channel.divisor;
    // The other modes run on past zero and wrap at 16 bits: divisor 5 after 6 counts reads FFFFh.
    return channel.divisor - counts;
}

bool Pit::output(int index) const {
    if (failed) return false;
    const Channel& channel = channels_[index];
    const uint64_t counts = elapsed_counts(channel);
    if (channel.mode == 2) return count(channel) != 1;
    if (channel.mode == 3) return counts % channel.divisor < channel.divisor / 2;
    if (channel.mode == 4) return counts != channel.divisor;
    return counts >= channel.divisor;
}

void Pit::set_channel2_gate(bool open) {
    Channel& channel = channels_[2];
    // Opening an open gate must not restart the count, while a real opening starts it from the
    // full divisor.
    if (open == !channel.gated_off) return;
    if (open) channel.started = clock_.now();
    channel.gated_off = open ? std::nullopt : std::optional(clock_.now());
}

uint8_t Pit::read(Channel& channel) {
    const uint16_t value = channel.latch.value_or(count(channel));
    const bool high = channel.access == high_byte || channel.reads_high;
    channel.reads_high = channel.access == both_bytes && !high;
    // The latch lasts until its high byte is read if both bytes are in use, so the two halves
    // belong to one count.
    if (!channel.reads_high) channel.latch.reset();
    return high ? value >> 8 : value;
}

void Pit::write(int index, uint8_t value) {
    Channel& channel = channels_[index];
    if (channel.access == both_bytes && !channel.written_low) {
        channel.written_low = value;
        return;
    }
    const uint16_t divisor =
        channel.access == low_byte ? value : value << 8 | std::exchange(channel.written_low, {}).value_or(0);
    // Zero stands for the longest count, 65536.
    channel.divisor = divisor != 0 ? divisor : 0x10000;
    channel.started = clock_.now();
    if (index == 0) schedule_interrupt();
}

void Pit::write_control(uint8_t value) {
    if (value >> 6 == 3) throw RunError("the timer's read-back command is not modelled");
    Channel& channel = channels_[value >> 6];
    const int access = value >> 4 & 3;
    if (access == 0) {
        // A second latch command does not replace a latched count that is still unread.
        if (!channel.latch) channel.latch = count(channel);
        return;
    }
    channel.access = access;
    // Modes 6 and 7 are other codes for 2 and 3, so the top bit is dropped when the middle one is
    // set: 3Eh selects mode 3, like 36h.
    channel.mode = value >> 1 & (value & 4 ? 3 : 7);
    channel.reads_high = false;
    channel.written_low.reset();
    // A new mode holds the counter until its count is written.
    if (value >> 6 == 0) clock_.cancel(next_interrupt_);
}

void Pit::schedule_interrupt() {
    clock_.cancel(next_interrupt_);
    const Channel& channel = channels_[0];
    const Time period = channel.divisor * second / frequency;
    const Time elapsed = clock_.now() - channel.started;
    const bool periodic = channel.mode == 2 || channel.mode == 3;
    // A single count that has already run out gets no second interrupt.
    if (channel.mode == 1 || channel.mode == 5 || (!periodic && elapsed >= period)) return;
    // The delay is measured from the channel's start, so planning again in mid-period keeps the
    // phase.
    next_interrupt_ = clock_.after(periodic ? period - elapsed % period : period - elapsed, [this, periodic] {
        // Tested when the interrupt is due, and a periodic channel goes on scheduling, so its
        // pulses resume if the fault is removed.
        if (!failed) pic_.pulse(0);
        if (periodic) schedule_interrupt();
    });
}

void Pit::record_state(MachineState& state) const {
    // Some programs put back FFFFh for the BIOS's 10000h, which is the same rate to a second a day.
    state["timer rate"] = std::min<uint32_t>(divisor(0), 0xFFFF);
}

}  // namespace sim
