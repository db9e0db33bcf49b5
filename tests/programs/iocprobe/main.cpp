// A module that calls the fixture-card routines that ledcheck has no use for, and prints what they gave.

#include "common/errors.h"
#include "modules/peripheral/ioc/spectrum.h"

namespace {

IocSamples samples;

// Callers chain their steps with &&, so the first refusal stops the chain and ioc_last_error still
// belongs to that step when the text is made. The text goes through "%s" so that a percent sign in
// it is printed as it is.
void note(bool succeeded) {
    char text[ioc_error_text_size];
    ioc_error_text(text, ioc_last_error);
    if (!succeeded) kolmu_print(MSG_PROGRESS, "%s", text);
}

TestResult measure() {
    int16_t millivolts = 0;
    note(ioc_select_adc_channel(3) && ioc_read_adc_sample(millivolts));
    note(ioc_select_adc_channel(12) && ioc_set_adc_rate(8000) && ioc_read_adc_samples(samples, true));
    const SpectrumPeak peak = ioc_find_peak(samples);
    // The amplitude is divided by 1000 for display, so 2500 is shown as 2.5 V.
    kolmu_print(MSG_PROGRESS, "%d mV; bin %d, %.1f V\n", millivolts, peak.bin, peak.amplitude / 1000.0);
    return test_passed;
}

TestResult set_up_and_send() {
    IocIdentity card;
    note(ioc_set_manufacturing_mode(true) && ioc_set_manufacturing_mode(false));
    note(ioc_inject_byte(0x1C) && ioc_inject_two_bytes(0xF0, 0x1C) && ioc_send_packet(false, true, 5, -3));
    note(ioc_set_up_serial_port(2, {300, 7, true, IocSerialFormat::Parity::even}));
    note(ioc_read_identity(card));
    kolmu_print(MSG_PROGRESS, "[%s] %d [%s]\n", card.identification, card.number, card.description);
    return test_passed;
}

// Each call has a note of its own, because in a chain the first refusal would keep the later calls
// from being made.
TestResult misuse() {
    note(ioc_select_adc_channel(17));
    note(ioc_set_adc_rate(0));
    note(ioc_set_up_serial_port(4, {9600, 8}));
    note(ioc_spare_service1());
    return test_passed;
}

constexpr Test tests[] = {{1, measure}, {2, set_up_and_send}, {3, misuse}};

}  // namespace

const ErrorReporter error_reporter = {};

int main() {
    kolmu_register(no_cleanup);
    // A refusal here is printed but does not end the program, so the tests also run without a card
    // and show what the routines then answer.
    note(ioc_send_first_signal());
    note(ioc_find_card());
    return run_tests({.tests = tests, .exit_rule = ExitRule::last_result});
}
