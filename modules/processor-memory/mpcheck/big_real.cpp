/*
 * Lets real mode code reach the whole 4 GiB. enter_big_real passes briefly through protected mode
 * to load segment limits that outlast the return; the dword and string routines then use segment
 * value 0, so that their offsets are linear addresses. Limits belong to a processor, so each one
 * must call enter_big_real before it uses the rest.
 */
#include "modules/processor-memory/mpcheck/big_real.h"

#include "common/descriptor.h"
#include "common/system_ports.h"
#include "runtime/far.h"
#include "runtime/ports.h"

namespace {

// The processor requires the first entry to be the null descriptor. The flat one follows at byte
// 8, and that offset is its selector.
alignas(8) constexpr Descriptor descriptor_table[] = {{}, Descriptor::flat_data()};
constexpr uint16_t flat_selector = sizeof(Descriptor);

constexpr uint8_t control_writable_bits = 0x0F;

}  // namespace

void enter_big_real() {
    const DescriptorTablePointer table = {sizeof descriptor_table - 1, to_far(descriptor_table).linear()};
    // Real mode's interrupt vectors do not work in protected mode, so neither an interrupt nor an
    // NMI may arrive during the switch. Interrupts come back on at the end; the NMI stays off.
    disable_interrupts();
    nmi_off();
    // Loading a segment register in real mode changes its base and keeps its limit.
    asm volatile(
        "lgdtl %0\n"
        "movl %%cr0, %%eax\n orb $1, %%al\n movl %%eax, %%cr0\n jmp 1f\n"
        "1: movw %1, %%fs\n movw %1, %%gs\n movw %1, %%es\n movw %1, %%ds\n"
        "andb $~1, %%al\n movl %%eax, %%cr0\n jmp 2f\n"
        "2: movw %%ss, %%ax\n movw %%ax, %%ds\n movw %%ax, %%es"
        :
        : "m"(table), "r"(flat_selector)
        : "eax", "cc", "memory");

    // A pulse on this bit clears the parity latch.
    const uint8_t control = inb(system_control_port) & control_writable_bits;
    outb(system_control_port, control | control_parity_check_off);
    outb(system_control_port, control & ~control_parity_check_off);
    enable_interrupts();
}

uint32_t mp_read_dword(uint32_t address) {
    uint32_t value;
    // Loading FS with 0 makes its base 0 but keeps the raised limit. Without enter_big_real an
    // address above 0xFFFF would break the real mode limit and fault.
    asm volatile("movw %w2, %%fs\n movl %%fs:(%1), %0" : "=r"(value) : "r"(address), "r"(0) : "memory");
    return value;
}

void mp_write_dword(uint32_t address, uint32_t value) {
    asm volatile("movw %w2, %%fs\n movl %0, %%fs:(%1)" : : "r"(value), "r"(address), "r"(0) : "memory");
}

// Runs a string instruction on `count` elements at the linear addresses `source` and `destination`, and notes
// in `unequal` whether a compare stopped early.
#define FLAT_STRING(instruction)                                                                   \
    asm volatile("pushw %%ds\n pushw %%es\n movw %w4, %%ds\n movw %w4, %%es\n addr32 " instruction \
                 "\n popw %%es\n popw %%ds"                                                        \
                 : "+S"(source), "+D"(destination), "+c"(count), "=@ccne"(unequal)                 \
                 : "r"(0)                                                                          \
                 : "memory")

void flat_copy(uint32_t destination, uint32_t source, uint32_t bytes) {
    // The total length picks the element: 8 bytes move as two dwords, 6 as three words and 7 as
    // seven single bytes.
    uint32_t count = bytes / element_size(bytes);
    [[maybe_unused]] bool unequal;
    const InterruptsOff interrupts_off;
    switch (element_size(bytes)) {
        case 4: FLAT_STRING("rep movsl"); break;
        case 2: FLAT_STRING("rep movsw"); break;
        default: FLAT_STRING("rep movsb");
    }
}

// The length must not be 0: a repeat count of 0 compares nothing and leaves the flags as they
// were, so unequal would mean nothing.
uint32_t flat_compare(uint32_t first, uint32_t second, uint32_t bytes) {
    uint32_t source = first;
    uint32_t destination = second;
    uint32_t count = bytes / element_size(bytes);
    bool unequal;
    const InterruptsOff interrupts_off;
    switch (element_size(bytes)) {
        case 4: FLAT_STRING("repe cmpsl"); break;
        case 2: FLAT_STRING("repe cmpsw"); break;
        default: FLAT_STRING("repe cmpsb");
    }
    // The compare steps past the unequal element before it stops, hence the subtraction. If the
    // dword at offset 8 differs, source has moved 12 and 12 - 4 gives 8. The flag is needed
    // because a mismatch in the last element uses up the count just as a full match does.
    return unequal ? source - first - element_size(bytes) : bytes;
}
