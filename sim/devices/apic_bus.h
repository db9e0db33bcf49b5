// The processors of a multiprocessor board, each with its local APIC, and the bus between those.
#pragma once

#include <deque>
#include <set>

#include "sim/devices/cmos.h"
#include "sim/devices/pic.h"

namespace sim {

class ApicBus;

class LocalApic : public InterruptSource {
public:
    enum Register : uint32_t {
        id_register = 0x020,
        version = 0x030,
        task_priority = 0x080,
        end_of_interrupt = 0x0B0,
        remote_read = 0x0C0,
        destination_format = 0x0E0,
        spurious_vector = 0x0F0,
        command_low = 0x300,
        command_high = 0x310,
        lint0 = 0x350,
        lint1 = 0x360,
        error_entry = 0x370,
    };

    LocalApic(Pic& pic, uint8_t apic_id) : id(apic_id), pic_(pic) { reset(); }

    uint8_t id;
    std::map<uint32_t, uint32_t> registers;

    bool off_the_bus = false;
    bool processor_dead = false;  // the APIC still answers remote reads
    bool loses_interrupts = false;
    std::map<uint32_t, uint32_t> bits_stuck_low;  // by register

    uint32_t read(uint32_t name);
    bool interrupt_pending() override;
    uint8_t acknowledge_interrupt() override;

private:
    friend ApicBus;

    void reset();
    void accept(uint8_t vector);
    bool request_has_priority();
    bool passes_controller_through();

    Pic& pic_;
    std::set<uint8_t> requested_;
    std::set<uint8_t> in_service_;
    std::optional<uint8_t> board_vector_;
    bool awaits_startup_ = true;
};

class ApicBus : public Device {
public:
    static constexpr uint32_t address = 0xFEE00000;

    // One processor for each ID; the first boots.
    ApicBus(Board& board, std::initializer_list<uint8_t> apic_ids);

    std::deque<LocalApic> apics;  // by processor index

    // Whether the BIOS has left the other processors halted with their APICs on, or waiting for STARTUP.
    bool bios_starts_processors = false;

    // Whether INIT restarts a processor in the BIOS, which follows the warm-start pointer, or leaves it
    // waiting for STARTUP.
    bool init_restarts_bios = true;

    // Sees every value written to a command register.
    std::function<void(uint32_t command)> on_command;

    // A fixed interrupt, as an I/O APIC sends it.
    void send_interrupt(uint8_t apic_id, uint8_t vector);

    // An interrupt on the processor's own pin, past its APIC.
    void interrupt_directly(int index, uint8_t vector);

    // The processor stops for good in the middle of its work.
    void freeze(int index);

    // The processor spins with interrupts off: it takes no interrupt, but its APIC still answers the bus and
    // INIT starts it afresh.
    void hang(int index);

    void record_state(MachineState& state) const override;

private:
    void power_up(Processor& processor, int index);
    void write(LocalApic& apic, uint32_t name, uint32_t value);
    void send(LocalApic& sender, uint32_t command);
    void initialise(int index);
    void start_at(int index, FarAddress entry);
    void park_in_bios(int index);
    std::optional<int> index_of(uint8_t apic_id) const;

    Board& board_;
    Cmos& cmos_;
    FarAddress bios_halt_loop_;
};

}  // namespace sim
