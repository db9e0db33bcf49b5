#include "modules/peripheral/ioc/spectrum.h"

#include "runtime/real_math.h"

namespace {

struct Complex {
    float real, imaginary;
};

// Too big for the stack.
Complex spectrum[ioc_sample_count];

size_t reverse_bits(size_t index) {
    size_t reversed = 0;
    for (size_t bit = 1; bit < ioc_sample_count; bit <<= 1) reversed = reversed << 1 | ((index & bit) != 0);
    return reversed;
}

// Joins neighbouring transforms of `half` points each into ones of twice the length.
void join_transforms(size_t half) {
    for (size_t k = 0; k < half; ++k) {
        const float turn_real = cosine(pi * k / half);
        const float turn_imaginary = -sine(pi * k / half);
        for (size_t i = k; i < ioc_sample_count; i += 2 * half) {
            Complex& even = spectrum[i];
            Complex& odd = spectrum[i + half];
            const Complex turned = {odd.real * turn_real - odd.imaginary * turn_imaginary,
                                    odd.real * turn_imaginary + odd.imaginary * turn_real};
            odd = {even.real - turned.real, even.imaginary - turned.imaginary};
            even = {even.real + turned.real, even.imaginary + turned.imaginary};
        }
    }
}

}  // namespace

SpectrumPeak ioc_find_peak(const IocSamples& samples) {
    for (size_t i = 0; i < ioc_sample_count; ++i) spectrum[reverse_bits(i)] = {float(samples[i]), 0};
    for (size_t half = 1; half < ioc_sample_count; half *= 2) join_transforms(half);

    // The upper half of a real signal's spectrum mirrors the lower one, and holds half of each tone.
    SpectrumPeak peak = {};
    for (uint16_t bin = 1; bin < ioc_sample_count / 2; ++bin) {
        const auto [real, imaginary] = spectrum[bin];
        const float amplitude = 2 * square_root(real * real + imaginary * imaginary) / ioc_sample_count;
        if (amplitude > peak.amplitude) peak = {bin, amplitude};
    }
    return peak;
}
