// Settings whose value is one item of a list such as "OFF,ON".
#pragma once

#include <optional>

#include "runtime/format.h"

// The item at that position; empty past the end.
ShortText choice_text(const char* list, uint16_t index);

// The position of the first item that equals `text`, case ignored.
std::optional<uint16_t> find_choice(const char* list, const char* text);
