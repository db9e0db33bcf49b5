#pragma once

#include <stdint.h>

// How a message ended: the stage that failed, and that stage's own code.
struct I2cResult {
    enum Stage : uint8_t { no_error, send, receive, parse };

    Stage stage = no_error;
    uint8_t code = 0;

    I2cResult() = default;
    template <typename Code>
    I2cResult(Stage failed_stage, Code stage_code)
        : stage(failed_stage), code(static_cast<uint8_t>(stage_code)) {}

    bool ok() const { return stage == no_error; }
    const char* stage_text() const {
        constexpr const char* texts[] = {"No Error", "Send", "Receive", "Parse"};
        return texts[stage];
    }
};
