/*
 * Runs the processors in turn on one virtual clock until a device or program stops the board or
 * the time limit passes. run_from loops over due events and turns, and when no processor has work
 * it moves the clock straight to the next event. Power cycles and the passing on of nonvolatile
 * contents go to the devices in the order they were added.
 */
#include "sim/machine/board.h"

namespace sim {
namespace {

constexpr Time shared_slice = 20 * microsecond;
constexpr Time lone_slice = 10 * millisecond;

}  // namespace

Board::Board() {
    memory.on_layout_change = [this] {
        for (const auto& processor : processors_) processor->map_memory();
    };
}

void Board::fit_new_processors() {
    processors_.clear();
    running_ = 0;
    for (int index = 0; index < processor_count; ++index) {
        processors_.push_back(std::make_unique<Processor>(*this));
        for (const auto& wire : on_new_processor) wire(processor(index), index);
    }
}

void Board::run_from(const Registers& start) {
    if (processor_count == 1 || processors_.empty()) {
        fit_new_processors();
    } else {
        // Processors kept from the last run may still hold code from base memory, which can have
        // new contents by now.
        code_changed(0, Memory::base_memory_end);
    }
    running_processor().set_registers(start);
    running_processor().state = Processor::State::running;
    stopped_ = false;
    deadline_ = clock.now() + time_limit;
    while (!stopped_) {
        clock.run_due_events();
        if (take_turns()) continue;
        // Stops at the deadline if no event comes before it, so a board that sleeps forever ends
        // in the error below.
        clock.advance(std::min(clock.next_event(), deadline_) - clock.now());
        if (clock.now() >= deadline_) throw RunError("hang: halted, and no interrupt comes");
    }
}

// False when every processor sleeps.
bool Board::take_turns() {
    bool worked = false;
    for (int index = 0; index < processor_count && !stopped_; ++index) {
        if (!processor(index).has_work()) continue;
        running_ = index;
        if (clock.now() >= deadline_) {
            const Registers registers = running_processor().registers();
            check_deadline(registers.cs, registers.cs * 16 + registers.ip);
        }
        running_processor().run_slice(end_of_turn());
        worked = true;
    }
    return worked;
}

// A lone processor may run up to the deadline. Among several, one that is busy alone gets 10 ms,
// while two or more get 20 microseconds each, so that they see each other's writes soon.
Time Board::end_of_turn() const {
    if (processor_count == 1) return deadline_;
    const auto busy = std::ranges::count_if(processors_, &Processor::has_work);
    return clock.now() + (busy > 1 ? shared_slice : lone_slice);
}

void Board::end_turn() {
    if (running()) running_processor().end_slice();
}

void Board::check_deadline(uint16_t code_segment, uint64_t address) const {
    if (clock.now() < deadline_) return;
    // Taking off the segment's base turns the linear address back into an offset.
    throw RunError(format("hang: still running after %lu virtual seconds, at %04X:%04lX", time_limit / second,
                          code_segment, address - code_segment * 16));
}

void Board::code_changed(uint32_t address, uint32_t bytes) {
    for (const auto& processor : processors_) processor->forget_code(address, bytes);
}

MachineState Board::state() const {
    MachineState state = {{"A20", memory.a20_open()}};
    for (const auto& device : devices_) device->record_state(state);
    return state;
}

void Board::take_nonvolatile(const Board& before) {
    if (before.devices_.size() != devices_.size()) throw RunError("the boards are not fitted alike");
    for (size_t index = 0; index < devices_.size(); ++index) {
        // typeid of a reference to a polymorphic object gives its real type, so this compares the
        // devices' own classes, place by place.
        const Device& twin = *before.devices_[index];
        if (typeid(twin) != typeid(*devices_[index])) throw RunError("the boards are not fitted alike");
        devices_[index]->take_nonvolatile(twin);
    }
}

void Board::power_cycle() {
    // take_turns still uses the processors during a run. Between runs, dropping them makes the
    // next run_from fit new ones.
    if (!running()) processors_.clear();
    for (const auto& device : devices_) device->power_cycle();
}

}  // namespace sim
