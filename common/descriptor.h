// Segment descriptors for protected mode.
#pragma once

#include <stdint.h>

struct Descriptor {
    uint16_t limit_low;
    uint16_t base_low;
    uint8_t base_middle;
    uint8_t access;
    uint8_t flags_and_limit_high;
    uint8_t base_high;

    // Both have the accessed bit set, so that the processor never writes to the table.
    static constexpr uint8_t writable_data = 0x93;
    static constexpr uint8_t readable_code = 0x9B;
    static constexpr uint8_t limit_4g = 0x8F;

    static constexpr Descriptor make(uint32_t base, uint8_t access, uint8_t flags) {
        return {0xFFFF, uint16_t(base), uint8_t(base >> 16), access, flags, uint8_t(base >> 24)};
    }
    static constexpr Descriptor flat_data() { return make(0, writable_data, limit_4g); }
    static constexpr Descriptor data_64k(uint32_t base) { return make(base, writable_data, 0); }
    static constexpr Descriptor code_64k(uint32_t base) { return make(base, readable_code, 0); }
};

// The operand of LGDT.
struct [[gnu::packed]] DescriptorTablePointer {
    uint16_t limit;
    uint32_t base;
};
