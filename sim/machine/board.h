// A board: processors, memory, ports and a clock, and the devices plugged into them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "sim/machine/clock.h"
#include "sim/machine/error.h"
#include "sim/machine/firmware.h"
#include "sim/machine/memory.h"
#include "sim/machine/ports.h"
#include "sim/machine/processor.h"

namespace sim {

// Named values that a program must leave as it found them.
using MachineState = std::map<std::string, uint64_t>;

// A device's constructor takes the Board and claims its ports, memory and services there.
class Device {
public:
    Device() = default;
    Device(const Device&) = delete;
    virtual ~Device() = default;

    // Adds what must be the same after a run as before it.
    virtual void record_state(MachineState&) const {}

    // Loses what the device loses when the power goes.
    virtual void power_cycle() {}

    // Takes what survives a power cut (battery-backed or nonvolatile stores) from the same device of the
    // board that lost its power; this one is as fresh after power-up.
    virtual void take_nonvolatile(const Device&) {}
};

class Board {
public:
    Board();

    Clock clock;
    Memory memory;
    Ports ports;
    Firmware firmware{*this};

    // A run that takes longer than this in virtual time is a hang.
    Time time_limit = 600 * second;

    template <typename T, typename... Arguments>
    T& add(Arguments&&... arguments) {
        auto device = std::make_unique<T>(*this, std::forward<Arguments>(arguments)...);
        T& added = *device;
        devices_.push_back(std::move(device));
        return added;
    }

    // The first device of that type, or a later one; find gives null where get throws.
    template <typename T>
    T* find(int index = 0) {
        for (const auto& device : devices_) {
            T* found = dynamic_cast<T*>(device.get());
            if (found && index-- == 0) return found;
        }
        return nullptr;
    }

    template <typename T>
    T& get(int index = 0) {
        if (T* device = find<T>(index)) return *device;
        throw RunError(format("the board has no %s", typeid(T).name()));
    }

    // What CPUID function 1 gives in EAX and EDX: at first a floating-point unit, time-stamp counter, PAE and
    // APIC.
    uint32_t cpu_signature = 0x617;
    uint32_t cpu_features = 0x259;

    // A lone processor is new for every run. Several last until the power goes, since a program may leave the
    // others waiting and DOS on any of them. These may wire new ones up or add hooks to their engines.
    int processor_count = 1;
    std::vector<std::function<void(Processor&, int index)>> on_new_processor;

    // During a run, and after it until the next.
    Processor& processor(int index) { return *processors_.at(index); }
    int running_index() const { return running_; }
    Processor& running_processor() { return processor(running_); }

    // Starts the processor that ran DOS last with these registers and runs until stop(). Throws RunError.
    void run_from(const Registers& start);
    void stop() { stopped_ = true; }
    bool running() const { return !stopped_; }

    // Whoever gives another processor work says so here, and it gets its turn at once.
    void end_turn();

    // Host code that puts program code into memory says so here.
    void code_changed(uint32_t address, uint32_t bytes);

    void check_deadline(uint16_t code_segment, uint64_t address) const;
    MachineState state() const;
    void power_cycle();

    // A new board on the same drives after the power went on `before`, a board fitted alike: each device
    // takes what its twin there kept. Throws RunError when the two are not fitted alike.
    void take_nonvolatile(const Board& before);

private:
    void fit_new_processors();
    bool take_turns();
    Time end_of_turn() const;

    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<std::unique_ptr<Processor>> processors_;
    int running_ = 0;
    bool stopped_ = true;
    Time deadline_ = never;
};

}  // namespace sim
