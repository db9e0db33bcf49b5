#pragma once

#include "common/errors.h"

enum class Error {
    invalid_test = 0,
    missing_parameter_or_switch = 1,
    missing_parameter = 2,
    port_not_found = 3,
    wrong_address = 4,
    data_miscompare = 5,
    control_miscompare = 6,
    bus_floating = 7,
    pins_floating = 8,
    pins_open = 9,
    no_active_loopback = 10,
    mode_refused = 11,
    ack_not_controlled = 12,
    no_interrupt = 13,
    read_failure = 14,
    handshake = 15,
};

// While this is set no error is reported: the operator gets a second try first.
extern bool quiet_flag;
