/*
 * Gives each processor its own local APIC behind one shared address, and carries interrupts, INIT
 * and startup messages between them. A write to the low command register reaches send, which takes
 * the destination from the high one, so the high one must be written first. A fixed interrupt
 * enters the requested set through accept; acknowledge_interrupt moves it into service, where it
 * stays until an end-of-interrupt write. INIT and startup go through initialise and start_at, and
 * awaits_startup_ decides whether a startup message has an effect.
 */
#include "sim/devices/apic_bus.h"

#include <utility>

namespace sim {
namespace {

constexpr uint32_t apic_enabled = 0x100;
constexpr uint32_t entry_masked = 0x10000;
constexpr uint32_t level_asserted = 0x4000;
constexpr uint32_t delivery_mode = 0x700;

enum Delivery : uint32_t {
    fixed = 0x000,
    remote = 0x300,
    nmi = 0x400,
    init = 0x500,
    startup = 0x600,
    external = 0x700,
};

constexpr uint8_t shutdown_code = 0x0F;
constexpr uint8_t warm_start = 0x0A;
constexpr uint32_t warm_start_pointer = 0x467;

// MOV AX, F000h; MOV SS, AX; STI; HLT; and back to the HLT.
constexpr uint8_t halt_loop[] = {0xB8, 0x00, 0xF0, 0x8E, 0xD0, 0xFB, 0xF4, 0xEB, 0xFD};

}  // namespace

// FFh in the spurious vector register leaves the enable bit, 100h, clear, so accept drops vectors
// until it is set. processor_dead is not touched, so a frozen processor stays dead through INIT.
void LocalApic::reset() {
    registers = {{version, 0x01},         {destination_format, UINT32_MAX},
                 {spurious_vector, 0xFF}, {lint0, entry_masked},
                 {lint1, entry_masked},   {error_entry, entry_masked}};
    requested_.clear();
    in_service_.clear();
    board_vector_.reset();
    awaits_startup_ = true;
}

uint32_t LocalApic::read(uint32_t name) {
    return (name == id_register ? id << 24 : registers[name]) & ~bits_stuck_low[name];
}

void LocalApic::accept(uint8_t vector) {
    if (registers[spurious_vector] & apic_enabled && !loses_interrupts) requested_.insert(vector);
}

// Priority goes by a vector's upper four bits.
bool LocalApic::request_has_priority() {
    if (requested_.empty()) return false;
    const uint8_t busy_with = in_service_.empty() ? 0 : *in_service_.rbegin();
    // Strictly higher: with 51h in service, 58h waits because both have 5 in the upper bits, while
    // 61h goes through.
    return *requested_.rbegin() >> 4 > std::max<uint8_t>(busy_with, registers[task_priority]) >> 4;
}

bool LocalApic::passes_controller_through() {
    return (registers[lint0] & (entry_masked | delivery_mode)) == external;
}

bool LocalApic::interrupt_pending() {
    if (processor_dead) return false;
    return board_vector_ || request_has_priority() ||
           (pic_.interrupt_pending() && passes_controller_through());
}

uint8_t LocalApic::acknowledge_interrupt() {
    // A vector from interrupt_directly comes first and one from the interrupt controller last;
    // neither enters in_service_, so neither holds back later requests.
    if (board_vector_) return *std::exchange(board_vector_, {});
    if (!request_has_priority()) return pic_.acknowledge_interrupt();
    const uint8_t vector = *requested_.rbegin();
    requested_.erase(vector);
    in_service_.insert(vector);
    return vector;
}

ApicBus::ApicBus(Board& board, std::initializer_list<uint8_t> apic_ids)
    : board_(board), cmos_(board.get<Cmos>()), bios_halt_loop_(board.firmware.add_to_rom(halt_loop)) {
    // A processor's index is its place in the list, not its ID: {0, 3, 1, 2} gives processor 1 the
    // ID 3.
    for (const uint8_t id : apic_ids) apics.emplace_back(board.get<Pic>(), id);
    board.processor_count = apics.size();
    board.on_new_processor.push_back([this](Processor& processor, int index) { power_up(processor, index); });
    // Every processor finds its own APIC at the one address.
    board.memory.map(
        address, 4 * kib, [this](uint32_t name, int) { return apics[board_.running_index()].read(name); },
        [this](uint32_t name, int, uint32_t value) { write(apics[board_.running_index()], name, value); });
}

// Processor 0 starts enabled, with the interrupt controller on LINT0 and NMI on LINT1. The others
// wait for a startup message, unless the BIOS parks them, after which they ignore it until an
// INIT.
void ApicBus::power_up(Processor& processor, int index) {
    LocalApic& apic = apics[index];
    apic.reset();
    processor.interrupt_source = &apic;
    if (index == 0) {
        apic.registers[LocalApic::spurious_vector] |= apic_enabled;
        apic.registers[LocalApic::lint0] = external;
        apic.registers[LocalApic::lint1] = nmi;
        apic.awaits_startup_ = false;
    } else if (bios_starts_processors) {
        park_in_bios(index);
    }
}

void ApicBus::write(LocalApic& apic, uint32_t name, uint32_t value) {
    if (name == LocalApic::end_of_interrupt) {
        // Whatever value is written, the highest vector in service ends; with none there, nothing
        // is removed.
        if (!apic.in_service_.empty()) apic.in_service_.erase(*apic.in_service_.rbegin());
    } else if (name != LocalApic::version && name != LocalApic::remote_read) {
        apic.registers[name] = value;
    }
    if (name == LocalApic::command_low) send(apic, value);
    board_.clock.ring();
}

// Empty when no APIC on the bus has the ID; send then drops the message, or returns all ones for a
// remote read.
std::optional<int> ApicBus::index_of(uint8_t apic_id) const {
    for (size_t index = 0; index < apics.size(); ++index) {
        if (apics[index].id == apic_id && !apics[index].off_the_bus) return index;
    }
    return {};
}

void ApicBus::send(LocalApic& sender, uint32_t command) {
    if (on_command) on_command(command);
    const uint8_t destination = sender.registers[LocalApic::command_high] >> 24;
    const uint8_t vector = command;
    const std::optional<int> index = index_of(destination);
    switch (command & delivery_mode) {
        case fixed: return send_interrupt(destination, vector);
        case remote:
            sender.registers[LocalApic::remote_read] = index ? apics[*index].read(vector * 16) : UINT32_MAX;
            return;
        case init:
            if (index && command & level_asserted) initialise(*index);
            return;
        case startup:
            // Vector 9Fh starts the processor at 9F00:0000, linear address 9F000h.
            if (index && apics[*index].awaits_startup_) start_at(*index, {uint16_t(vector << 8), 0});
            return;
        default: throw RunError(format("unknown APIC command %08Xh", command));
    }
}

void ApicBus::send_interrupt(uint8_t apic_id, uint8_t vector) {
    if (const auto index = index_of(apic_id)) apics[*index].accept(vector);
    board_.end_turn();
}

// Skips the enable bit and the priority check; a second vector before the first is acknowledged
// replaces it.
void ApicBus::interrupt_directly(int index, uint8_t vector) {
    apics[index].board_vector_ = vector;
    board_.end_turn();
}

void ApicBus::initialise(int index) {
    if (index == board_.running_index()) throw RunError("a processor has sent INIT to itself");
    apics[index].reset();
    board_.processor(index).state = Processor::State::stopped;
    // With this off, the processor stays stopped until a startup message. Otherwise it runs at
    // once, at the address stored at 467h if CMOS byte 0Fh holds 0Ah, or else in the halt loop.
    if (!init_restarts_bios) return;
    if (cmos_.bytes[shutdown_code] != warm_start) return park_in_bios(index);
    start_at(index, FarAddress::from_packed(board_.memory.read32(warm_start_pointer)));
}

void ApicBus::start_at(int index, FarAddress entry) {
    if (apics[index].processor_dead) return;
    apics[index].awaits_startup_ = false;
    Registers start;
    start.cs = entry.segment;
    start.ip = entry.offset;
    Processor& processor = board_.processor(index);
    // An emulated processor does not notice code that another has written.
    processor.forget_code(0, Memory::base_memory_end);
    processor.set_registers(start);
    processor.state = Processor::State::running;
    board_.end_turn();
}

void ApicBus::park_in_bios(int index) {
    apics[index].registers[LocalApic::spurious_vector] |= apic_enabled;
    start_at(index, bios_halt_loop_);
}

// Lasting: reset leaves processor_dead set and start_at then refuses, whereas a processor stopped
// by hang can be brought back through INIT.
void ApicBus::freeze(int index) {
    apics[index].processor_dead = true;
    board_.processor(index).state = Processor::State::stopped;
    board_.end_turn();
}

void ApicBus::hang(int index) {
    board_.processor(index).state = Processor::State::stopped;
    board_.end_turn();
}

void ApicBus::record_state(MachineState& state) const {
    state["warm-start pointer"] = board_.memory.read32(warm_start_pointer);
    // Works on a copy of each APIC, because read is not const.
    for (LocalApic apic : apics) {
        if (apic.processor_dead) continue;
        const std::string name = format("local APIC %d ", apic.id);
        state[name + "interrupts in service"] = apic.in_service_.size();
        state[name + "task priority"] = apic.registers[LocalApic::task_priority];
        state[name + "destination format"] = apic.read(LocalApic::destination_format);
    }
}

}  // namespace sim
