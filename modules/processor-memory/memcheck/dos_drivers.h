// The DOS drivers that get in the way of a memory test.
#pragma once

#include <array>

#include "common/kolmu_services.h"
#include "modules/processor-memory/memcheck/memory_map.h"

// Finds the network driver's memory, into which the Ethernet controller may write at any time.
void exclude_net_driver();

// Base memory below and above that driver. Either range may be empty.
std::array<MemoryRange, 2> build_base_ranges();
