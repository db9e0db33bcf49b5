#pragma once

#include <stdint.h>

// How a message ended: the stage that failed, and that stage's own code.
struct I2cResult {
    enum Stage : uint8_t { no_error, send, receive, parse };

    Stage stage = no_error;
    uint8_t code = 0;

    bool ok() const { return stage == no_error; }
    const char* stage_text() const {
        constexpr const char* texts[] = {"No Error", "Send", "Receive", "Parse"};
        return texts[stage];
    }
};
