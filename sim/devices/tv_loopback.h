// The analog way from the video adapter's screen, through its TV encoder and a cable, to the decoder's
// pixels.
#pragma once

#include <cstdint>
#include <span>

namespace sim {

struct TvLoopback {
    static constexpr int width = 640;
    static constexpr int height = 480;

    bool output_on = true;
    bool composite_cable = true;
    bool s_video_cable = true;

    // Where the screen lands in the frame, which is black around it. The decoder delivers one field.
    int picture_top = 4;
    int picture_lines = 240;
    int picture_left = 14;
    int picture_pixels = 612;

    double luma_gain = 1;
    double luma_offset = 0;  // as a part of white
    double treble_boost = 0;
    double chroma_gain = 1;
    double hue_error_degrees = 0;

    // From 5-6-5 pixels to Y0 Cb Y1 Cr. An empty screen is no signal.
    void digitise(std::span<const uint8_t> screen, bool s_video, std::span<uint8_t> frame) const;
};

}  // namespace sim
