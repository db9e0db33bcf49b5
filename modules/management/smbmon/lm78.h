// The LM78 or LM79, on the SMBus or the ISA bus as the settings say.
#pragma once

#include "modules/management/smbmon/config.h"
#include "modules/management/smbmon/messages.h"

// Switches the SMBus host on and checks an LM79's identity. After a failure there is nothing to close.
TestResult mon_open();

// Finds the chip and leaves it open, with `interface` and `device_id` set. The SMBus is tried first.
TestResult mon_detect();

// Puts back the registers that an interrupted test had saved, and releases the SMBus host. Reports nothing.
void mon_cleanup(uint16_t status);

// One test's use of the open chip. A failed access is reported and fails the test, which goes on.
class Monitor {
public:
    TestResult result = test_passed;

    uint8_t read(uint8_t index);
    void write(uint8_t index, uint8_t value);

    // Keeps registers until restore, close or mon_cleanup writes them back; but none that could not be read.
    void save(uint8_t first, int count = 1);
    void restore(uint8_t first, int count = 1);

    // Restores what is still saved, releases the SMBus host and returns the test's result.
    TestResult close();

    // Saves the configuration register and stops the measurements.
    void save_and_stop();

    // The same, saving the divisors too.
    void save_divisors_and_stop();

    // Starts the measurements and waits for a whole round.
    void measure();

    // Gives both adjustable fans this divisor code.
    void set_divisors(uint8_t code);

    // Resets the intrusion latch and drops the status bit that it may have set.
    void clear_chassis();

    uint8_t read_vid();
};

// Opens the chip, hands it to `test` and closes it.
template <typename Body>
TestResult with_monitor(Body test) {
    if (mon_open() != test_passed) return test_failed;
    Monitor chip;
    test(chip);
    return chip.close();
}

// From the high status register.
constexpr bool shows_intrusion(uint8_t status_high) { return status_high << 8 & status_intrusion; }
