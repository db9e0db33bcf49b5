/*
 * Runs x86 code in a Unicorn engine, one slice of virtual time after another. run_slice delivers a
 * pending interrupt, starts the engine and then acts on the reason why it stopped. Hooks leave
 * that reason in failure_, raised_vector_ or resume_address_. The block hook counts time and calls
 * look_up at the clock's alarm, which runs due events and decides whether the slice can end there.
 * Memory with storage is mapped straight into the engine; the rest comes back through the read and
 * write hooks.
 */
#include "sim/machine/processor.h"

#include <unicorn/unicorn.h>

#include <array>
#include <set>
#include <utility>

#include "sim/machine/board.h"

namespace sim {
namespace {

constexpr uint32_t cr0_protection = 1;
constexpr uint8_t nmi_vector = 2;
constexpr uint8_t int_opcode = 0xCD;

// What a handler of an interrupt that comes at any moment may use of the stack it interrupted, below the
// interrupt's own frame: a few pushes before it moves to a stack of its own, and the BIOS's tick chaining to
// interrupt 1Ch. DOS's own stacks leave little more room than that.
constexpr uint16_t interrupted_stack_allowance = 24;
// More than this is not seen: a handler that goes deeper counts as having used 256 bytes.
constexpr uint16_t interrupted_stack_watched = 256;
constexpr uint8_t untouched_stack_byte = 0xC3;
constexpr size_t most_interrupts_watched = 8;
// Lower than Memory::rom_start; handlers from here up are not watched.
constexpr uint32_t rom_start = 0xC0000;

constexpr uint8_t invalid_opcode = 0x06;
constexpr uint8_t general_protection = 0x0D;
constexpr uint8_t two_byte_opcode = 0x0F;
constexpr uint8_t operand_size_prefix = 0x66;
constexpr uint8_t prefixes[] = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3};

// The general registers by their number in a ModR/M byte.
constexpr int modrm_registers[] = {UC_X86_REG_EAX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_EBX,
                                   UC_X86_REG_ESP, UC_X86_REG_EBP, UC_X86_REG_ESI, UC_X86_REG_EDI};

// What an instruction behind 0Fh does in virtual-8086 mode.
enum class InVirtual8086 { runs, stores_machine_status, undefined, privileged };

InVirtual8086 in_virtual_8086(uint8_t opcode, uint8_t modrm) {
    constexpr uint8_t descriptor_group = 0x01, segment_group = 0x00;
    constexpr uint8_t privileged_opcodes[] = {
        0x06,                                // CLTS
        0x08, 0x09,                          // INVD, WBINVD
        0x20, 0x21, 0x22, 0x23, 0x24, 0x26,  // moves to and from control, debug and test registers
        0x30, 0x32,                          // WRMSR, RDMSR
    };
    // Bits 3 to 5 select the instruction within a group, and the top two bits are 3 for a register
    // operand. 0F 01 E0 has field 4 and a register operand: SMSW AX.
    const uint8_t field = modrm >> 3 & 7;
    const bool memory_operand = modrm >> 6 != 3;
    // SLDT, STR, LLDT, LTR, VERR and VERW exist in protected mode only.
    if (opcode == segment_group) return field <= 5 ? InVirtual8086::undefined : InVirtual8086::runs;
    if (opcode == descriptor_group) {
        constexpr uint8_t lgdt = 2, lidt = 3, smsw = 4, lmsw = 6, invlpg = 7;
        if (field == smsw) return InVirtual8086::stores_machine_status;
        // LMSW exists with either kind of operand. The other three need a memory operand, as their
        // register forms encode different instructions.
        if (field == lmsw || (memory_operand && (field == lgdt || field == lidt || field == invlpg)))
            return InVirtual8086::privileged;
        return InVirtual8086::runs;
    }
    return std::ranges::find(privileged_opcodes, opcode) != std::end(privileged_opcodes)
               ? InVirtual8086::privileged
               : InVirtual8086::runs;
}

void check(uc_err error) {
    if (error != UC_ERR_OK) throw RunError(std::string("the emulator failed: ") + uc_strerror(error));
}

uint32_t get(uc_engine* engine, int name) {
    // Cleared first, because Unicorn fills in only as many bytes as the register has.
    uint64_t value = 0;
    uc_reg_read(engine, name, &value);
    return value;
}

void set(uc_engine* engine, int name, uint64_t value) { check(uc_reg_write(engine, name, &value)); }

// Visits each register with its Unicorn name.
template <typename Set, typename Visit>
void for_each_register(Set& r, Visit visit) {
    // One list serves both directions: registers() stores into a mutable set, and set_registers()
    // loads the engine from a constant one.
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
        // The first failure is kept, as it is the cause; run_slice throws it again once the engine
        // has returned.
        if (!failure_) failure_ = std::current_exception();
        uc_emu_stop(engine_);
        // A zero, or nothing for void, lets the hook return normally to the engine.
        return decltype(action())();
    }
}

struct Processor::Hooks {
    static void block(uc_engine*, uint64_t address, uint32_t, Processor* self) {
        // This check has to come before look_up, which may end the slice here: the next interrupt
        // would then paint over the traces that the last handler left.
        if (!self->interrupted_.empty() && address == self->interrupted_.back().resume)
            self->guarded([&] { self->check_interrupted_stack(); });
        if (self->board_.clock.count_block()) self->guarded([&] { self->look_up(address); });
    }

    static void interrupt(uc_engine* engine, uint32_t vector, Processor* self) {
        // Only notes the vector. run_slice serves it after the engine has stopped, when the
        // registers can be read and replaced as a whole.
        self->raised_vector_ = vector;
        uc_emu_stop(engine);
    }

    static uint32_t in(uc_engine*, uint32_t port, int size, Processor* self) {
        Board& board = self->board_;
        // The time passes before the device answers, so the device sees the later time. Events
        // that fall due in it wait for the next look_up.
        board.clock.advance(board.clock.port_time);
        ++board.ports.processor_accesses;
        return self->guarded([&] {
            if (board.ports.on_read) board.ports.on_read(port);
            return board.ports.read(port, size);
        });
    }

    static void out(uc_engine*, uint32_t port, int size, uint32_t value, Processor* self) {
        Board& board = self->board_;
        board.clock.advance(board.clock.port_time);
        ++board.ports.processor_accesses;
        self->guarded([&] {
            if (board.ports.on_write) board.ports.on_write(port, value);
            board.ports.write(port, size, value);
        });
    }

    static uint64_t read(uc_engine*, uint64_t offset, unsigned size, void* data) {
        // Unicorn passes the offset within the region, so the region's base is added before the
        // gate applies. With the gate closed, offset 10h in the region at 100000h reads address
        // 10h.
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
        // Only leaf 1 is answered here. True tells Unicorn to skip its own CPUID, and false leaves
        // the other leaves to it.
        if (get(engine, UC_X86_REG_EAX) != 1) return false;
        set(engine, UC_X86_REG_EAX, self->board_.cpu_signature);
        set(engine, UC_X86_REG_EDX, self->board_.cpu_features);
        return true;
    }

    // True lets the program go on; otherwise a write to a read-only region would end the run with
    // an engine error.
    static bool write_to_rom(uc_engine*, uc_mem_type, uint64_t, int, int64_t, void*) { return true; }

    static void instruction(uc_engine*, uint64_t address, uint32_t size, Processor* self) {
        self->guarded([&] { self->watch_instruction(address, size); });
    }
};

Processor::Processor(Board& board) : board_(board) {
    check(uc_open(UC_ARCH_X86, UC_MODE_16, &engine_));
    const auto hook = [&](int type, auto* callback, int instruction = 0) {
        uc_hook handle;
        // A range that begins at 1 and ends at 0 is Unicorn's way of saying all addresses.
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
    // Regions that did not change stay mapped. The old ones have to go before the new ones come,
    // since the two may overlap and Unicorn refuses to map a range twice.
    const std::vector<Memory::Region> regions = board_.memory.regions();
    std::erase_if(mappings_, [&](const auto& entry) {
        const Memory::Region& region = entry.first;
        // The binary search relies on regions() listing its regions by rising base, the first
        // field they are compared by.
        if (std::binary_search(regions.begin(), regions.end(), region)) return false;
        if (region.storage && region.base < Memory::base_memory_end) forget_code(region.base, region.bytes);
        check(uc_mem_unmap(engine_, region.base, region.bytes));
        return true;
    });
    for (const Memory::Region& region : regions) {
        const auto [entry, is_new] = mappings_.emplace(region, Mapping{this, uint32_t(region.base)});
        if (!is_new) continue;
        if (region.storage) {
            // The engine works on the storage itself, so these accesses reach neither Memory::read
            // nor Memory::write.
            check(uc_mem_map_ptr(engine_, region.base, region.bytes, UC_PROT_ALL, region.storage));
            if (!region.writable)
                check(uc_mem_protect(engine_, region.base, region.bytes, UC_PROT_READ | UC_PROT_EXEC));
        } else {
            // The engine keeps this pointer for its callbacks, so the entry has to stay in place
            // until the region is unmapped.
            Mapping* mapping = &entry->second;
            check(
                uc_mmio_map(engine_, region.base, region.bytes, Hooks::read, mapping, Hooks::write, mapping));
        }
    }
}

void Processor::forget_code(uint32_t address, uint32_t bytes) {
    // The end is exclusive and computed in 64 bits, so a range up to 4 GiB does not wrap to 0.
    uc_ctl_remove_cache(engine_, uint64_t{address}, uint64_t{address} + bytes);
}

void Processor::run_under_monitor(Monitor monitor) {
    // The monitor has to be in place before the hook, which calls it. The hook's handle is not
    // kept, so from here on each instruction goes through watch_instruction.
    monitor_ = std::move(monitor);
    uc_hook handle;
    check(
        uc_hook_add(engine_, &handle, UC_HOOK_CODE, reinterpret_cast<void*>(Hooks::instruction), this, 1, 0));
}

// Does in the processor's place what virtual-8086 mode changes.
void Processor::watch_instruction(uint64_t address, uint32_t size) {
    std::array<uint8_t, 16> code{};
    size = std::min<uint32_t>(size, code.size());
    if (uc_mem_read(engine_, address, code.data(), size) != UC_ERR_OK) return;
    uint32_t at = 0;
    bool operand_32 = false;
    // Skips the prefixes but stops at the last byte, so that code[at] stays within the
    // instruction.
    for (; at + 1 < size && std::ranges::find(prefixes, code[at]) != std::end(prefixes); ++at)
        operand_32 |= code[at] == operand_size_prefix;
    if (code[at] != two_byte_opcode || at + 1 >= size) return;

    // An instruction without a ModR/M byte, such as CLTS, may find a zero of the cleared buffer
    // here. That does no harm, as its opcode alone decides.
    const uint8_t modrm = code[at + 2];
    const uint16_t segment = get(engine_, UC_X86_REG_CS);
    const std::string place = format("%04X:%04lX", segment, address - segment * 16);
    switch (in_virtual_8086(code[at + 1], modrm)) {
        case InVirtual8086::runs: return;
        case InVirtual8086::stores_machine_status: store_machine_status(modrm, operand_32); break;
        case InVirtual8086::undefined: monitor_(invalid_opcode, place); break;
        case InVirtual8086::privileged: monitor_(general_protection, place); break;
    }
    // The instruction has been dealt with in the engine's place, so the engine has to go on behind
    // it. If the monitor throws, this is not reached and guarded() keeps the exception.
    resume_at(address + size);
}

// SMSW: the machine status word with PE set, as the monitor keeps it.
void Processor::store_machine_status(uint8_t modrm, bool operand_32) {
    if (modrm >> 6 != 3) throw RunError("SMSW to memory is not modelled in virtual-8086 mode, at " + where());
    const int name = modrm_registers[modrm & 7];
    // A CR0 of 10h gives 11h. With 12345678h in EAX, the 16-bit form leaves 12340011h and the
    // 32-bit form 00000011h.
    const uint32_t status = control_register(0) | cr0_protection;
    set(engine_, name, operand_32 ? status : (get(engine_, name) & 0xFFFF0000) | (status & 0xFFFF));
}

// The instruction at hand has not run yet; the slice ends and the next goes on there.
void Processor::resume_at(uint64_t address) {
    resume_address_ = address;
    uc_emu_stop(engine_);
}

Registers Processor::registers() const {
    Registers registers;
    for_each_register(registers, [&](int name, auto& value) { value = get(engine_, name); });
    return registers;
}

void Processor::set_registers(const Registers& registers) {
    for_each_register(registers, [&](int name, auto value) { set(engine_, name, value); });
}

// Unicorn numbers the control registers in sequence from CR0.
uint32_t Processor::control_register(int number) const { return get(engine_, UC_X86_REG_CR0 + number); }

bool Processor::interrupts_enabled() const {
    return get(engine_, UC_X86_REG_EFLAGS) & Registers::interrupt_flag;
}

bool Processor::interrupt_requested() const {
    return interrupt_source && interrupt_source->interrupt_pending();
}

bool Processor::has_work() const {
    // A halted processor wakes for an NMI, or for a request while its interrupts are enabled; with
    // them disabled, a request leaves it halted. In a state other than these two it has no work at
    // all.
    if (state != State::halted) return state == State::running;
    return nmi_pending || (interrupt_requested() && interrupts_enabled());
}

std::string Processor::where() const {
    return format("%04X:%04X", get(engine_, UC_X86_REG_CS), get(engine_, UC_X86_REG_EIP));
}

void Processor::enter_interrupt(uint8_t vector) {
    Memory& memory = board_.memory;
    const auto handler = FarAddress::from_packed(memory.read32(vector * 4));
    // A vector of 0000:0000 was never set; going there would run the interrupt table as code.
    if (handler.packed() == 0)
        throw RunError(format("interrupt %02Xh at %s has no handler", vector, where().c_str()));
    Registers r = registers();
    // Pushed in this order, IP ends up at SP, CS at SP + 2 and the flags at SP + 4, where IRET and
    // Call::set_flag expect them. An SP of 0100h becomes 00FAh.
    for (const uint16_t word : {uint16_t(r.eflags), r.cs, r.ip}) {
        r.sp -= 2;
        memory.write16(memory.gated(r.ss * 16 + r.sp), word);
    }
    // Cleared only after the push, so that IRET brings back the caller's own flags.
    r.eflags &= ~(Registers::interrupt_flag | Registers::trap_flag);
    r.cs = handler.segment;
    r.eip = handler.offset;
    set_registers(r);
}

// Between clearing CR0.PE and the far jump, CS still holds a selector and could not be resumed.
bool Processor::can_stop_at(uint64_t address) const {
    // The resume address has to fit a 16-bit offset from CS. An address below the segment's start
    // wraps to a huge number and fails as well.
    return !(control_register(0) & cr0_protection) && address - get(engine_, UC_X86_REG_CS) * 16 <= 0xFFFF;
}

// No interrupt is taken right behind STI or a load of SS.
bool Processor::in_interrupt_shadow(uint64_t address) const {
    constexpr uint8_t sti = 0xFB, pop_ss = 0x17, mov_segment = 0x8E, segment_field = 0x38, ss_field = 0x10;
    // This judges by the bytes in front of `address`, not by what ran last, so the target of a
    // jump can look like a shadow too. look_up therefore puts a stop off only once.
    const uint8_t last = board_.memory.read8(address - 1);
    if (last == sti || last == pop_ss) return true;
    // MOV to SS takes two bytes without a displacement, three with a short one and four with a
    // 16-bit one. MOV SS,AX is 8E D0, and D0h masked with 38h gives 10h, the field of SS.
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
    // Events go first, as they may request an interrupt or end the slice, which the lines below
    // then see.
    clock.run_due_events();
    board_.check_deadline(get(engine_, UC_X86_REG_CS), address);
    if (nmi_pending && (control_register(0) & cr0_protection))
        throw RunError("an NMI arrived in protected mode");

    const bool requested = interrupt_requested();
    // end_slice() sets slice_end_ to 0, so it counts as over here at once.
    const bool slice_over = clock.now() >= slice_end_ || state != State::running;
    if (!requested && !slice_over && !nmi_pending) {
        blocked_looks_ = 0;
        // set_alarm brings the alarm forward if an event is due before the slice ends.
        return clock.set_alarm(slice_end_);
    }
    const bool interruptible = requested && interrupts_enabled();
    if (interruptible && (control_register(0) & cr0_protection))
        throw RunError("an interrupt arrived in protected mode");
    if ((slice_over || nmi_pending || interruptible) && can_stop_at(address)) {
        // In a shadow one more block runs: ring() makes the very next block look again, and
        // shadow_passed_ then lets the stop through even if that place looks like a shadow too.
        if (!std::exchange(shadow_passed_, true) && in_interrupt_shadow(address)) return clock.ring();
        resume_address_ = address;
        uc_emu_stop(engine_);
        return;
    }
    // A request that stays blocked is looked at less and less often, at changing distances so as not to fall
    // in step with a loop.
    shadow_passed_ = false;
    ++blocked_looks_;
    // The first 63 looks are one block apart, later ones 40 to 62. The 64th waits 40 + 64 % 23 =
    // 58 blocks, or 23.2 microseconds at 400 ns a block.
    const Time next_look =
        clock.now() + clock.block_time * (blocked_looks_ < 64 ? 1 : 40 + blocked_looks_ % 23);
    // Once the slice is over, its end lies in the past and would set off the alarm at each block.
    clock.set_alarm(slice_over ? next_look : std::min(next_look, slice_end_));
}

void Processor::take_pending_interrupt() {
    // Taken before enter_interrupt moves SP and CS:IP, since the stack watch has to know where the
    // program will resume.
    const Registers interrupted = registers();
    std::optional<uint8_t> vector;
    // The NMI goes first and ignores the interrupt flag. A request is acknowledged only when it
    // can be entered at once; until then it stays with its source.
    if (std::exchange(nmi_pending, false)) {
        vector = nmi_vector;
    } else if (interrupt_requested() && interrupts_enabled()) {
        blocked_looks_ = 0;
        vector = interrupt_source->acknowledge_interrupt();
    }
    if (!vector) return;
    enter_interrupt(*vector);
    const Registers handler = registers();
    // The interrupt controller's lines and NMI come while DOS runs; a processor's messages to another are
    // the program's own business.
    const bool from_the_board =
        *vector == nmi_vector || (*vector >= 0x08 && *vector < 0x10) || (*vector >= 0x70 && *vector < 0x78);
    if (!(control_register(0) & cr0_protection) && from_the_board)
        watch_interrupted_stack(interrupted.cs * 16 + interrupted.ip, interrupted.ss, interrupted.sp,
                                handler.sp, *vector, uint32_t(handler.cs) << 16 | handler.ip);
}

// Marks the bytes below the interrupt's frame, where a handler of the program's goes first.
void Processor::watch_interrupted_stack(uint32_t resume, uint16_t ss, uint16_t sp, uint16_t frame,
                                        uint8_t vector, uint32_t handler) {
    // With less than 256 bytes below the frame, the marks would run out of the stack segment.
    if ((handler >> 16) * 16 + (handler & 0xFFFF) >= rom_start || frame < interrupted_stack_watched) return;
    // Handlers that never return to the interrupted place would fill the list, so the oldest entry
    // gives way.
    if (interrupted_.size() == most_interrupts_watched) interrupted_.erase(interrupted_.begin());
    interrupted_.push_back({resume, ss, sp, frame, vector, handler});
    // An SP of 1000h puts the frame at 0FFAh and the marks at 0EFAh to 0FF9h.
    board_.memory.write_bytes(ss * 16 + frame - interrupted_stack_watched,
                              std::vector<uint8_t>(interrupted_stack_watched, untouched_stack_byte));
}

// Back where the interrupt came: what its handlers left below the frame shows how deep they went.
void Processor::check_interrupted_stack() {
    const InterruptedStack watched = interrupted_.back();
    // The same address can also be reached inside a handler or on another stack. Only the old
    // SS:SP shows that the interrupt has returned; until then the entry stays.
    if (get(engine_, UC_X86_REG_SS) != watched.ss || uint16_t(get(engine_, UC_X86_REG_ESP)) != watched.sp)
        return;
    interrupted_.pop_back();
    const uint32_t frame = watched.ss * 16 + watched.frame;
    const std::vector<uint8_t> below =
        board_.memory.read_bytes(frame - interrupted_stack_watched, interrupted_stack_watched);
    // The stack grows down, so the lowest changed byte marks the deepest point. A first change at
    // index 232 means 24 bytes and passes; at 226 it means 30 and ends the run. With no change at
    // all the result is 0.
    const auto untouched =
        std::ranges::find_if(below, [](uint8_t byte) { return byte != untouched_stack_byte; });
    const auto used = static_cast<uint16_t>(below.end() - untouched);
    if (used > interrupted_stack_allowance)
        throw RunError(format(
            "the handler of interrupt %02Xh at %04X:%04X used %u bytes of the stack that it "
            "interrupted at %04X:%04X; DOS's own stack has no room for that",
            watched.vector, watched.handler >> 16, watched.handler & 0xFFFF, used, watched.ss, watched.sp));
}

void Processor::take_software_interrupt(uint8_t vector) {
    const FarAddress behind{uint16_t(get(engine_, UC_X86_REG_CS)), uint16_t(get(engine_, UC_X86_REG_EIP))};
    // The engine reports processor exceptions through the same hook. An INT instruction is known
    // by its two bytes behind CS:IP: INT 21h reads as the word 21CDh.
    const bool is_instruction = board_.memory.read16(behind.linear() - 2) == (vector << 8 | int_opcode);
    if (!is_instruction || (control_register(0) & cr0_protection)) {
        throw RunError(format("processor exception %02Xh at %s", vector, where().c_str()));
    }
    // Host services come first; an address without a trap goes through the interrupt table like
    // any other INT.
    if (!board_.firmware.serve_trap(*this, behind.linear())) enter_interrupt(vector);
}

void Processor::end_slice() {
    // Both steps are needed: the zero makes the slice count as over, and the ring makes the next
    // block look. run_slice sets a new end when it starts.
    slice_end_ = 0;
    board_.clock.ring();
}

void Processor::run_slice(Time end) {
    state = State::running;
    // Comes before the start address is read, because entering a handler changes CS:IP.
    take_pending_interrupt();
    slice_end_ = end;
    shadow_passed_ = false;
    // Left from the last slice, either of these would be taken for the reason why this one
    // stopped.
    resume_address_.reset();
    raised_vector_.reset();
    // The first block always runs, or a slice could end without progress for ever.
    board_.clock.set_alarm(board_.clock.now() + board_.clock.block_time + 1);

    const uint64_t start = get(engine_, UC_X86_REG_CS) * 16 + get(engine_, UC_X86_REG_IP);
    // Since no exits are listed, the end address of 0 stops nothing; a hook, HLT or an error ends
    // the call.
    const uc_err error = uc_emu_start(engine_, start, 0, 0, 0);
    // Checked before the engine's own error, so that the exception from host code is what gets
    // reported. The exchange clears it, or the next slice would throw it again.
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    if (error != UC_ERR_OK)
        throw RunError(format("processor fault near %s: %s", where().c_str(), uc_strerror(error)));

    if (raised_vector_) {
        take_software_interrupt(*raised_vector_);
    } else if (resume_address_) {
        set(engine_, UC_X86_REG_EIP, *resume_address_ - get(engine_, UC_X86_REG_CS) * 16);
    } else if (state == State::running) {
        // No hook gave a reason and the engine reports no error, so it stopped at HLT. A state
        // that changed during the slice is left as it is.
        state = State::halted;
    }
}

}  // namespace sim
