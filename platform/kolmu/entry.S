// The library's entry point is the first byte of its image; modules recognise it by the signature behind it.

        .code16
        .section .text.first, "ax"
library_entry:
        jmp     1f
        .ascii  "kolmu v4.51"
1:      pushfw
        pushw   %ds
        pushl   %eax
        movw    $service_descriptor, %ax
        jmp     enter_compiled_code

// Back to the module, without the four context words.
        .globl service_return
service_return:
        lretw   $8

// Where DOS starts us when someone types KOLMU.
        .globl started_as_program
started_as_program:
        pushw   %cs
        popw    %ds
        movw    $usage, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21
usage:  .ascii  "kolmu.exe is a library. The test programs load it themselves.\r\n$"

// As far_entry's: the caller's ESP and SS, the top of the service stack and its segment, the function.
        .section .data.entry_descriptors, "aw"
        .balign 2
service_descriptor:
        .long   0
        .word   0
        .long   service_stack + 8192
        .word   0
        .word   serve_call

        .section .bss.entry_stacks, "aw", @nobits
        .balign 4
// A record written through the safe replace, which first settles what an earlier run left in the folder,
// is the deepest service: 4 KiB ran over into the library's data.
service_stack:
        .skip   8192
