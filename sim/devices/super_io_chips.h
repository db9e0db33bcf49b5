// The super-I/O chips that set the parallel port's mode, by lptcheck's type numbers. Type 2 is the Yut.
#pragma once

#include "sim/machine/board.h"

namespace sim {

// Adds a chip of type 1 to 5 to a board that has its ParallelPort. The port starts in the standard mode.
void fit_super_io_chip(Board& board, int type, uint16_t index_port);

}  // namespace sim
