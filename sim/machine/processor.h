// One processor, emulated by Unicorn.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <optional>

#include "sim/machine/clock.h"
#include "sim/machine/memory.h"

struct uc_struct;

namespace sim {

class Board;

struct Registers {
    // clang-format off
    union { uint32_t eax = 0; uint16_t ax; struct { uint8_t al, ah; }; };
    union { uint32_t ebx = 0; uint16_t bx; struct { uint8_t bl, bh; }; };
    union { uint32_t ecx = 0; uint16_t cx; struct { uint8_t cl, ch; }; };
    union { uint32_t edx = 0; uint16_t dx; struct { uint8_t dl, dh; }; };
    union { uint32_t esi = 0; uint16_t si; };
    union { uint32_t edi = 0; uint16_t di; };
    union { uint32_t ebp = 0; uint16_t bp; };
    union { uint32_t esp = 0; uint16_t sp; };
    union { uint32_t eip = 0; uint16_t ip; };
    // clang-format on
    uint32_t eflags = 0x0002;
    uint16_t cs = 0, ds = 0, es = 0, ss = 0;

    static constexpr uint16_t carry_flag = 0x0001;
    static constexpr uint16_t zero_flag = 0x0040;
    static constexpr uint16_t trap_flag = 0x0100;
    static constexpr uint16_t interrupt_flag = 0x0200;
};

// What is wired to a processor's interrupt input. Whoever makes a request pending also rings the clock.
class InterruptSource {
public:
    virtual bool interrupt_pending() = 0;
    virtual uint8_t acknowledge_interrupt() = 0;  // gives the vector
};

class Processor {
public:
    enum class State { stopped, running, halted };

    explicit Processor(Board& board);
    ~Processor();

    State state = State::stopped;
    InterruptSource* interrupt_source = nullptr;
    bool nmi_pending = false;

    // Real mode only, and only between slices: in a service, not in a port or memory handler.
    Registers registers() const;
    void set_registers(const Registers& registers);
    void enter_interrupt(uint8_t vector);
    // An interrupt or callback that may land in DOS or the BIOS, on a small stack of theirs: `handler` may
    // use little of the stack below `frame` (where it returns to `resume` with SS:SP at `ss`:`sp`).
    void watch_interrupted_stack(uint32_t resume, uint16_t ss, uint16_t sp, uint16_t frame, uint8_t vector,
                                 uint32_t handler);

    // At any time.
    uint32_t control_register(int number) const;
    bool interrupts_enabled() const;
    bool has_work() const;  // it is running, or an interrupt would wake it
    uc_struct* engine() const { return engine_; }

    // Runs until `end`, a HLT, a software interrupt or a pending interrupt.
    void run_slice(Time end);
    void end_slice();

    void map_memory();
    void forget_code(uint32_t address, uint32_t bytes);

    // From now on the processor runs in virtual-8086 mode under a monitor, such as an expanded-memory
    // manager: SMSW shows PE set, and an instruction that only ring 0 may run goes to `monitor` with the
    // exception it raises and where, instead of running. A monitor that returns lets the program go on
    // behind it. This watches every instruction, which slows the processor.
    using Monitor = std::function<void(uint8_t exception, const std::string& where)>;
    void run_under_monitor(Monitor monitor);

private:
    struct Hooks;
    struct Mapping {
        Processor* processor;
        uint32_t base;
    };

    template <typename Action>
    auto guarded(Action action) -> decltype(action());
    bool interrupt_requested() const;
    bool can_stop_at(uint64_t address) const;
    bool in_interrupt_shadow(uint64_t address) const;
    void look_up(uint64_t address);
    void take_pending_interrupt();
    void take_software_interrupt(uint8_t vector);
    void check_interrupted_stack();
    void watch_instruction(uint64_t address, uint32_t size);
    void store_machine_status(uint8_t modrm, bool operand_32);
    void resume_at(uint64_t address);
    std::string where() const;

    Board& board_;
    uc_struct* engine_ = nullptr;
    std::map<Memory::Region, Mapping> mappings_;
    Time slice_end_ = 0;
    unsigned blocked_looks_ = 0;
    bool shadow_passed_ = false;
    std::optional<uint64_t> resume_address_;
    std::optional<uint8_t> raised_vector_;
    Monitor monitor_;
    std::exception_ptr failure_;
    // An interrupt that may come at any moment lands as often in DOS or the BIOS, on a stack of theirs, as in
    // the program: until it returns, the bytes below the stack it interrupted are watched.
    struct InterruptedStack {
        uint64_t resume;
        uint16_t ss, sp, frame;
        uint8_t vector;
        uint32_t handler;
    };
    std::vector<InterruptedStack> interrupted_;
};

}  // namespace sim
