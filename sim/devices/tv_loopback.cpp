/*
 * Turns a screen into the frame that a decoder would deliver, with the errors of the analog way
 * added. Each line is first built as luma and chroma, with gain, offset and hue error applied, and
 * then sharpened and packed two pixels to four bytes. Without a connection the lines stay black,
 * but the frame is still filled.
 */
#include "sim/devices/tv_loopback.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace sim {
namespace {

// Luma from 0 to 1; blue and red differences from -0.5 to 0.5.
struct Signal {
    double luma = 0;
    std::complex<double> chroma;
};

// Blue difference is the real part, red the imaginary one. The divisors keep both within a half:
// pure blue has luma 0.114, and 0.886 / 1.772 = 0.5.
Signal encode(uint16_t pixel) {
    const double red = (pixel >> 11) / 31.0, green = (pixel >> 5 & 63) / 63.0, blue = (pixel & 31) / 31.0;
    const double luma = 0.299 * red + 0.587 * green + 0.114 * blue;
    return {luma, {(blue - luma) / 1.772, (red - luma) / 1.402}};
}

// The conversion cuts off the fraction, so adding 0.5 rounds. 0 and 255 never come out.
uint8_t quantise(double value) { return std::clamp(value, 1.0, 254.0) + 0.5; }

}  // namespace

void TvLoopback::digitise(std::span<const uint8_t> screen, bool s_video, std::span<uint8_t> frame) const {
    const bool connected = !screen.empty() && output_on && (s_video ? s_video_cable : composite_cable);
    // Multiplying by this number scales the chroma by its length and turns the hue by its angle.
    const std::complex<double> chroma_error =
        std::polar(chroma_gain, hue_error_degrees * std::numbers::pi / 180);
    for (int y = 0; y < height; ++y) {
        // The extra element at each end lets the filter below look at both neighbours of the first
        // and last pixel.
        std::array<Signal, width + 2> padded;
        Signal* line = padded.data() + 1;
        if (connected && y >= picture_top && y < picture_top + picture_lines) {
            const uint8_t* source = &screen[(y - picture_top) * height / picture_lines * width * 2];
            for (int x = 0; x < picture_pixels && picture_left + x < width; ++x) {
                const uint8_t* pixel = source + x * width / picture_pixels * 2;
                const Signal sent = encode(pixel[0] | pixel[1] << 8);
                line[picture_left + x] = {sent.luma * luma_gain + luma_offset, sent.chroma * chroma_error};
            }
        }
        uint8_t* out = &frame[y * width * 2];
        for (int x = 0; x < width; ++x) {
            // On an even area this is 0, so the boost acts only where luma bends. An odd pixel
            // then sends the red difference of its left neighbour, so that a pair shares one
            // colour sample.
            const double detail = line[x].luma - (line[x - 1].luma + line[x + 1].luma) / 2;
            *out++ = quantise(16 + 219 * (line[x].luma + treble_boost * detail));
            *out++ = quantise(128 + 224 * (x % 2 ? line[x - 1].chroma.imag() : line[x].chroma.real()));
        }
    }
}

}  // namespace sim
