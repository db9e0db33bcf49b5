#include "modules/storage/aic78chk/aic78.h"

#include <stddef.h>

#include "runtime/poll.h"

namespace {

// The sequencer stops at the end of its instruction, within a few cycles.
constexpr uint32_t pause_tries = 1000;

}  // namespace

PausedAdapter::PausedAdapter(uint16_t io_base) : io_base_(io_base), host_control_(read(aic78_host_control)) {
    write(aic78_host_control, aic78_host_pause);
    paused_ = poll_until(Tries(pause_tries), [this] { return read(aic78_host_control) & aic78_host_pause; });
    if (!paused_) return;
    for (size_t i = 0; i < sizeof saved_; ++i) saved_[i] = read(control_registers[i]);
}

PausedAdapter::~PausedAdapter() {
    for (size_t i = 0; paused_ && i < sizeof saved_; ++i) {
        if (read(control_registers[i]) != saved_[i]) write(control_registers[i], saved_[i]);
    }
    // The reset bit reads 1 after a reset; writing that back would cause another.
    write(aic78_host_control, host_control_ & ~aic78_host_chip_reset);
}

void PausedAdapter::rewind_sequencer() const {
    write(aic78_sequencer_control, saved_[0] | aic78_sequencer_rewind);
    write(aic78_sequencer_control, saved_[0] | aic78_sequencer_load);
}

uint8_t PausedAdapter::select_scb_byte(int index) const {
    write(aic78_scb_pointer, index / aic78_scb_page_size);
    return aic78_scb_page + index % aic78_scb_page_size;
}
