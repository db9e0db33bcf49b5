// Having the operator look at the front panel and work its buttons and switches.
#pragma once

#include "common/kolmu.h"
#include "runtime/clock.h"

// A question, hint or label that the package may reword.
class OperatorText {
public:
    OperatorText(const char* key, const char* built_in);
    operator const char*() const { return text_; }
    const char* text() const { return text_; }  // for passing it on to a %s

private:
    char text_[162];
};

// Tells the operator where a button is.
void print_hint(const char* key, const char* built_in);

// The label of chassis switch 0 to 3.
OperatorText switch_label(int number);

// Nothing can switch this LED, so the test is only a question.
TestResult ask_about_power_led();

// Seconds that the operator has for one try.
extern uint16_t operator_time_out;

enum class Sighting : uint8_t { not_seen, seen, read_failed };

// Asks whether the operator wants another try.
bool operator_retries();

// Prompts, then calls `look` with the try's deadline after every pause until it sees the action or fails.
// The operator has up to three tries. `prompt` is a format that may take `subject`.
template <typename Look>
Sighting watch_operator(const char* prompt, const char* subject, uint16_t pause_ms, Look look,
                        void (*pause)(uint32_t) = wait_ms) {
    for (int tries = 3; tries > 0; --tries) {
        kolmu_print(MSG_PROMPT, prompt, subject);
        const Deadline deadline(operator_time_out * 1000);
        for (pause(pause_within(pause_ms, deadline)); !deadline.passed();
             pause(pause_within(pause_ms, deadline))) {
            if (const Sighting sighting = look(deadline); sighting != Sighting::not_seen) return sighting;
        }
        if (!operator_retries()) break;
    }
    return Sighting::not_seen;
}
