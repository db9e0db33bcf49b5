/*
 * Switches secure mode on and off through a GPIO register of the PELO ASIC and a keyboard
 * controller command, then checks the outcome in the panel's chassis status. fp_secure_enter finds
 * the ASIC and saves the register; fp_secure_exit and restore_secure_mode write that saved value
 * back, so neither makes sense before an entry. pelo_on records that there is something to undo.
 */
#include "modules/management/fpcheck/secure_mode.h"

#include "build_settings.h"
#include "common/keyboard_controller.h"
#include "common/pci_bios.h"
#include "modules/management/fpcheck/messages.h"
#include "modules/management/fpcheck/panel_controller.h"
#include "runtime/ports.h"

namespace {

constexpr uint16_t pelo_gpio_register = 0x58;
constexpr uint16_t gpio_secure_set = 0x0080;
constexpr uint16_t gpio_secure_clear = 0x0060;

constexpr uint8_t kbc_secure_on = 0xC7;
constexpr uint8_t kbc_secure_off = 0xC8;
constexpr uint8_t kbc_secure_pin = 0x04;

bool pelo_on;
PciLocation pelo_location;
uint16_t pelo_gpio_saved;

uint16_t read_gpio() { return pcibios_read_word(pelo_location, pelo_gpio_register); }
void write_gpio(uint16_t value) { pcibios_write_word(pelo_location, pelo_gpio_register, value); }
bool tell_kbc(uint8_t command) { return kbc_command(command) && kbc_write_data(kbc_secure_pin); }

bool pelo_find() {
    if (!pcibios_find_device(settings::chipset_vendor_id, settings::pelo_device_id, 0, pelo_location))
        return false;
    kolmu_delay(2);
    // Reads both IDs back from the location found, so that the GPIO writes go to a device that
    // really answers as the PELO.
    return pcibios_read_word(pelo_location, pci_vendor_id_register) == settings::chipset_vendor_id &&
           pcibios_read_word(pelo_location, pci_device_id_register) == settings::pelo_device_id;
}

TestResult confirm(bool kbc_answered, bool secure, PanelError failure) {
    const std::optional<uint16_t> status = fp_read_chassis();
    // fp_read_chassis has reported this failure already.
    if (!status) return test_failed;
    const bool shown = *status & chassis_secure_mode;
    // Both must hold: a keyboard controller that did not answer fails the test even if the status
    // shows the wanted mode.
    return kbc_answered && shown == secure ? test_passed : report_test_error(failure);
}

}  // namespace

TestResult fp_secure_enter() {
    if (!pcibios_present()) return report_test_error(Error::no_pci_bios);
    if (!pelo_find()) return report_test_error(Error::pelo_not_found);

    disable_interrupts();
    pelo_gpio_saved = read_gpio();
    // Set before the register is changed, so that the clean-up also undoes an entry that fails
    // halfway.
    pelo_on = true;
    // Other bits keep their value: a saved 0x1260 is written as 0x1280.
    write_gpio((pelo_gpio_saved | gpio_secure_set) & ~gpio_secure_clear);
    // Read now but traced later, to keep printing out of the stretch with interrupts off.
    const uint16_t read_back = verbose ? read_gpio() : 0;
    const bool kbc_answered = tell_kbc(kbc_secure_on);
    enable_interrupts();

    trace("INITIAL PELO GPIO REG:  %X\n", pelo_gpio_saved);
    trace("PELO GPIO REG:  %X\n", read_back);
    return confirm(kbc_answered, true, PanelError::secure_mode_not_entered);
}

TestResult fp_secure_exit() {
    disable_interrupts();
    const bool kbc_answered = tell_kbc(kbc_secure_off);
    write_gpio(pelo_gpio_saved);
    const uint16_t read_back = verbose ? read_gpio() : 0;
    enable_interrupts();

    trace("RESTORED PELO GPIO REG:  %X\n", read_back);
    const TestResult result = confirm(kbc_answered, false, PanelError::secure_mode_not_left);
    // After a failed exit the flag stays set, and the clean-up tries again.
    if (result == test_passed) pelo_on = false;
    return result;
}

void restore_secure_mode() {
    if (!pelo_on) return;
    disable_interrupts();
    write_gpio(pelo_gpio_saved);
    tell_kbc(kbc_secure_off);
    enable_interrupts();
}
