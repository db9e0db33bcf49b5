// The pattern kernels; kernel_call.h says what each one does. A kernel tests test_size bytes at test_start and
// ends at kernel_done. EDI is the address under test and `at` the distance from it in an unrolled loop.

#include "modules/processor-memory/memcheck/kernel_segment.inc"

#define ALL_ONES 0xFFFFFFFF
#define BIOS_AREA 0xF0000
#define RANDOM_DATA_PERIOD 0x8000
#define SETTLING_ITERATIONS 1024

.macro  KERNEL name
        .globl  \name
\name:
.endm

// Reads once and logs a mismatch. `load` puts the expected value into EAX; the XOR leaves the wrong bits there,
// so a fault that shows only once is still logged with the value that was read.
.macro  EXPECT_LOADED load, width=dword, register=%eax
        \load
        xor     %es:at(%edi), \register
        jnz     .Lmismatch\@
.Lresume\@:
        .subsection 1
.Lmismatch\@:
        movl    %eax, found_difference
        \load
        movl    %eax, found_expected
        leal    at(%edi), %eax
        LOG     \width, .Lresume\@
        .subsection 0
.endm

.macro  EXPECT value
        EXPECT_LOADED "movl \value, %eax"
.endm

.macro  STORE value
        movl    \value, %es:at(%edi)
.endm

.macro  STORE_LOADED load
        \load
        STORE   %eax
.endm

// Runs `visit` at ECX addresses `step` bytes apart, `unroll` of them in a turn. `prepare` begins each turn.
.macro  WALK visit, step, unroll=1, prepare
    .if \unroll > 1
        subl    $\unroll, %ecx
        jb      .Lrest\@
.Lturn\@:
        \prepare
        .set    at, 0
        .rept   \unroll
        \visit
        .set    at, at + \step
        .endr
      .if \step
        addl    $at, %edi
      .endif
        subl    $\unroll, %ecx
        jae     .Lturn\@
.Lrest\@:
        addl    $\unroll, %ecx
        jz      .Lend\@
    .endif
.Lsingle\@:
        \prepare
        .set    at, 0
        \visit
    .if \step
        addl    $\step, %edi
    .endif
        decl    %ecx
        jnz     .Lsingle\@
.Lend\@:
.endm

// The whole block, 2 to the power of `shift` bytes at a time. Downwards begins at the last dword.
.macro  COUNT_STEPS shift
        movl    test_size, %ecx
        shrl    $\shift, %ecx
.endm

.macro  UPWARDS visit, unroll=1, prepare, shift=2
        movl    test_start, %edi
        COUNT_STEPS \shift
        WALK    \visit, (1<<\shift), \unroll, \prepare
.endm

.macro  DOWNWARDS visit, unroll=1, prepare, shift=2
        movl    test_start, %edi
        addl    test_size, %edi
        subl    $4, %edi
        COUNT_STEPS \shift
        WALK    \visit, (-(1<<\shift)), \unroll, \prepare
.endm

.macro  FILL value
        movl    test_start, %edi
        COUNT_STEPS 2
        movl    \value, %eax
        rep stosl %eax, %es:(%edi)
.endm

        .section .text.kernels, "ax"

// ---------------------------------------------------------------------------------------------------------

.macro  fixed_patterns
    .irp pattern, 0xFFFFFFFF, 0x00000000, 0xFFFFFFFF, 0xFFFF0000, 0x0000FFFF, 0xFF00FF00, 0x00FF00FF, \
                  0xF0F0F0F0, 0x0F0F0F0F, 0xCCCCCCCC, 0x33333333, 0xAAAAAAAA, 0x55555555
        STORE   $\pattern
        EXPECT  $\pattern
    .endr
.endm

KERNEL  kernel_fixed_patterns
        UPWARDS fixed_patterns
        jmp     kernel_done

// ---------------------------------------------------------------------------------------------------------

.macro  store_address
        STORE_LOADED "leal at(%edi), %eax"
.endm

.macro  expect_address
        EXPECT_LOADED "leal at(%edi), %eax"
.endm

KERNEL  kernel_address_in_address
        UPWARDS store_address, 16
        UPWARDS expect_address, 16
        jmp     kernel_done

// ---------------------------------------------------------------------------------------------------------

.macro  invert_address
        movl    %edi, %ebx
        notl    %ebx
.endm

.macro  store_inverted
        STORE_LOADED "leal -at(%ebx), %eax"
.endm

.macro  expect_inverted
        EXPECT_LOADED "leal -at(%ebx), %eax"
.endm

KERNEL  kernel_inverted_address
        DOWNWARDS store_inverted, 16, invert_address, shift=3
        UPWARDS store_inverted, 16, invert_address, shift=3
        UPWARDS expect_inverted, 16, invert_address, shift=3
        DOWNWARDS expect_inverted, 16, invert_address, shift=3
        jmp     kernel_done

// ---------------------------------------------------------------------------------------------------------

// It runs on past bit 31 for the length of an unrolled turn.
walking_ones:
        .set    bit, 0
        .rept   32 + 16
        .long   1 << (bit % 32)
        .set    bit, bit + 1
        .endr

// EDX is four times the pass, less test_start.
.macro  find_bit
        leal    (%edi,%edx), %ebx
        andw    $4 * 31, %bx
.endm

.macro  store_bit
        STORE_LOADED "movl walking_ones+at(%bx), %eax"
.endm

.macro  expect_bit
        EXPECT_LOADED "movl walking_ones+at(%bx), %eax"
.endm

KERNEL  kernel_walking_ones
        movl    test_start, %edx
        negl    %edx
        movw    $32, %si
1:      UPWARDS store_bit, 16, find_bit
        UPWARDS expect_bit, 16, find_bit
        addl    $4, %edx
        decw    %si
        jnz     1b
        jmp     kernel_done

// ---------------------------------------------------------------------------------------------------------

// A block that is longer than the random data gets them over and over.
.macro  WITH_RANDOM_DATA routine
        movl    pass, %edx
        movl    pattern_data, %ebx
        leal    (%ebx,%edx,8), %ebx
        andl    $3, %edx
        addl    test_start, %edx
        movl    test_size, %eax
        movl    %eax, remaining
2:      movl    $RANDOM_DATA_PERIOD, %eax
        cmpl    remaining, %eax
        jbe     3f
        movl    remaining, %eax
3:      movl    %eax, copy_length
        RUN     \routine
        movl    copy_length, %eax
        addl    %eax, %edx
        subl    %eax, remaining
        jnz     2b
.endm

KERNEL  kernel_random_copy
        movl    $0, pass
1:      WITH_RANDOM_DATA copy_forward
        WITH_RANDOM_DATA verify_copy
        incl    pass
        movl    pass, %eax
        cmpl    pattern_count, %eax
        jb      1b
        jmp     kernel_done

// ---------------------------------------------------------------------------------------------------------

// EBP is the pair, SI its place in the BIOS area, DX its step and BX the chain. `pass` starts the chain.
.macro  START_ROM_WORDS
        movzwl  %es:(%ebp), %esi
        movw    %es:2(%ebp), %dx
        movw    pass, %bx
.endm

// The word at FFFFh would reach out of the BIOS area into the memory under test.
.macro  NEXT_ROM_WORD
        cmpw    $0xFFFF, %si
        jne     2f
        addw    %dx, %si
2:      xorw    %es:BIOS_AREA(%esi), %bx
        addw    %dx, %si
.endm

.macro  store_rom_word
        NEXT_ROM_WORD
        movw    %bx, %es:(%edi)
.endm

.macro  expect_rom_word
        NEXT_ROM_WORD
        EXPECT_LOADED "movzwl %bx, %eax", word, %ax
.endm

KERNEL  kernel_rom_xor
        movl    pattern_count, %ebp
        shll    $2, %ebp
        addl    pattern_data, %ebp
        movw    $0, pass
.Lnext_pair:
        subl    $4, %ebp
1:      START_ROM_WORDS
        UPWARDS store_rom_word, shift=1
        movw    $SETTLING_ITERATIONS, %cx
        .globl  settling_pause
settling_pause:
        loopw   settling_pause
        START_ROM_WORDS
        UPWARDS expect_rom_word, shift=1
        xorw    $0xFFFF, pass
        jnz     1b
        cmpl    pattern_data, %ebp
        jne     .Lnext_pair
        jmp     kernel_done

// ---------------------------------------------------------------------------------------------------------

.macro  march_flip_thrice
        EXPECT  $0
        STORE   $ALL_ONES
        EXPECT  $ALL_ONES
        STORE   $0
        EXPECT  $0
        STORE   $ALL_ONES
.endm

.macro  march_ones_to_ones
        EXPECT  $ALL_ONES
        STORE   $0
        STORE   $ALL_ONES
.endm

.macro  march_ones_to_zeros
        march_ones_to_ones
        STORE   $0
.endm

.macro  march_zeros_to_zeros
        EXPECT  $0
        STORE   $ALL_ONES
        STORE   $0
.endm

KERNEL  kernel_march
        FILL    $0
        UPWARDS march_flip_thrice
        UPWARDS march_ones_to_ones
        DOWNWARDS march_ones_to_zeros
        DOWNWARDS march_zeros_to_zeros
        jmp     kernel_done

// ---------------------------------------------------------------------------------------------------------

march_expected:
        .long   0xFEFEFEFE, 0x55555555, 0xAAAAAAAA, 0x01010101, 0x55555555, 0xAAAAAAAA
march_written:
        .long   0x55555555, 0xAAAAAAAA, 0x01010101, 0x55555555, 0xAAAAAAAA, 0xFEFEFEFE
march_direction:
        .word   1, 0, 1, 0, 1, 0

// EBX is expected, EDX is written, EBP is the increment with its sign.
.macro  replace_value
        EXPECT  %ebx
        STORE   %edx
        EXPECT  %edx
        addl    %ebp, %edi
.endm

// ESI is where a sub-pass begins. It moves on by a dword until it has covered one increment.
KERNEL  kernel_march_interleaved
        FILL    march_expected
        movl    $0, pass
.Lnext_element:
        movl    pass, %eax
        movl    march_expected(,%eax,4), %ebx
        movl    march_written(,%eax,4), %edx
        movl    pattern_step, %ebp
        movl    test_start, %esi
        movl    $4, %ecx
        cmpw    $0, march_direction(,%eax,2)
        jne     1f
        negl    %ebp
        negl    %ecx
        addl    test_size, %esi
        addl    %ecx, %esi
1:      movl    %ecx, sub_pass_step
        leal    (%esi,%ebp), %eax
        movl    %eax, sub_passes_end

2:      movl    %esi, %edi
        movl    pattern_count, %ecx
        WALK    replace_value, 0, 8
        addl    sub_pass_step, %esi
        cmpl    sub_passes_end, %esi
        jne     2b

        incl    pass
        cmpl    $6, pass
        jb      .Lnext_element
        jmp     kernel_done

// ---------------------------------------------------------------------------------------------------------

// `first` is the place in the qword of the dword that is written first.
.macro  STORE_QWORD first, first_value, second_value
        movl    \first_value, %es:\first(%edi)
        movl    \second_value, %es:4-\first(%edi)
.endm

// One bit stands out from 63 `quiet` ones; in between, all lines are driven the other way.
.macro  WALK_DATA_LINE first, quiet
        movl    $\quiet ^ 1, %ebx
2:      .rept   2
        STORE_QWORD \first, %ebx, $\quiet
        STORE_QWORD \first, $\quiet^ALL_ONES, $\quiet^ALL_ONES
        .endr
        STORE_QWORD \first, %ebx, $\quiet
        .set    at, \first
        EXPECT  %ebx
        .set    at, 4 - \first
        EXPECT  $\quiet
        roll    %ebx
        cmpl    $\quiet ^ 1, %ebx
        jne     2b
.endm

KERNEL  kernel_data_lines
        movl    test_start, %edi
        movl    test_size, %ecx
1:      WALK_DATA_LINE 0, 0
        WALK_DATA_LINE 0, ALL_ONES
        WALK_DATA_LINE 4, 0
        WALK_DATA_LINE 4, ALL_ONES
        addl    pattern_step, %edi
        subl    pattern_step, %ecx
        ja      1b
        jmp     kernel_done
