// The system event log, which the BIOS describes in a DMI structure and keeps in a GPNV area.
#pragma once

#include <optional>

#include "runtime/far.h"

constexpr uint8_t dmi_type_event_log = 15;
constexpr uint8_t log_access_by_gpnv = 0x04;

struct [[gnu::packed]] EventLogStructure {
    uint8_t type;
    uint8_t length;
    uint16_t handle;
    uint16_t area_length;
    uint16_t header_start;
    uint16_t data_start;
    uint8_t access_method;
    uint8_t status;
    uint32_t change_token;
    uint16_t gpnv_handle;
};

constexpr uint8_t event_single_bit_ecc = 0x01;

struct EventLogRecord {
    uint8_t type;
    uint8_t length;
    uint8_t year, month, day, hour, minute, second;  // BCD
    uint32_t data1;
    uint32_t data2;
};

// Walks the records in a copy of the log's area.
class EventLogReader {
public:
    EventLogReader(FarPtr area, uint16_t area_size, uint16_t data_start)
        : area_(area), size_(area_size), position_(data_start) {}

    // Nothing at the end mark, at a length of 0 and at the area's end. What lies beyond the area reads as 0.
    std::optional<EventLogRecord> next();

    // After the walk: whether it ended as an intact log does.
    bool at_end_mark() const;

private:
    FarPtr area_;
    uint32_t size_;
    uint32_t position_;
};
