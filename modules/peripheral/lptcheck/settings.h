// The numbers that come from a switch or else from the package.
#pragma once

#include <optional>

#include "common/parameters.h"
#include "modules/peripheral/lptcheck/messages.h"

struct Setting {
    const char* key;
    const char* switch_name;

    // Nothing when it is missing, or when the switch has no value.
    std::optional<uint16_t> read() const {
        constexpr uint16_t unset = 0xFFFF;
        uint16_t value = unset;
        get_switch_or_param(key, switch_name, value, Radix::decimal);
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
