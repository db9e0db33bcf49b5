// Self-sense's record of how many chips there are.
#pragma once

#include "modules/chipset/helpers/chip_table.h"

// Shows the count on the display, or that the tests are off. False when discovery failed or found none.
bool display_chip_count(const ChipTable& chips);
