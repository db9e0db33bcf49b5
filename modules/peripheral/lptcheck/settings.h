// The numbers that come from a switch or else from the package.
#pragma once

#include <optional>

#include "common/parameters.h"
#include "modules/peripheral/lptcheck/messages.h"

struct Setting {
    const char* key;
    const char* switch_name;

    // `fallback` when it is missing.
    uint16_t read_or(uint16_t fallback) const {
        get_switch_or_param(key, switch_name, fallback, Radix::decimal);
        return fallback;
    }

    // For a setting without a default. FFFFh is valid for none of them, and counts as missing.
    std::optional<uint16_t> read() const {
        constexpr uint16_t unset = 0xFFFF;
        const uint16_t value = read_or(unset);
        return value == unset ? std::nullopt : std::optional(value);
    }

    TestResult report_invalid() const {
        return report_test_error(Error::missing_parameter_or_switch, key, switch_name);
    }
};

constexpr Setting lpt_setting = {"lpt", "/lpt"};
constexpr Setting port_setting = {"port", "/port"};
constexpr Setting irq_setting = {"irq", "/irq"};
constexpr Setting sio_type_setting = {"sio_type", "/type"};
constexpr Setting sio_port_setting = {"sio_port", "/sio"};
