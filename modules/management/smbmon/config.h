// The module's settings: read from the package and the records, learned and recorded by self-sense.
#pragma once

#include "common/kolmu.h"
#include "modules/management/monitor/registers.h"

struct Range {
    uint16_t min, max;

    constexpr bool holds(uint32_t value) const { return value >= min && value <= max; }
};

// What a limit may be set to.
constexpr Range millivolt_range = {0, 4080};
constexpr Range fahrenheit_range = {32, 260};
constexpr Range rpm_range = {661, 65535};

constexpr uint16_t lm78_id = 0x00, lm79_id = 0x80;
constexpr uint16_t interface_smb = 0, interface_isa = 1;

struct Config {
    uint16_t device_id = lm78_id;
    uint16_t interface = interface_smb;
    uint16_t smb_addr = 0x2D;
    uint16_t isa_addr = 0x290;
    uint16_t mask = 0x400;          // bit n: input n is ignored or, for a fan, not present
    uint16_t chassis_cover = 0;     // 1: it is on
    uint16_t chassis_loopback = 0;  // the serial port, from 0
    uint16_t vid_bits = 0;
    uint16_t comp_accuracy = 5;  // percent
    uint16_t sens_accuracy = 5;  // percent
    uint16_t delay = 19;         // ticks that a round of measurements takes
    uint16_t seed = 0;
    Range volt[voltage_count] = {};
    Range temp = {};
    Range fan_speed[fan_count] = {};
    char comparator_name[input_count][8] = {"+2.5Va", "+2.5Vb", "+3.3V", "+5V",  "+12V", "-12Vin",
                                            "-5Vin",  "Temp",   "Fan1",  "Fan2", "Fan3"};

    bool ignores(int input) const { return mask >> input & 1; }
};

extern Config config;

// Takes the fan's number, from 1.
constexpr char fan_speed_max_key[] = "fan%u_speed_max";

// Reads every setting and reports each one that is missing or invalid.
TestResult mon_read_config();

// Whether the chip's index and data ports above `isa_addr` fit below 10000h: past it they would wrap to the
// DMA controller's registers.
bool isa_ports_fit();

// One required number. A value outside the range is reported, and stored all the same.
TestResult mon_param_int(const char* key, uint16_t& value, Range range);

// Writes the operator's line and the records that mon_read_config reads.
void mon_write_records();
