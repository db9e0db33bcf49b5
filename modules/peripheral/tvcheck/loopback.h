// The picture's round trip: the adapter draws it, the cable brings it to the decoder, the adapter captures
// it.
#pragma once

#include <algorithm>

#include "modules/peripheral/tvcheck/decoder.h"

// Of the screen and of the capture alike.
constexpr int picture_width = 640;
constexpr int picture_height = 480;

// Switches the TV output on. True when it was off.
bool force_tv_output();

// Sets up the adapter, the decoder and the capture. A failure is undone and explained on the console.
bool open_loopback(Signal signal);

// Back to text mode, unless it is there already.
void close_loopback();

void pause_microseconds(uint32_t microseconds);

// A screen pixel from three levels on a scale of 0 to `full`.
constexpr uint16_t screen_colour(int red, int green, int blue, int full) {
    return red * 31 / full << 11 | green * 63 / full << 5 | blue * 31 / full;
}

constexpr uint16_t screen_grey(int level, int full) { return screen_colour(level, level, level, full); }

// False when the decoder delivers no frame: the buffers then hold an old picture.
bool capture_frame();

struct Pixel {
    uint8_t y, cb, cr;
};

// Up to this level a component counts as off: the rest is noise.
constexpr int dark_limit = 60;

struct Rgb {
    int red, green, blue;
};

// The factors are in 64ths.
inline Rgb to_rgb(Pixel pixel) {
    const auto level = [&](int cb_factor, int cr_factor, int offset) {
        return std::clamp((74 * pixel.y + cb_factor * pixel.cb + cr_factor * pixel.cr + 64 * offset) / 64, 0,
                          255);
    };
    return {level(0, 100, -218), level(-25, -52, 136), level(128, 0, -274)};
}

// One line of the last frame captured.
class CapturedLine {
public:
    explicit CapturedLine(int number);

    // Two neighbours share their colour.
    Pixel operator[](int x) const {
        const Group& group = groups_[x / 2];
        return {x % 2 ? group.second_y : group.first_y, group.cb, group.cr};
    }

private:
    struct Group {
        uint8_t first_y, cb, second_y, cr;
    } groups_[picture_width / 2];
};
