// The video decoder that digitises the loopback signal for the adapter's capture unit.
#pragma once

#include "common/kolmu_services.h"

enum class Signal : uint8_t { composite = 2, s_video = 3, other_s_video = 4 };

constexpr const char* signal_name(Signal signal) {
    return signal == Signal::composite ? "Composite" : "S-Video";
}

// Finds the bus and the decoder's address, and checks that two of its registers hold a value.
TestResult tv_probe_decoder();

// Opens the bus and lets the decoder drive the capture port; and the reverse.
void tv_path_on();
void tv_path_off();

// Both kinds of S-Video come in on the same input. Any kind without a name leaves the decoder as it is.
void decoder_select_input(Signal signal);

// Scales a line to that many pixels. Fails when the decoder's kind has no such colour system.
TestResult decoder_set_window(uint16_t width);
