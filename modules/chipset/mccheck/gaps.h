// The KMC's three memory gaps. Behind each, the memory that it would hide goes on. restore_registers undoes
// every change made here.
#pragma once

#include "modules/chipset/helpers/server_chipset.h"

// In MiB. A size of 0, or a high gap that starts behind its end, switches that gap off.
struct Gaps {
    uint32_t low_start, low_size;
    uint32_t mid_start, mid_size;
    uint32_t high_start, high_end;  // the end is the last MiB inside the gap
};

void kmc_set_gaps(const Chip& kmc, const Gaps& gaps);
void kmc_close_mid_gap(const Chip& kmc);

// Keeps every bridge from claiming memory addresses for its bus.
void kpb_clear_ranges();

// When verbose, shows the gap registers of every chip.
void trace_gaps();
