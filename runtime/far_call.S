// The two crossings between compiled code and 16-bit code: out through far_call_thunk, in through
// enter_compiled_code. See far_call.h.

#define REGISTERS_BYTES 34

        .code16

// EAX = Registers*, EDX = far address, ECX = argument words, 4(%esp) = their number.
        .section .text.far_call_thunk, "ax"
        .globl far_call_thunk
far_call_thunk:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movw    20(%esp), %bx
        addw    %bx, %bx

        // The callee may change any register and remove some arguments, so only memory can lead back here.
        pushw   innermost_call
        pushw   %ax
        pushw   %cx
        pushw   %bx
        movw    %sp, innermost_call

        subw    %bx, %sp
        movw    %cx, %si
        movw    %sp, %di
        movw    %bx, %cx
        rep movsb

        pushw   %cs
        pushw   $returned
        pushl   %edx

        subw    $REGISTERS_BYTES, %sp
        movw    %ax, %si
        movw    %sp, %di
        movw    $REGISTERS_BYTES / 2, %cx
        rep movsw
        movb    REGISTERS_BYTES - 2(%esp), %ah
        sahf
        popl    %eax
        popl    %ebx
        popl    %ecx
        popl    %edx
        popl    %esi
        popl    %edi
        popl    %ebp
        popw    %ds
        popw    %es
        leal    2(%esp), %esp
        lretw

returned:
        pushfw
        pushw   %es
        pushw   %ds
        pushl   %ebp
        pushl   %edi
        pushl   %esi
        pushl   %edx
        pushl   %ecx
        pushl   %ebx
        pushl   %eax
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cld
        movw    innermost_call, %bp

        movw    %sp, %si
        movw    4(%bp), %di
        movw    $REGISTERS_BYTES / 2, %cx
        rep movsw

        movw    (%bp), %cx
        movw    %bp, %si
        subw    %cx, %si
        movw    2(%bp), %di
        rep movsb

        movzwl  %bp, %esp
        addw    $6, %sp
        popw    innermost_call
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        .section .bss.innermost_call, "aw", @nobits
innermost_call:
        .skip   2

// INT takes its number only as an immediate: one three-byte far routine for each of 00h to 6Fh.
        .section .text.interrupt_callers, "ax"
        .globl interrupt_callers
interrupt_callers:
        .set    number, 0
        .rept   0x70
        .byte   0xCD, number
        lretw
        .set    number, number + 1
        .endr

// AX = the entry's descriptor: the caller's ESP and SS (noted here), then the top of the entry's stack as
// ESP and SS for LSS, then its function. The caller's stack holds FLAGS, DS and EAX, and nothing more of
// ours: an interrupt may come while DOS or the BIOS runs on a small stack of its own. Those eight bytes are
// written again on the way out, as FLAGS (the caller's status flags, the rest as the function leaves them),
// DS and the continuation. The rest of EntryFrame lies on the
// entry's own stack. The caller's EAX and DS are read from its stack before the function runs; where that
// stack lies in ROM (a processor that starts at an entry), they are of no account.
#define DESCRIPTOR_CALLER_ESP 0
#define DESCRIPTOR_CALLER_SS 4
#define DESCRIPTOR_STACK 6
#define DESCRIPTOR_STACK_SS 10
#define DESCRIPTOR_FUNCTION 12
#define FRAME_DS 6
#define FRAME_EAX 36
#define FRAME_CONTINUATION 40
#define FRAME_CALLER_ESP 44
#define FRAME_CALLER_SS 48
        .section .text.enter_compiled_code, "ax"
        .globl enter_compiled_code
enter_compiled_code:
        rorl    $16, %eax
        movw    %cs, %ax
        addw    $data_paragraph, %ax
        movw    %ax, %ds
        shrl    $16, %eax
        movl    %esp, DESCRIPTOR_CALLER_ESP(%eax)
        movw    %ss, DESCRIPTOR_CALLER_SS(%eax)
        movw    %ds, DESCRIPTOR_STACK_SS(%eax)
        lssl    DESCRIPTOR_STACK(%eax), %esp

        pushw   $0
        pushw   DESCRIPTOR_CALLER_SS(%eax)
        pushl   DESCRIPTOR_CALLER_ESP(%eax)
        pushl   $0
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %ds, %cx
        movw    %cx, %es
        movzwl  DESCRIPTOR_FUNCTION(%eax), %esi
        movw    DESCRIPTOR_CALLER_SS(%eax), %fs
        movw    DESCRIPTOR_CALLER_ESP(%eax), %bx
        movl    %fs:(%bx), %ecx
        movl    %ecx, FRAME_EAX(%esp)
        movw    %fs:4(%bx), %cx
        movw    %cx, FRAME_DS(%esp)
        cld

        movw    %ss, %ax
        shll    $16, %eax
        movw    %sp, %ax
        calll   *%esi

        // The caller gets its status flags back; the interrupt flag stays as the function left it.
        pushfw
        popw    %dx
        movl    %eax, FRAME_CONTINUATION(%esp)
        movw    FRAME_CALLER_SS(%esp), %fs
        movw    FRAME_CALLER_ESP(%esp), %bx
        movb    %fs:6(%bx), %dl
        movw    %dx, %fs:(%bx)
        movw    FRAME_DS(%esp), %cx
        movw    %cx, %fs:2(%bx)
        movl    %eax, %fs:4(%bx)
        popw    %gs
        popw    %fs
        popw    %es
        leal    2(%esp), %esp
        popal
        leal    4(%esp), %esp
        lssl    (%esp), %esp
        popfw
        popw    %ds
        lretw

        .section .text.interrupt_return, "ax"
        .globl interrupt_return
interrupt_return:
        iretw
