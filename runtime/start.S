// Where DOS starts a program: DS is the program segment prefix, SS:SP the stack in the data segment.

        .code16
        .section .text.program_start, "ax"
        .globl program_start
program_start:
        movw    %ds, %bx
        movw    %ss, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movzwl  %sp, %esp
        cld
        fninit
        movzwl  %bx, %eax
        calll   run_program
