/*
 * Plants a wrong bit or two in memory, so that the KMC meets an ECC error on the next read, and
 * then repairs the memory. begin_injection, inject and end_injection belong together in that
 * order: the first silences interrupts and turns error detection on, the last undoes the masking.
 * The KMC command and setup registers are not put back here; ecc_save_registers and
 * ecc_restore_registers cover them.
 */
#include "modules/chipset/ecccheck/injection.h"

#include <optional>

#include "common/a20.h"
#include "common/flat_memory.h"
#include "common/interrupt_controller.h"
#include "modules/chipset/ecccheck/chips.h"
#include "modules/chipset/helpers/nmi_mask.h"
#include "runtime/ports.h"

namespace {

constexpr uint16_t config_address_port = 0xCF8;
constexpr uint16_t config_data_port = 0xCFC;
constexpr uint32_t config_enable = 0x80000000;
constexpr uint8_t all_irqs_masked = 0xFF;
constexpr uint32_t saved_dwords = 4;

// Also marks an injection in progress: it holds a value only between begin_injection and
// end_injection.
std::optional<uint8_t> saved_irq_mask;

// Puts the location in bits 8 to 23 below the enable bit. The offset must be a multiple of 4,
// because the assembly reads and writes the word at the data port itself; 0xC0 and 0xC4 are.
constexpr uint32_t kmc_config_address(uint16_t offset) { return config_enable | kmc_location << 8 | offset; }

// Protected mode. Any other write while the check bits stand still would spoil its own word, even a push; so
// this is one piece of assembly, and reaches the KMC through the ports instead of the BIOS.
template <typename Data, Data flipped_bits>
uint32_t write_without_check_bits(const void*) {
    // Turns memory error handling off, then the system errors, stores the data, and turns both on
    // again in reverse order. The width of the store follows from Data: uint8_t puts the operand
    // in CL and writes one byte, uint32_t uses ECX and writes four.
    asm volatile(
        ".macro kmc_modify address, keep, set\n"
        "movw %[address_port], %%dx\n movl \\address, %%eax\n outl %%eax, %%dx\n"
        "movw %[data_port], %%dx\n inw %%dx, %%ax\n andw \\keep, %%ax\n orw \\set, %%ax\n outw %%ax, %%dx\n"
        ".endm\n"
        "kmc_modify %[memory_command], $0, $0\n"
        "kmc_modify %[system_command], %[system_off], $0\n"
        "mov %[data], %%fs:(%[target])\n"
        "kmc_modify %[system_command], $0xFFFF, %[system_on]\n"
        "kmc_modify %[memory_command], $0xFFFF, %[memory_on]\n"
        ".purgem kmc_modify"
        :
        : [data] "c"(flipped_bits), [target] "b"(injection_address), [address_port] "i"(config_address_port),
          [data_port] "i"(config_data_port),
          [memory_command] "i"(kmc_config_address(kmc_memory_error_command_register)),
          [system_command] "i"(kmc_config_address(kmc_system_error_command_register)),
          [memory_on] "i"(kmc_memory_errors_on), [system_on] "i"(kmc_system_errors_on),
          [system_off] "i"(uint16_t(~kmc_system_errors_on))
        : "eax", "edx", "cc", "memory");
    return 0;
}

void clear_error_status() {
    pcibios_write_word(kmc_location, kmc_memory_error_status_register,
                       kmc_single_bit_seen | kmc_double_bit_seen);
}

}  // namespace

void begin_injection() {
    // Must be read before the mask is overwritten. A second call without end_injection in between
    // would note 0xFF as the old mask.
    saved_irq_mask = inb(pic_master_mask);
    outb(pic_master_mask, all_irqs_masked);
    disable_interrupts();
    mask_nmi();
    a20_on_by_keyboard_controller();

    // Clears old errors before detection is switched on, so that a later status bit belongs to the
    // injection.
    clear_error_status();
    pcibios_write_word(kmc_location, kmc_memory_error_command_register, kmc_memory_errors_on);
    pcibios_write_word(kmc_location, kmc_error_setup_register, kmc_setup_for_injection);
    pcibios_write_word(kmc_location, kmc_system_error_command_register, kmc_system_errors_on);
}

uint32_t inject(Injection kind) {
    const bool double_bit = kind == Injection::double_bit;
    uint32_t saved[saved_dwords];
    for (uint32_t i = 0; i < saved_dwords; ++i) saved[i] = flat_read_dword(injection_address, i);
    // These zeros are stored with the check bits working. The store of 0x01 or 0x03 that follows
    // then leaves data one or two bits away from what the check bits describe.
    for (uint32_t i = 0; i < (double_bit ? 4 : 2); ++i) flat_write_dword(injection_address, i, 0);

    flat_call(double_bit ? write_without_check_bits<uint32_t, 0x03> : write_without_check_bits<uint8_t, 0x01>,
              nullptr);
    // This read makes the KMC meet the mismatch. If it corrects a single flipped bit, the value is
    // 0 and not 0x01.
    const uint32_t value = kind == Injection::single_bit ? linear_read_byte(injection_address)
                                                         : linear_read_dword(injection_address);

    // Overwrites the bad word with matching check bits before the saved contents go back.
    linear_write_dword(injection_address, 0);
    for (uint32_t i = 0; i < saved_dwords; ++i) flat_write_dword(injection_address, i, saved[i]);
    return value;
}

void end_injection() {
    if (!saved_irq_mask) return;
    // The status is cleared while NMI and interrupts are still masked, so the injected error is
    // gone before they are let through.
    clear_error_status();
    outb(pic_master_mask, *saved_irq_mask);
    saved_irq_mask.reset();
    restore_nmi();
    enable_interrupts();
    a20_off();
}
