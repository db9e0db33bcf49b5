// Where the editors get a new value from. Nothing or false means that there is no valid, confirmed one.
#pragma once

#include <optional>

#include "utilities/dmiset/tests.h"

// Room for a line of the station's value file.
constexpr size_t value_size = 130;

bool get_new_string(const DmiStringEntry& entry, const char* current, char (&value)[value_size]);
std::optional<uint8_t> get_new_chassis_type(uint8_t current);

void cut_trailing_blanks(char* text);
