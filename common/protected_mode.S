// call_protected(work, context, page_directory): runs compiled code in 16-bit protected mode, with its own code
// and data at their usual offsets and all 4 GiB behind FS. A page directory other than 0 turns PAE paging on.
// The caller has turned interrupts and the NMI off.

#define FLAT_DATA_SELECTOR 0x18
#define OWN_DATA_SELECTOR 0x20
#define OWN_CODE_SELECTOR 0x30

#define CR0_PROTECTION 0x00000001
#define CR0_PAGING 0x80000000
#define CR4_PSE_AND_PAE 0x30

        .code16
        .section .text.call_protected, "ax"
        .globl call_protected
call_protected:
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    %ecx, %esi
        movw    %ss, %di
        pushw   %cs
        pushw   $back_in_real_mode

        lgdtl   flat_gdt_pointer
        movl    %cr0, %ebx
        testl   %esi, %esi
        jz      1f
        movl    %cr4, %ecx
        orb     $CR4_PSE_AND_PAE, %cl
        movl    %ecx, %cr4
        movl    %esi, %cr3
        orl     $CR0_PAGING, %ebx
1:      orb     $CR0_PROTECTION, %bl
        movl    %ebx, %cr0
        ljmpw   $OWN_CODE_SELECTOR, $2f

2:      movw    $OWN_DATA_SELECTOR, %cx
        movw    %cx, %ds
        movw    %cx, %es
        movw    %cx, %ss
        movw    $FLAT_DATA_SELECTOR, %cx
        movw    %cx, %fs
        xchgl   %eax, %edx
        calll   *%edx

        // A segment register keeps its limit in real mode.
        movw    $OWN_DATA_SELECTOR, %cx
        movw    %cx, %fs
        testl   %esi, %esi
        jz      3f
        andl    $~CR0_PAGING, %ebx
        movl    %ebx, %cr0
        xorl    %ecx, %ecx
        movl    %ecx, %cr3
3:      andb    $~CR0_PROTECTION, %bl
        movl    %ebx, %cr0
        ljmpw   *(%esp)

back_in_real_mode:
        movw    %di, %ds
        movw    %di, %es
        movw    %di, %fs
        movw    %di, %ss
        addw    $4, %sp
        testl   %esi, %esi
        jz      4f
        movl    %cr4, %ecx
        andb    $~CR4_PSE_AND_PAE, %cl
        movl    %ecx, %cr4
4:      popl    %edi
        popl    %esi
        popl    %ebx
        retl
