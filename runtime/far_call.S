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

// BX = top of the entry's stack, SI = its function; the caller's stack holds a free dword and a PUSHAL.
// Nothing is read back from the caller's stack before the function returns, so that stack may lie in ROM.
// The status flags wait in DI: at the end of a program, the carry flag is DOS's answer to the parent.
        .section .text.enter_compiled_code, "ax"
        .globl enter_compiled_code
enter_compiled_code:
        lahf
        movw    %ax, %di
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %ss, %dx
        movl    %esp, %ecx
        movw    %cs, %ax
        addw    $data_paragraph, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movzwl  %bx, %esp
        cld
        pushl   %edx
        pushl   %ecx

        movw    %dx, %ax
        shll    $16, %eax
        movw    %cx, %ax
        movzwl  %si, %esi
        calll   *%esi

        popl    %ecx
        popl    %edx
        movw    %dx, %ss
        movl    %ecx, %esp
        movw    %sp, %bp
        movl    %eax, 40(%bp)
        movw    %di, %ax
        sahf
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        lretw

        .section .text.interrupt_return, "ax"
        .globl interrupt_return
interrupt_return:
        iretw
