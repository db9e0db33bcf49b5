// The processor board controller.
#pragma once

#include "modules/management/board_controller/controller.h"

constexpr uint8_t PBC_ADDR = 0x24;

enum PbcCommand : uint8_t {
    read_cpu_status = 0x24,
    write_cpu_status = 0x25,
    write_threshold = 0x26,
    read_threshold = 0x27,
};

enum Threshold : uint8_t { upper_fatal = 0, lower_fatal = 2 };

constexpr int dimm_sockets = 8;

// In the reading of a socket's sensor.
constexpr uint8_t dimm_fitted = 0x01;

// Neither reports a failure. The first sends up to four times.
Reading pbc_read_sensor(uint8_t sensor);
Reading pbc_read_threshold(uint8_t sensor, Threshold type);

TestResult pbc_write_threshold(uint8_t sensor, Threshold type, uint8_t value);
