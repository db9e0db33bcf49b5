// A link in the chain of interrupt 13h that counts the calls under way. It has to stay on the caller's stack
// and pass every register both ways, so its two variables lie in the code segment.

        .code16
        .section .text.disk_watch, "ax"
        .globl disk_watch, disk_watch_previous, disk_calls_under_way
disk_watch:
        incb    %cs:disk_calls_under_way
        pushw   %bp
        movw    %sp, %bp
        pushw   6(%bp)                  // the caller's flags, for a service that ends with IRET
        movw    (%bp), %bp
        lcallw  *%cs:disk_watch_previous
        pushfw
        decb    %cs:disk_calls_under_way
        popfw
        popw    %bp
        lretw   $2

disk_watch_previous:
        .long   0
disk_calls_under_way:
        .byte   0
