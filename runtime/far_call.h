// Calling 16-bit code (DOS, the BIOS, drivers, the library) and being called by it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "runtime/far.h"

// The registers going into a call and coming out of it. DS and ES start as the data segment.
struct Registers {
    // clang-format off
    union { uint32_t eax = 0; uint16_t ax; struct { uint8_t al, ah; }; };
    union { uint32_t ebx = 0; uint16_t bx; struct { uint8_t bl, bh; }; };
    union { uint32_t ecx = 0; uint16_t cx; struct { uint8_t cl, ch; }; };
    union { uint32_t edx = 0; uint16_t dx; struct { uint8_t dl, dh; }; };
    union { uint32_t esi = 0; uint16_t si; };
    union { uint32_t edi = 0; uint16_t di; };
    union { uint32_t ebp = 0; uint16_t bp; };
    // clang-format on
    uint16_t ds;
    uint16_t es;
    uint16_t flags = 0;  // only the status flags go in

    explicit Registers(uint16_t function = 0);

    static constexpr uint16_t carry_flag = 0x0001;
    static constexpr uint16_t zero_flag = 0x0040;
    bool carry() const { return flags & carry_flag; }
    bool zero() const { return flags & zero_flag; }
};

// The stack arguments of a 16-bit far call, added in the order in which the callee declares them.
struct CallFrame {
    static constexpr size_t capacity = 64;
    uint16_t words[capacity];
    size_t count = 0;

    CallFrame& word(uint16_t value);
    CallFrame& dword(uint32_t value);
    CallFrame& pointer(FarPtr value);
    CallFrame& pointer(const void* value);  // a null pointer stays null
    CallFrame& real(double value);
};

// Software interrupt 00h to 6Fh.
void call_interrupt(uint8_t number, Registers& registers);

// Far call with its arguments in registers.
void far_call(FarPtr routine, Registers& registers);

// Far call with stack arguments; returns DX:AX. The words that the callee did not remove come back in
// `frame`. The thunk may nest in an interrupt handler, but two processors must not be inside it at once.
uint32_t far_call(FarPtr routine, CallFrame& frame);

// What a far entry keeps on its own stack while its function runs. A change to it reaches the caller's
// registers. The caller's stack holds only eight bytes of the entry's (flags, DS and EAX, and on the way
// out the continuation): an interrupt may come while DOS or the BIOS runs on a small stack of its own.
struct EntryFrame {
    uint16_t gs, fs, es, ds;
    uint32_t edi, esi, ebp, esp, ebx, edx, ecx, eax;
    FarPtr continuation;
    uint32_t caller_esp;  // the caller's ESP below the entry's eight bytes
    uint16_t caller_ss;
    uint16_t reserved;
};

// Where the caller's stack was when it came in: its return address, or the interrupt's, lies there.
FarPtr caller_stack(FarPtr entry_frame);

// Gets the address of the EntryFrame. Returns where to go on with the caller's registers and stack:
// end_of_interrupt(), or the previous handler of a chain.
using EntryFunction = FarPtr (*)(FarPtr entry_frame);

// Put this on the byte array that a far entry runs on.
#define ENTRY_STACK [[gnu::section(".bss.entry_stacks"), gnu::aligned(4)]]

// An address that foreign code may call or put into a vector. It runs `function` on `stack` with the segment
// registers that compiled code needs. An entry cannot be re-entered and still return. The stack's bounds go
// into a table, for stack_limit_in_use. The entry's descriptor (see far_call.S) notes the caller's stack
// while the entry moves to its own.
template <EntryFunction function, auto& stack>
[[gnu::noinline]] FarPtr far_entry() {
    uint16_t offset;
    asm(".subsection 1\n"
        "1: pushfw\n"
        "pushw %%ds\n"
        "pushl %%eax\n"
        "movw $.Lentry_descriptor%=, %%ax\n"
        "jmp enter_compiled_code\n"
        ".previous\n"
        ".pushsection .data.entry_descriptors, \"aw\"\n"
        ".balign 2\n"
        ".Lentry_descriptor%=: .long 0\n"
        ".word 0\n"
        ".long %c1\n"
        ".word 0\n"
        ".word %c2\n"
        ".popsection\n"
        ".pushsection .rodata.entry_stacks, \"a\"\n"
        ".word %c3, %c1\n"
        ".popsection\n"
        "movw $1b, %0"
        : "=r"(offset)
        : "i"(stack + sizeof stack), "i"(function), "i"(stack));
    return {code_segment(), offset};
}

// The lowest offset that the stack now in use may reach: the program's own stack's limit, or the bottom of
// the entry stack that SP lies in.
uint16_t stack_limit_in_use();

// The continuation that returns from the interrupt.
FarPtr end_of_interrupt();
