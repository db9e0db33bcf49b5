#include "modules/processor-memory/mpcheck/halt.h"

#define POST_CODE_PORT 0x80
#define PROGRESS_LEAVING 0x09
#define PROGRESS_HALTING 0x10

        .code16

.macro  use_halt_stack
        movw    $HALT_STACK_SEGMENT, %ax
        movw    %ax, %ss
        movl    $HALT_STACK_OFFSET, %esp
.endm

        .text
        .globl signal_and_halt
signal_and_halt:
        cli
        movb    $1, (%eax)
        movb    $PROGRESS_LEAVING, %al
        outb    %al, $POST_CODE_PORT
        use_halt_stack
        wbinvd
        sti
        movb    $PROGRESS_HALTING, %al
        outb    %al, $POST_CODE_PORT
        ljmpw   *halt_loop_entry

        .globl park_program
park_program:
        cli
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    %esp, parked_stack
        movb    $1, (%eax)
        use_halt_stack
        sti
        wbinvd
        ljmpw   *halt_loop_entry

// The caller came in through a far entry, so the segment registers are the program's already.
        .globl resume_program
resume_program:
        movl    parked_stack, %esp
        fninit                          // this processor may not have used its x87 since reset
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        sti
        retl

        .bss
        .balign 4
parked_stack:
        .skip   4
