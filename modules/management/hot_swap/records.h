// The self-sense records of a hot-swap backplane.
#pragma once

#include "modules/management/controller/identity.h"

// Writes a self-sense record and, given a format, an operator line as well.
void record_number(const char* key, uint16_t value, const char* display_format = nullptr);

// The rest write both.
void record_presence(const char* key, bool present);
void record_supplies(const uint8_t* statuses);
void record_counts(uint8_t supplies, uint8_t slots);

// Entry `index` of the three allowed lists; the operator lines only when `shown`.
void record_identity(DeviceId device, int index, bool shown);
