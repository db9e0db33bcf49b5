// Finding the strongest tone in a buffer of the IOC card's samples.
#pragma once

#include "modules/peripheral/ioc/ioc.h"

struct SpectrumPeak {
    uint16_t bin;     // the frequency is bin * sample rate / ioc_sample_count; 0 when there is no tone
    float amplitude;  // in the unit of the samples
};

// A constant offset of the samples does not count as a tone.
SpectrumPeak ioc_find_peak(const IocSamples& samples);
