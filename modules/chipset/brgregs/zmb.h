// The ZMB bridges and the registers they share with the ZMA. Bridges are numbered in the order found.
#pragma once

#include <array>

#include "common/kolmu.h"

constexpr uint8_t first_shared_register = 0x50;
constexpr uint8_t last_shared_register = 0xA7;
using SharedRegisters = std::array<uint8_t, last_shared_register - first_shared_register + 1>;

// Whose registers bridge 0 shows.
enum class View : uint8_t { zma, zmb };

// Finds up to five bridges.
int sreg_count_bridges();

// Notes every bridge's GMR1, which holds the view.
TestResult save_gmr1();

// Puts them back if they were noted.
void restore_gmr1();

// Selects the view and reads a bridge, with the bits cleared that may differ between bridges.
TestResult sreg_read_block(int bridge, View view, SharedRegisters& block);
