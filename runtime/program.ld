/* An MZ executable without relocations: a header, a code segment, and a segment for data and stack.
   Both segments start at offset 0; the data segment is always CS + data_paragraph. */

header_bytes = 32;

SECTIONS
{
    .header 0 : AT(0) {
        SHORT(0x5A4D)                       /* "MZ" */
        SHORT(file_bytes % 512)
        SHORT((file_bytes + 511) / 512)
        SHORT(0)                            /* relocations */
        SHORT(header_bytes / 16)
        SHORT(extra_paragraphs)             /* least and most memory: the rest stays free for the */
        SHORT(extra_paragraphs)             /* library and the far heap */
        SHORT(data_paragraph)               /* SS */
        SHORT(stack_top)                    /* SP */
        SHORT(0)                            /* checksum */
        SHORT(ABSOLUTE(entry_point))        /* IP */
        SHORT(0)                            /* CS */
        SHORT(0x1C)                         /* relocation table */
        SHORT(0)                            /* overlay number */
        LONG(0)
    }

    .text 0 : AT(header_bytes) {
        *(.text.first)
        LONG(0)                             /* no function lies at the null pointer */
        *(.text .text.*)
        . = ALIGN(16);
    }

    .data 0 : AT(header_bytes + SIZEOF(.text)) {
        LONG(0) LONG(0) LONG(0) LONG(0)     /* no object lies at the null pointer */
        KEEP(*(.version))
        KEEP(*(.version.library))
        entry_stack_bounds = .;             /* a bottom and a top word for each stack of a far entry */
        KEEP(*(.rodata.entry_stacks))
        entry_stack_bounds_end = .;
        *(.rodata .rodata.*)
        *(.data .data.*)
        . = ALIGN(16);
    }

    .bss (NOLOAD) : {
        *(.bss.entry_stacks)                /* may be in use while the rest is cleared */
        . = ALIGN(4);
        bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(16);
        bss_end = .;
    }

    .init_array (NOLOAD) : { KEEP(*(.init_array* .ctors*)) }

    data_paragraph = SIZEOF(.text) / 16;
    file_bytes = header_bytes + SIZEOF(.text) + SIZEOF(.data);
    stack_limit = ABSOLUTE(bss_end) + stack_guard_bytes;
    stack_top = stack_limit + stack_bytes;
    extra_paragraphs = (stack_top - SIZEOF(.data)) / 16;

    ASSERT(SIZEOF(.text) <= 0x10000, "the code does not fit its 64 KiB segment")
    ASSERT(stack_top < 0x10000, "data and stack do not fit their 64 KiB segment")
    ASSERT(SIZEOF(.init_array) == 0, "start-up runs no constructors: initialise globals with constants")

    /DISCARD/ : { *(.comment .note* .eh_frame*) }
}
