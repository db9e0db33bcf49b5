// The eight colour bars, from left to right: how each is drawn and what it should be captured as.
#pragma once

#include "modules/peripheral/tvcheck/loopback.h"

struct ColourBar {
    const char* name;
    bool red, green, blue;
    Pixel reference;
    Pixel measured;  // 0 unless the table is being taken
};

constexpr int colour_bar_count = 8;
extern ColourBar colour_bars[colour_bar_count];

// Not 0: the colour-bar test also takes the bars' readings and writes the table. That is for working out new
// reference values, with this word set from a debugger; no parameter sets it.
extern uint16_t colour_table_mode;

// To yuv.txt, or to yuv_err.txt when the bars failed.
void write_colour_table(Signal signal, bool passed);
