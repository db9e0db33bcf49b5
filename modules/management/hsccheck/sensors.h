// The tests of the fan-pulse and temperature sensors.
#pragma once

#include "common/kolmu.h"

// The keys of the thresholds that self-sense records and check_sensor_readings needs.
constexpr char lower_pulse_key[] = "SCSI_LOWER_PULSE_THRESHOLD";
constexpr char lower_temperature_key[] = "SCSI_LOWER_TEMP_THRESHOLD";
constexpr char upper_temperature_key[] = "SCSI_UPPER_TEMP_THRESHOLD";

TestResult check_sensor_readings();

// Both move a threshold past each sensor's reading and expect the event.
TestResult check_pulse_events();
TestResult check_temperature_events();

// For the clean-up: puts back what one of those has left changed.
void restore_threshold();
