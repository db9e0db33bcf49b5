// Asking the operator what the LEDs do.
#pragma once

#include "modules/peripheral/ledcheck/messages.h"

// 'Y', 'N', or something else when the operator only pressed Enter.
char ask(const char* question);

struct AccessLed {
    void (*start_activity)();
    const char* is_it_blinking;
    const char* sure_it_is_dark;
    const char* sure_it_is_blinking;
    Error failure;
    Error random_mode_failure;
};

// One question with the LED blinking; in random mode three, so that "yes" to everything does not pass.
TestResult check_access_led(const AccessLed& led);
