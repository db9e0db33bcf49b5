// The three test pictures. Each routine draws one, captures it and judges it, and leaves the loop open.
#pragma once

#include "common/module.h"
#include "modules/peripheral/tvcheck/decoder.h"

// Five greys: the luma levels.
TestResult check_luma_bars(Signal signal);

// Eight colours: luma, saturation and hue.
TestResult check_colour_bars(Signal signal);

// Bursts of rising frequency: the frequency response.
TestResult check_multiburst(Signal signal);

// Luma runs from 16, black, to 235, white.
constexpr int black_luma = 16;
constexpr int white_luma = 235;
constexpr double luma_percent(int y) { return double(y - black_luma) / (white_luma - black_luma) * 100; }
