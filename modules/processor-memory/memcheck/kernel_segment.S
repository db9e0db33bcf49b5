// The layer under the pattern kernels: their variables, the save and restore around them, the error log, and the
// move above 1 MiB that frees base memory for testing. The kernel segment is the program's code segment; its data
// lie in it so that they travel with the code.

#include "modules/processor-memory/memcheck/kernel_segment.inc"

#define LOG_CAPACITY 100
#define EXTENDED_MEMORY 0x100000
#define SEGMENT_BYTES 0x10000
#define CR0_PROTECTION 0x01

// The places in KernelSetup::descriptors.
#define FLAT_DATA_SELECTOR 0x08
#define SMALL_DATA_SELECTOR 0x10
#define HOME_CODE_SELECTOR 0x18
#define RELOCATED_CODE_SELECTOR 0x20
#define RELOCATED_DATA_SELECTOR 0x28

.macro  VARIABLE name, bytes=4
        .globl  \name
\name:  .skip   \bytes
.endm

        .section .text.first, "ax"

// An ErrorLog (kernel_call.cpp). It is the first thing in the segment.
        .globl  mem_error_log
mem_error_log:
        VARIABLE log_widths, 4*LOG_CAPACITY
        VARIABLE log_phases, 4*LOG_CAPACITY
        VARIABLE log_actuals, 4*LOG_CAPACITY
        VARIABLE log_expecteds, 4*LOG_CAPACITY
        VARIABLE log_addresses, 4*LOG_CAPACITY
        VARIABLE log_count, 2
        .set    log_bytes, . - mem_error_log

        VARIABLE count_before_copy, 2
        VARIABLE resume_at, 2
        VARIABLE spilled_bx, 2
        VARIABLE phase
        VARIABLE found_width
        VARIABLE found_expected
        VARIABLE found_difference
        VARIABLE copy_length
        VARIABLE pass
        VARIABLE remaining
        VARIABLE sub_pass_step
        VARIABLE sub_passes_end
        VARIABLE first_sum
        VARIABLE second_sum
        .set    changing_bytes, . - mem_error_log

// A KernelSetup (kernel_call.cpp).
        .globl  kernel_setup
kernel_setup:
        VARIABLE pattern_kernel
        VARIABLE pattern_data
        VARIABLE pattern_count
        VARIABLE pattern_step
        VARIABLE test_start
        VARIABLE test_size
        VARIABLE first_save, 12
        VARIABLE second_save, 12
        VARIABLE relocation_address
        VARIABLE home_address
        VARIABLE descriptors, 6*8
        VARIABLE home_table, 6
        VARIABLE relocated_table, 6

// Runs preserve_copy on a SaveCopy, its ends in the registers given.
.macro  PRESERVE save, tested, kept
        movl    \save, \tested
        movl    \save + 4, \kept
        movl    \save + 8, %eax
        movl    %eax, copy_length
        RUN     preserve_copy
.endm

// Saves a SaveCopy, and keeps the sum of what it saved.
.macro  SAVE save, sum
        PRESERVE \save, %ebx, %edx
        RUN     sum_copy
        movl    %eax, \sum
.endm

// Puts a SaveCopy back. A cell of the save area that failed after the save was checked matches its own wrong
// copy, so what came back must also add up to the sum taken at the save. The restore's own compare names a
// cell more exactly: the sum is only asked when that found nothing.
.macro  RESTORE save, sum
        movw    log_count, %ax
        movw    %ax, count_before_copy
        PRESERVE \save, %edx, %ebx
        movw    log_count, %ax
        cmpw    count_before_copy, %ax
        jne     .Lrestored\@
        movl    \save, %ebx
        RUN     sum_copy
        cmpl    \sum, %eax
        je      .Lrestored\@
        xorl    \sum, %eax
        movl    %eax, found_difference
        movl    \sum, %eax
        movl    %eax, found_expected
        movl    \save, %eax
        LOG     dword, .Lrestored\@
.Lrestored\@:
.endm

// Runs the kernel that kernel_setup describes. Interrupts and the NMI are off.
        .globl  enter_kernel_segment
enter_kernel_segment:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %cs
        pushw   $back_home
        movw    %cs, %ax
        movw    %ax, %ds
        movw    $FLAT_DATA_SELECTOR, %dx
        callw   set_segment_limits
        cmpl    $EXTENDED_MEMORY, test_start
        jb      relocate_and_enter

save_and_test:
        movw    log_count, %ax
        movw    %ax, count_before_copy
        movl    $PHASE_PRESERVING, phase
        SAVE    second_save, second_sum
        SAVE    first_save, first_sum
        // What could not be saved could not be put back, so it is left alone.
        movw    log_count, %ax
        cmpw    count_before_copy, %ax
        jne     1f

        movl    $PHASE_TESTING, phase
        .globl  kernel_begins
kernel_begins:
        jmpw    *pattern_kernel

        .globl  kernel_done
kernel_done:
        movl    $PHASE_RESTORING, phase
        RESTORE second_save, second_sum
        RESTORE first_save, first_sum
1:      cmpl    $EXTENDED_MEMORY, test_start
        jb      leave_relocated
        lretw

back_home:
        movw    %cs, %ax
        movw    %ax, %ds
        movw    $SMALL_DATA_SELECTOR, %dx
        callw   set_segment_limits
        popw    %es
        popw    %ds
        popal
        retl

// Gives ES the limit of the selector in DX and the base 0. The limit outlasts the return to real mode.
set_segment_limits:
        lgdtl   home_table
        movl    %cr0, %eax
        orb     $CR0_PROTECTION, %al
        movl    %eax, %cr0
        jmp     1f
1:      movw    %dx, %es
        andb    $~CR0_PROTECTION, %al
        movl    %eax, %cr0
        jmp     2f
2:      xorw    %ax, %ax
        movw    %ax, %es
        retw

// Copies the segment to relocation_address and goes on in the copy, in protected mode. The log is empty.
relocate_and_enter:
        movl    $PHASE_RELOCATING, phase
        movl    home_address, %ebx
        movl    relocation_address, %edx
        addl    $changing_bytes, %ebx
        addl    $changing_bytes, %edx
        movl    $SEGMENT_BYTES - changing_bytes, copy_length
        RUN     preserve_copy
        cmpw    $0, log_count
        jne     2f

        // Logging changes these bytes, so they go last and only their first mismatch is a true one.
        movl    home_address, %ebx
        movl    relocation_address, %edx
        movl    $changing_bytes, copy_length
        RUN     copy_forward
        movl    %ebx, %esi
        movl    %edx, %edi
        movl    $changing_bytes / 4, %ecx
        repe cmpsl %es:(%edi), %es:(%esi)
        je      3f
        movw    $2f, resume_at
        jmp     log_compared_dword
2:      lretw

3:      lgdtl   relocated_table
        movl    %cr0, %eax
        orb     $CR0_PROTECTION, %al
        movl    %eax, %cr0
        ljmpw   $RELOCATED_CODE_SELECTOR, $4f
4:      movw    $RELOCATED_DATA_SELECTOR, %ax
        movw    %ax, %ds
        jmp     save_and_test

// Base memory is whole again, the stack with it. Takes the log home and returns to real mode.
leave_relocated:
        movl    relocation_address, %ebx
        movl    home_address, %edx
        movl    $log_bytes, copy_length
        RUN     copy_forward
        ljmpw   $HOME_CODE_SELECTOR, $1f
1:      movl    %cr0, %eax
        andb    $~CR0_PROTECTION, %al
        movl    %eax, %cr0
        lretw

// The next three work on copy_length bytes from the source in EBX to the destination in EDX, and keep both.
.macro  AT_START_OF_COPY
        movl    %ebx, %esi
        movl    %edx, %edi
        movl    copy_length, %ecx
        shrl    $2, %ecx
.endm

.macro  COUNT_ODD_BYTES
        movl    copy_length, %ecx
        andl    $3, %ecx
.endm

.macro  COPY
        AT_START_OF_COPY
        rep movsl %es:(%esi), %es:(%edi)
        COUNT_ODD_BYTES
        rep movsb %es:(%esi), %es:(%edi)
.endm

.macro  COMPARE instruction, width
1:      jecxz   2f
        repe \instruction %es:(%edi), %es:(%esi)
        je      2f
        movw    $1b, resume_at
        jmp     log_compared_\width
2:
.endm

        .globl  copy_forward
copy_forward:
        COPY
        jmpw    *%bp

preserve_copy:
        COPY
        .globl  verify_copy
verify_copy:
        AT_START_OF_COPY
        COMPARE cmpsl, dword
        COUNT_ODD_BYTES
        COMPARE cmpsb, byte
        jmpw    *%bp

// The sum of copy_length bytes from EBX, in EAX: each dword, then each odd byte, is added to the sum turned left
// by a bit. Whatever one cell changes to, the sum changes. Keeps EBX and EDX.
sum_copy:
        movl    %ebx, %esi
        xorl    %eax, %eax
        movl    copy_length, %ecx
        shrl    $2, %ecx
        jz      2f
1:      roll    $1, %eax
        addl    %es:(%esi), %eax
        addl    $4, %esi
        decl    %ecx
        jnz     1b
2:      movl    copy_length, %ecx
        andl    $3, %ecx
        jz      4f
3:      roll    $1, %eax
        movzbl  %es:(%esi), %edi
        addl    %edi, %eax
        incl    %esi
        decl    %ecx
        jnz     3b
4:      jmpw    *%bp

// A string compare has just stepped past a mismatch.
.macro  LOG_COMPARED width, bytes, load, register
log_compared_\width:
        \load   %es:-\bytes(%esi), %eax
        movl    %eax, found_expected
        xor     %es:-\bytes(%edi), \register
        movl    %eax, found_difference
        leal    -\bytes(%edi), %eax
        jmp     log_\width
.endm
        LOG_COMPARED byte, 1, movzbl, %al
        LOG_COMPARED dword, 4, movl, %eax

// See LOG. Only EAX and the flags change. A full log ends a kernel, but never a save or a restore.
        .globl  log_word, log_dword
log_byte:
        movl    $0, found_width
        jmp     1f
log_word:
        movl    $1, found_width
        jmp     1f
log_dword:
        movl    $2, found_width
1:      cmpw    $LOG_CAPACITY, log_count
        jae     2f
        movw    %bx, spilled_bx
        movw    log_count, %bx
        shlw    $2, %bx
        movl    %eax, log_addresses(%bx)
        movl    found_expected, %eax
        movl    %eax, log_expecteds(%bx)
        xorl    found_difference, %eax
        movl    %eax, log_actuals(%bx)
        movl    phase, %eax
        movl    %eax, log_phases(%bx)
        movl    found_width, %eax
        movl    %eax, log_widths(%bx)
        movw    spilled_bx, %bx
        incw    log_count
        jmpw    *resume_at
2:      cmpl    $PHASE_TESTING, phase
        je      kernel_done
        jmpw    *resume_at
