// What the records of the event log mean.
#pragma once

#include <span>

#include "common/event_log.h"

constexpr uint8_t event_multi_bit_ecc = 2;
constexpr uint8_t event_post_error = 8;
constexpr uint8_t event_logging_disabled = 14;
constexpr uint8_t event_system_limit = 16;
constexpr uint8_t event_virus_scan = 128;

// In a POST error's first data word: the second one holds further results.
constexpr uint32_t post_has_second_word = 1 << 24;

// Lines that do not fit are left out whole.
void describe_event(const EventLogRecord& record, std::span<char> text);
