/*
 * Passes control between compiled code and 16-bit routines. Every call ends in far_call_thunk,
 * with its arguments in Registers or as the words of a CallFrame; a software interrupt gets there
 * through a table of small callers. For entries from outside, the code here finds the caller's
 * stack and the limit of the stack in use. The structures are shared with far_call.S, so a change
 * of layout must be made on both sides.
 */
#include "runtime/far_call.h"

#include "runtime/text.h"

extern "C" {
extern char stack_limit[], entry_stack_bounds[], entry_stack_bounds_end[];
void far_call_thunk(Registers* registers, uint32_t routine, uint16_t* words, size_t count);
extern const char interrupt_callers[];
extern const char interrupt_return[];
}

static_assert(offsetof(Registers, flags) == 32, "far_call.S pops and pushes this layout");
static_assert(offsetof(EntryFrame, continuation) == 40 && offsetof(EntryFrame, caller_esp) == 44 &&
                  offsetof(EntryFrame, caller_ss) == 48,
              "far_call.S pushes this layout");

// The eight bytes that the entry put on the caller's stack.
constexpr uint16_t entry_bytes_on_caller_stack = 8;

// Members are initialised in the order of their declaration, so ds must stay declared before es,
// which copies it.
Registers::Registers(uint16_t function) : eax(function), ds(data_segment()), es(ds) {}

CallFrame& CallFrame::word(uint16_t value) {
    if (count < capacity) words[count++] = value;
    return *this;
}

// The low word goes first, as the processor stores a dword: 12345678h becomes 5678h and then
// 1234h.
CallFrame& CallFrame::dword(uint32_t value) { return word(value).word(value >> 16); }

CallFrame& CallFrame::pointer(FarPtr value) { return dword(value.packed()); }

CallFrame& CallFrame::pointer(const void* value) { return pointer(value ? to_far(value) : FarPtr{}); }

CallFrame& CallFrame::real(double value) {
    uint32_t halves[2];
    memcpy(halves, &value, sizeof halves);
    return dword(halves[0]).dword(halves[1]);
}

void call_interrupt(uint8_t number, Registers& registers) {
    constexpr size_t caller_bytes = 3;
    // The callers lie 3 bytes apart, so the one for interrupt 21h starts 33 * 3 = 99 bytes into
    // the table.
    far_call(code_to_far(interrupt_callers) + number * caller_bytes, registers);
}

void far_call(FarPtr routine, Registers& registers) {
    far_call_thunk(&registers, routine.packed(), nullptr, 0);
}

uint32_t far_call(FarPtr routine, CallFrame& frame) {
    Registers registers;
    far_call_thunk(&registers, routine.packed(), frame.words, frame.count);
    return uint32_t{registers.dx} << 16 | registers.ax;
}

FarPtr caller_stack(FarPtr entry_frame) {
    const auto frame = far_read<EntryFrame>(entry_frame);
    // The entry noted ESP after its own pushes; a noted 0FF8h means that the stack stood at 1000h
    // on arrival.
    return {frame.caller_ss, static_cast<uint16_t>(frame.caller_esp + entry_bytes_on_caller_stack)};
}

FarPtr end_of_interrupt() { return code_to_far(interrupt_return); }

uint16_t stack_limit_in_use() {
    uint16_t sp;
    asm volatile("movw %%sp, %0" : "=r"(sp));
    const auto* bounds = reinterpret_cast<const uint16_t*>(entry_stack_bounds);
    // The table holds pairs of bottom and top, one for each far entry. SP equals the top while an
    // entry stack is still empty, so the upper test includes it.
    for (; bounds + 1 < reinterpret_cast<const uint16_t*>(entry_stack_bounds_end); bounds += 2) {
        if (bounds[0] <= sp && sp <= bounds[1]) return bounds[0];
    }
    return near_offset(stack_limit);
}
