#include "sim/machine/processor.h"

#include <unicorn/unicorn.h>

#include <set>
#include <utility>

#include "sim/machine/board.h"

namespace sim {
namespace {

constexpr uint32_t cr0_protection = 1;
constexpr uint8_t nmi_vector = 2;
constexpr uint8_t int_opcode = 0xCD;

void check(uc_err error) {
    if (error != UC_ERR_OK) throw RunError(std::string("the emulator failed: ") + uc_strerror(error));
}

uint32_t get(uc_engine* engine, int name) {
    uint64_t value = 0;
    uc_reg_read(engine, name, &value);
    return value;
}

void set(uc_engine* engine, int name, uint64_t value) { check(uc_reg_write(engine, name, &value)); }

// Visits each register with its Unicorn name.
template <typename Set, typename Visit>
void for_each_register(Set& r, Visit visit) {
    visit(UC_X86_REG_EAX, r.eax), visit(UC_X86_REG_EBX, r.ebx), visit(UC_X86_REG_ECX, r.ecx);
    visit(UC_X86_REG_EDX, r.edx), visit(UC_X86_REG_ESI, r.esi), visit(UC_X86_REG_EDI, r.edi);
    visit(UC_X86_REG_EBP, r.ebp), visit(UC_X86_REG_ESP, r.esp), visit(UC_X86_REG_EFLAGS, r.eflags);
    visit(UC_X86_REG_CS, r.cs), visit(UC_X86_REG_DS, r.ds), visit(UC_X86_REG_ES, r.es);
    visit(UC_X86_REG_SS, r.ss), visit(UC_X86_REG_EIP, r.eip);
}

}  // namespace

// An exception must not unwind through the emulator's generated code.
template <typename Action>
auto Processor::guarded(Action action) -> decltype(action()) {
    try {
        return action();
    } catch (...) {
        if (!failure_) failure_ = std::current_exception();
        uc_emu_stop(engine_);
        return decltype(action())();
    }
}

struct Processor::Hooks {
    static void block(uc_engine*, uint64_t address, uint32_t, Processor* self) {
        if (self->board_.clock.count_block()) self->guarded([&] { self->look_up(address); });
    }

    static void interrupt(uc_engine* engine, uint32_t vector, Processor* self) {
        self->raised_vector_ = vector;
        uc_emu_stop(engine);
    }

    static uint32_t in(uc_engine*, uint32_t port, int size, Processor* self) {
        Board& board = self->board_;
        board.clock.advance(board.clock.port_time);
        return self->guarded([&] { return board.ports.read(port, size); });
    }

    static void out(uc_engine*, uint32_t port, int size, uint32_t value, Processor* self) {
        Board& board = self->board_;
        board.clock.advance(board.clock.port_time);
        self->guarded([&] {
            if (board.ports.on_write) board.ports.on_write(port, value);
            board.ports.write(port, size, value);
        });
    }

    static uint64_t read(uc_engine*, uint64_t offset, unsigned size, void* data) {
        const auto [self, base] = *static_cast<Mapping*>(data);
        Memory& memory = self->board_.memory;
        return self->guarded([&] { return memory.read(memory.gated(base + offset), size); });
    }

    static void write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* data) {
        const auto [self, base] = *static_cast<Mapping*>(data);
        Memory& memory = self->board_.memory;
        self->guarded([&] { memory.write(memory.gated(base + offset), size, value); });
    }

    static int identify(uc_engine* engine, Processor* self) {
        if (get(engine, UC_X86_REG_EAX) != 1) return false;
        set(engine, UC_X86_REG_EAX, self->board_.cpu_signature);
        set(engine, UC_X86_REG_EDX, self->board_.cpu_features);
        return true;
    }

    static bool write_to_rom(uc_engine*, uc_mem_type, uint64_t, int, int64_t, void*) { return true; }
};

Processor::Processor(Board& board) : board_(board) {
    check(uc_open(UC_ARCH_X86, UC_MODE_16, &engine_));
    const auto hook = [&](int type, auto* callback, int instruction = 0) {
        uc_hook handle;
        check(
            uc_hook_add(engine_, &handle, type, reinterpret_cast<void*>(callback), this, 1, 0, instruction));
    };
    hook(UC_HOOK_BLOCK, Hooks::block);
    hook(UC_HOOK_INTR, Hooks::interrupt);
    hook(UC_HOOK_INSN, Hooks::in, UC_X86_INS_IN);
    hook(UC_HOOK_INSN, Hooks::out, UC_X86_INS_OUT);
    hook(UC_HOOK_INSN, Hooks::identify, UC_X86_INS_CPUID);
    hook(UC_HOOK_MEM_WRITE_PROT, Hooks::write_to_rom);
    check(uc_ctl_exits_enable(engine_));  // with none listed: no address ends a slice
    map_memory();
}

Processor::~Processor() { uc_close(engine_); }

void Processor::map_memory() {
    const std::vector<Memory::Region> regions = board_.memory.regions();
    std::erase_if(mappings_, [&](const auto& entry) {
        const Memory::Region& region = entry.first;
        if (std::binary_search(regions.begin(), regions.end(), region)) return false;
        if (region.storage && region.base < Memory::base_memory_end) forget_code(region.base, region.bytes);
        check(uc_mem_unmap(engine_, region.base, region.bytes));
        return true;
    });
    for (const Memory::Region& region : regions) {
        const auto [entry, is_new] = mappings_.emplace(region, Mapping{this, uint32_t(region.base)});
        if (!is_new) continue;
        if (region.storage) {
            check(uc_mem_map_ptr(engine_, region.base, region.bytes, UC_PROT_ALL, region.storage));
            if (!region.writable)
                check(uc_mem_protect(engine_, region.base, region.bytes, UC_PROT_READ | UC_PROT_EXEC));
        } else {
            Mapping* mapping = &entry->second;
            check(
                uc_mmio_map(engine_, region.base, region.bytes, Hooks::read, mapping, Hooks::write, mapping));
        }
    }
}

void Processor::forget_code(uint32_t address, uint32_t bytes) {
    uc_ctl_remove_cache(engine_, uint64_t{address}, uint64_t{address} + bytes);
}

Registers Processor::registers() const {
    Registers registers;
    for_each_register(registers, [&](int name, auto& value) { value = get(engine_, name); });
    return registers;
}

void Processor::set_registers(const Registers& registers) {
    for_each_register(registers, [&](int name, auto value) { set(engine_, name, value); });
}

uint32_t Processor::control_register(int number) const { return get(engine_, UC_X86_REG_CR0 + number); }

bool Processor::interrupts_enabled() const {
    return get(engine_, UC_X86_REG_EFLAGS) & Registers::interrupt_flag;
}

bool Processor::interrupt_requested() const {
    return interrupt_source && interrupt_source->interrupt_pending();
}

bool Processor::has_work() const {
    if (state != State::halted) return state == State::running;
    return nmi_pending || (interrupt_requested() && interrupts_enabled());
}

std::string Processor::where() const {
    return format("%04X:%04X", get(engine_, UC_X86_REG_CS), get(engine_, UC_X86_REG_EIP));
}

void Processor::enter_interrupt(uint8_t vector) {
    Memory& memory = board_.memory;
    const auto handler = FarAddress::from_packed(memory.read32(vector * 4));
    if (handler.packed() == 0)
        throw RunError(format("interrupt %02Xh at %s has no handler", vector, where().c_str()));
    Registers r = registers();
    for (const uint16_t word : {uint16_t(r.eflags), r.cs, r.ip}) {
        r.sp -= 2;
        memory.write16(memory.gated(r.ss * 16 + r.sp), word);
    }
    r.eflags &= ~(Registers::interrupt_flag | Registers::trap_flag);
    r.cs = handler.segment;
    r.eip = handler.offset;
    set_registers(r);
}

// Between clearing CR0.PE and the far jump, CS still holds a selector and could not be resumed.
bool Processor::can_stop_at(uint64_t address) const {
    return !(control_register(0) & cr0_protection) && address - get(engine_, UC_X86_REG_CS) * 16 <= 0xFFFF;
}

// No interrupt is taken right behind STI or a load of SS.
bool Processor::in_interrupt_shadow(uint64_t address) const {
    constexpr uint8_t sti = 0xFB, pop_ss = 0x17, mov_segment = 0x8E, segment_field = 0x38, ss_field = 0x10;
    const uint8_t last = board_.memory.read8(address - 1);
    if (last == sti || last == pop_ss) return true;
    for (const int length : {2, 3, 4}) {
        const uint16_t instruction = board_.memory.read16(address - length);
        if (uint8_t(instruction) == mov_segment && (instruction >> 8 & segment_field) == ss_field)
            return true;
    }
    return false;
}

// Runs at the clock's alarm, before the block at `address`.
void Processor::look_up(uint64_t address) {
    Clock& clock = board_.clock;
    clock.run_due_events();
    board_.check_deadline(get(engine_, UC_X86_REG_CS), address);
    if (nmi_pending && (control_register(0) & cr0_protection))
        throw RunError("an NMI arrived in protected mode");

    const bool requested = interrupt_requested();
    const bool slice_over = clock.now() >= slice_end_ || state != State::running;
    if (!requested && !slice_over && !nmi_pending) {
        blocked_looks_ = 0;
        return clock.set_alarm(slice_end_);
    }
    const bool interruptible = requested && interrupts_enabled();
    if (interruptible && (control_register(0) & cr0_protection))
        throw RunError("an interrupt arrived in protected mode");
    if ((slice_over || nmi_pending || interruptible) && can_stop_at(address)) {
        if (!std::exchange(shadow_passed_, true) && in_interrupt_shadow(address)) return clock.ring();
        resume_address_ = address;
        uc_emu_stop(engine_);
        return;
    }
    // A request that stays blocked is looked at less and less often, at changing distances so as not to fall
    // in step with a loop.
    shadow_passed_ = false;
    ++blocked_looks_;
    const Time next_look =
        clock.now() + clock.block_time * (blocked_looks_ < 64 ? 1 : 40 + blocked_looks_ % 23);
    clock.set_alarm(slice_over ? next_look : std::min(next_look, slice_end_));
}

void Processor::take_pending_interrupt() {
    if (std::exchange(nmi_pending, false)) {
        enter_interrupt(nmi_vector);
    } else if (interrupt_requested() && interrupts_enabled()) {
        blocked_looks_ = 0;
        enter_interrupt(interrupt_source->acknowledge_interrupt());
    }
}

void Processor::take_software_interrupt(uint8_t vector) {
    const FarAddress behind{uint16_t(get(engine_, UC_X86_REG_CS)), uint16_t(get(engine_, UC_X86_REG_EIP))};
    const bool is_instruction = board_.memory.read16(behind.linear() - 2) == (vector << 8 | int_opcode);
    if (!is_instruction || (control_register(0) & cr0_protection)) {
        throw RunError(format("processor exception %02Xh at %s", vector, where().c_str()));
    }
    if (!board_.firmware.serve_trap(*this, behind.linear())) enter_interrupt(vector);
}

void Processor::end_slice() {
    slice_end_ = 0;
    board_.clock.ring();
}

void Processor::run_slice(Time end) {
    state = State::running;
    take_pending_interrupt();
    slice_end_ = end;
    shadow_passed_ = false;
    resume_address_.reset();
    raised_vector_.reset();
    // The first block always runs, or a slice could end without progress for ever.
    board_.clock.set_alarm(board_.clock.now() + board_.clock.block_time + 1);

    const uint64_t start = get(engine_, UC_X86_REG_CS) * 16 + get(engine_, UC_X86_REG_IP);
    const uc_err error = uc_emu_start(engine_, start, 0, 0, 0);
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    if (error != UC_ERR_OK)
        throw RunError(format("processor fault near %s: %s", where().c_str(), uc_strerror(error)));

    if (raised_vector_) {
        take_software_interrupt(*raised_vector_);
    } else if (resume_address_) {
        set(engine_, UC_X86_REG_EIP, *resume_address_ - get(engine_, UC_X86_REG_CS) * 16);
    } else if (state == State::running) {
        state = State::halted;
    }
}

}  // namespace sim
