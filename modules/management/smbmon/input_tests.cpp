// What the chip measures, against the settings: voltages, temperature, fans, chassis intrusion and VID.

#include <algorithm>

#include "modules/management/monitor/loopback.h"
#include "modules/management/smbmon/lm78.h"
#include "modules/management/smbmon/tests.h"
#include "modules/management/smbmon/units.h"
#include "runtime/format.h"

namespace {

// The largest value an 8-bit count register can hold; a slower fan cannot be told apart from one
// that just reaches it.
constexpr uint32_t saturated_count = 255;

// So that an old reading cannot pass for a new one.
void clear_readings(Monitor& chip, int first_input, int count) {
    // The callers stop the chip first, because a running one could put a new reading in between
    // the write and the read back. A register that does not clear is reported and the loop goes on
    // to the next.
    for (int input = first_input; input < first_input + count; ++input) {
        const uint8_t index = reading_register(input);
        chip.write(index, 0);
        const uint8_t value = chip.read(index);
        if (value != 0) chip.result |= report_test_error(Error::reading_not_cleared, index, value);
    }
}

// Both limits are inclusive. An ignored input gets a line at MSG_DETAIL and does not affect the
// result.
void check_voltage(Monitor& chip, int input) {
    const char* name = config.comparator_name[input];
    if (config.ignores(input)) return kolmu_print(MSG_DETAIL, "Signal \"%s\" ignored\n", name);
    const Range limits = config.volt[input];
    const uint16_t millivolts = to_millivolts(chip.read(reading_register(input)));
    if (limits.holds(millivolts)) {
        trace_progress("Signal %s,  Read %u mV, Max %u mV, Min %u mV\n", name, millivolts, limits.max,
                       limits.min);
    } else {
        chip.result |=
            report_test_error(Error::voltage_out_of_range, name, millivolts, limits.max, limits.min);
    }
}

// Whether the fan has a speed to be held against. `tell` asks for the reason when it has none.
bool fan_is_expected(Monitor& chip, int fan, bool tell) {
    if (config.ignores(first_fan_input + fan)) {
        if (tell) kolmu_print(MSG_DETAIL, "FAN%u is not present\n", fan + 1);
        return false;
    }
    // Only a run that began with self-sense gets here with a setting out of range.
    if (config.fan_speed[fan].max != 0) return true;
    // check_fan divides by the maximum, so a zero has to be caught before it is called. check_fans
    // sets `tell` on only one of its passes, which keeps the reason from being repeated for each
    // divisor.
    if (tell)
        chip.result |=
            report_test_error(Error::parameter_invalid, ShortText(fan_speed_max_key, fan + 1).text(), "0");
    return false;
}

void check_fan(Monitor& chip, int fan, uint32_t divisor) {
    const int number = fan + 1;
    const Range limits = config.fan_speed[fan];
    // A fan at its highest allowed speed gives the lowest count. If even that count reaches 255,
    // every allowed speed would saturate the register, so this divisor says nothing about the fan
    // and is passed over without a failure.
    if (fan_clock / (divisor * limits.max) >= saturated_count)
        return kolmu_print(MSG_DETAIL, "FAN%u divisor %u cannot be tested\n", number, divisor);

    // The count is a divisor in the next statement, so it is the adjusted value and not the raw
    // reading that is used from here on.
    const uint8_t count = usable_count(chip.read(reading_register(first_fan_input + fan)));
    const uint32_t rpm = fan_clock / (count * divisor);
    // Capped for display only. A speed of 70000 rpm is shown as 65535, but the check below uses
    // the full number and so still fails it against a maximum of 65535.
    const uint16_t shown = std::min<uint32_t>(rpm, UINT16_MAX);
    trace_progress("FAN%u, Divisor %u, Read %u rpm (raw 0x%02X), Max %u rpm, Min %u rpm\n", number, divisor,
                   shown, count, limits.max, limits.min);
    if (!limits.holds(rpm))
        chip.result |=
            report_test_error(Error::speed_out_of_range, number, divisor, shown, limits.max, limits.min);
}

// Reads the status; false, after the report, when it is not as expected.
bool expect_intrusion(Monitor& chip, bool expected, const char* line_start) {
    // The status is read once and the same value is both traced and judged.
    const uint8_t status = chip.read(status_high_register);
    trace_progress("%sReg 0x%02X, Read 0x%02X\n", line_start, status_high_register, status);
    if (shows_intrusion(status) == expected) return true;
    chip.result |= report_test_error(expected ? Error::intrusion_missing : Error::intrusion_unexpected);
    return false;
}

}  // namespace

TestResult check_voltages() {
    return with_monitor([](Monitor& chip) {
        chip.save_and_stop();
        // Has to come between stopping and measuring: earlier, the running chip could refill the
        // registers, and later, it would wipe the new readings.
        clear_readings(chip, 0, voltage_count);
        chip.measure();
        for (int input = 0; input < voltage_count; ++input) check_voltage(chip, input);
    });
}

TestResult check_temperature() {
    return with_monitor([](Monitor& chip) {
        chip.save_and_stop();
        clear_readings(chip, temperature_input, 1);
        chip.measure();
        // The reading may be below zero, so it is kept signed and compared with signed copies of
        // the limits. Range::holds takes an unsigned number and would turn -10 into a huge one.
        const int16_t degrees = to_fahrenheit(chip.read(reading_register(temperature_input)));
        // The chip gets its configuration back as soon as the reading is taken. That also drops
        // the saved copy, so close does not write it a second time.
        chip.restore(config_register);

        const int16_t max = config.temp.max, min = config.temp.min;
        if (degrees >= min && degrees <= max) {
            trace_progress("Read %d F, Max %d F, Min %d F\n", degrees, max, min);
        } else {
            chip.result |= report_test_error(Error::temperature_out_of_range, degrees, max, min);
        }
    });
}

TestResult check_fans() {
    return with_monitor([](Monitor& chip) {
        chip.save_divisors_and_stop();
        clear_readings(chip, first_fan_input, fan_count);
        // A code stands for a divisor of 1 << code, so the passes use 1, 2, 4 and 8.
        for (uint8_t code = 0; code <= divide_by_8; ++code) {
            chip.set_divisors(code);
            chip.measure();
            // set_divisors reaches only the adjustable fans. The remaining one is therefore
            // checked on the pass for 2 alone, where the divisor handed to check_fan holds for it
            // as well.
            const bool every_fan = code == divide_by_2;
            for (int fan = 0; fan < (every_fan ? fan_count : adjustable_fan_count); ++fan) {
                if (fan_is_expected(chip, fan, every_fan)) check_fan(chip, fan, 1 << code);
            }
            // Stops the chip again so that the next divisor is set while nothing is being
            // measured.
            chip.write(config_register, config_stop);
        }
    });
}

TestResult check_chassis_cover() {
    return with_monitor([](Monitor& chip) {
        chip.save_and_stop();
        // Clears what was latched earlier, so that the status shows the cover as it is now.
        chip.clear_chassis();
        chip.measure();
        // A cover that is on should give no intrusion, hence the negation. The line is printed
        // only when the status agrees with the setting.
        if (expect_intrusion(chip, !config.chassis_cover, ""))
            kolmu_print(MSG_DETAIL, "Chassis cover is %s\n",
                        config.chassis_cover ? "present" : "not present");
    });
}

// The line is left low, so that the cable does not go on signalling an intrusion.
TestResult check_chassis_loopback() {
    // The setting counts ports from 0 and indexes modem_control_ports directly; the operator sees
    // it plus one, so 0 is COM1.
    const uint16_t port = config.chassis_loopback;
    trace_progress("COM%u RTS Control Port 0x%04X\n", port + 1, modem_control_ports[port]);
    return with_monitor([port](Monitor& chip) {
        chip.save_and_stop();
        drive_intrusion(port, false);
        chip.clear_chassis();
        // The chip is started without measure, because the wait has to follow the change of the
        // line and not the start.
        chip.write(config_register, config_start);

        drive_intrusion(port, true);
        kolmu_delay(config.delay);
        expect_intrusion(chip, true, "RTS High, ");

        drive_intrusion(port, false);
        // The line must be low before the latch is cleared, or the signal still present could set
        // it again and fail the second check.
        chip.clear_chassis();
        kolmu_delay(config.delay);
        expect_intrusion(chip, false, "RTS Low, ");
    });
}

// Needs no measurement, so the chip is left running and nothing is saved.
TestResult check_vid() {
    return with_monitor([](Monitor& chip) {
        const uint8_t vid = chip.read_vid();
        if (vid == config.vid_bits) {
            trace_progress("Read/Verified VID = 0x%X\n", vid);
        } else {
            chip.result |= report_test_error(Error::wrong_vid, config.vid_bits, vid);
        }
    });
}
