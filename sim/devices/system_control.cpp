/*
 * Joins the bits of port 61h from stored control bits, error latches, the clock and the timer, and
 * passes errors on as NMIs. An error sets its latch and a second, undelivered mark; deliver_nmi()
 * turns waiting marks into one NMI when the CMOS port does not mask it. Unmasking calls
 * deliver_nmi() again.
 */
#include "sim/devices/system_control.h"

namespace sim {
namespace {

constexpr uint8_t timer2_gate = 0x01, parity_check_off = 0x04, channel_check_off = 0x08, writable_bits = 0x0F;
constexpr uint8_t refresh_toggle = 0x10, timer2_output = 0x20, channel_check = 0x40, parity_error = 0x80;
constexpr Time refresh_period = 15085;
constexpr size_t post_codes_kept = 4096;

}  // namespace

SystemControl::SystemControl(Board& board) : board_(board), pit_(board.get<Pit>()), cmos_(board.get<Cmos>()) {
    board.ports.map(
        0x61, 1, [this](uint16_t) { return read(); }, [this](uint16_t, uint8_t value) { write(value); });
    board.ports.map(0x80, 1, nullptr, [this](uint16_t, uint8_t code) {
        // Codes beyond the limit are dropped, so the first 4096 are kept.
        if (post_codes.size() < post_codes_kept) post_codes.push_back(code);
    });
    cmos_.on_nmi_unmasked = [this] { deliver_nmi(); };
}

uint8_t SystemControl::read() const {
    // The bit follows from the time alone: it is 0 for the first 15085 units, 1 for the next, and
    // so on. It stops at 0 if refresh or the timer has failed.
    const bool toggled = !refresh_dead && !pit_.failed && board_.clock.now() / refresh_period % 2;
    return control_ | latches_ | (toggled ? refresh_toggle : 0) | (pit_.output(2) ? timer2_output : 0);
}

void SystemControl::write(uint8_t value) {
    control_ = value & writable_bits;
    // An off bit both clears its latch and blocks new errors, so software writes it as 1 and then
    // 0 to arm the check again.
    if (value & parity_check_off) latches_ &= ~parity_error;
    if (value & channel_check_off) latches_ &= ~channel_check;
    // An error that is reset while the NMI is masked must not be delivered afterwards.
    undelivered_latches_ &= latches_;
    pit_.set_channel2_gate(value & timer2_gate);
}

void SystemControl::raise_nmi() {
    nmi_waiting_ = true;
    deliver_nmi();
}

void SystemControl::signal_parity_error() { latch(parity_error, parity_check_off); }

void SystemControl::signal_channel_check() { latch(channel_check, channel_check_off); }

void SystemControl::latch(uint8_t status_bit, uint8_t off_bit) {
    // A latch that is still set swallows further errors, so they raise no second NMI until it is
    // reset.
    if ((control_ & off_bit) || (latches_ & status_bit)) return;
    latches_ |= status_bit;
    undelivered_latches_ |= status_bit;
    deliver_nmi();
}

void SystemControl::deliver_nmi() {
    // Errors that wait behind the mask merge into one NMI, since both marks are cleared together
    // below.
    if (cmos_.nmi_masked() || !(nmi_waiting_ || undelivered_latches_)) return;
    nmi_waiting_ = false;
    undelivered_latches_ = 0;
    board_.processor(0).nmi_pending = true;
    board_.clock.ring();
}

void SystemControl::record_state(MachineState& state) const { state["port 61h"] = control_; }

}  // namespace sim
