/*
 * Judges the loop's colour by drawing eight bars, capturing them and comparing the inside of each
 * with its reference. calibrate has to run first, because it paints the screen red and finds the
 * area the windows are cut from. BarCounts turns a reference into limits and counts the pixels
 * that keep them; a bar passes when luma, saturation and hue each hold for enough pixels. With
 * colour_table_mode set, the mean of each bar is stored and written out as well.
 */
#include <algorithm>

#include "modules/peripheral/tvcheck/calibration.h"
#include "modules/peripheral/tvcheck/colour_table.h"
#include "modules/peripheral/tvcheck/log.h"
#include "modules/peripheral/tvcheck/pictures.h"
#include "platform/video_kit/video_kit.h"
#include "runtime/real_math.h"

namespace {

constexpr int bar_width = picture_width / colour_bar_count;
constexpr int upper_height = picture_height * 3 / 4;

constexpr uint32_t failure_pause_microseconds = 900000;

// The hue of a grey: further from every angle than any tolerance.
constexpr double no_hue = 999;
constexpr double most_grey_amplitude = 10.0;

// In degrees. A few pixels of a bar may use the wider tolerance.
constexpr double hue_tolerance = 7;
constexpr double extra_hue_tolerance = 8;
constexpr uint32_t most_extra_angles = 26;

constexpr uint32_t passing_percent = 98;

// Colours are drawn at 75 percent, white at the full level.
uint16_t bar_colour(const ColourBar& bar) {
    const int level = bar.red && bar.green && bar.blue ? 255 : 255 * 3 / 4;
    return screen_colour(bar.red * level, bar.green * level, bar.blue * level, 255);
}

// Under the odd bars lie those with blue in them, in reverse order; under the even ones, black.
void draw_bars() {
    for (int i = 0; i < colour_bar_count; ++i) {
        // Bar 1 gets Blue below it, bar 3 Magenta, bar 5 Cyan and bar 7 White.
        const uint16_t lower_colour = i % 2 ? bar_colour(colour_bars[colour_bar_count - 1 - i]) : 0;
        kit_fill_rectangle(i * bar_width, 0, bar_width, upper_height, bar_colour(colour_bars[i]));
        kit_fill_rectangle(i * bar_width, upper_height, bar_width, picture_height - upper_height,
                           lower_colour);
    }
}

// A colour as a vectorscope shows it.
struct Chroma {
    double u, v;

    double amplitude() const { return square_root(u * u + v * v) * 1.26; }

    double hue() const {
        // Grey references have cb = 128, so u is 0 and they get no_hue.
        if (__builtin_fabs(u) <= 0.1) return no_hue;
        const double degrees = arctangent(v, u) * (180 / pi);
        return degrees < 0 ? degrees + 360 : degrees;
    }
};

// Counts the pixels that meet each of a bar's three limits.
class BarCounts {
public:
    uint32_t pixels = 0, luma = 0, saturation = 0, angle = 0, extra_angle = 0;

    // The factors equal the 128 / 224 and 182 / 224 of add(), so reference and pixel are on one
    // scale. Red, with cb 100 and cr 212, has u = -16, v = 68.25 and an amplitude near 88.3; its
    // limits become about 56.8 and 100, the upper one being capped.
    explicit BarCounts(Pixel reference) {
        const Chroma chroma = {(reference.cb - 128) * 0.5714286, (reference.cr - 128) * 0.8125};
        highest_luma_ = (reference.y - black_luma) * 100 / (white_luma - black_luma) * 1.05 + 5.0;
        lowest_amplitude_ = chroma.amplitude() * 0.7 - 5.0;
        highest_amplitude_ = std::min(chroma.amplitude() * 1.1 + 5.0, 100.0);
        hue_ = chroma.hue();
    }

    void add(Pixel pixel) {
        const auto centred = [](int value) { return std::clamp(value, 16, 240) - 128; };
        const Chroma chroma = {centred(pixel.cb) * 128 / 224.0, centred(pixel.cr) * 182 / 224.0};
        const double percent = luma_percent(std::clamp<int>(pixel.y, black_luma, white_luma));
        const double amplitude = chroma.amplitude();
        // A grey pixel in a grey bar gives 999 - 999 = 0 and counts as a match; in a coloured bar
        // its error is at least 639, beyond both tolerances.
        const double hue_error =
            __builtin_fabs((amplitude > most_grey_amplitude ? chroma.hue() : no_hue) - hue_);

        ++pixels;
        luma += percent > -4.1 && percent < highest_luma_;
        saturation += amplitude > lowest_amplitude_ && amplitude < highest_amplitude_;
        // An error of 7.5 degrees still counts for the first 26 such pixels of a bar, and no
        // longer after that.
        if (hue_error < hue_tolerance) {
            ++angle;
        } else if (hue_error < extra_hue_tolerance && extra_angle < most_extra_angles) {
            ++angle;
            ++extra_angle;
        }
    }

    // The weakest of the three counts decides, and 98 percent exactly is not enough: of 100
    // pixels, 99 must pass. An empty window fails, since 0 > 0 is false.
    bool passed() const { return std::min({luma, saturation, angle}) * 100 > pixels * passing_percent; }

private:
    double highest_luma_, lowest_amplitude_, highest_amplitude_, hue_;
};

void log_counts(const ColourBar& bar, Signal signal, const BarCounts& counts) {
    const bool passed = counts.passed();
    log_print("\n%s, %s %s; pixels=%ld, luma=%ld, sat=%ld, chroma=%ld, c_high=%ld\n",
              passed ? "PASS" : "FAIL", bar.name, signal_name(signal), counts.pixels, counts.luma,
              counts.saturation, counts.angle, counts.extra_angle);
    log_print("luma_IRE_count %s%ld / pixel_count = %ld\n", passed ? "" : "= ", counts.luma, counts.pixels);
    log_print("saturation_IRE_count = %ld / pixel_count = %ld\n", counts.saturation, counts.pixels);
    log_print("chroma_angle_count = %ld / pixel_count = %ld\n", counts.angle, counts.pixels);
}

Pixel mean_pixel(const Window& window) {
    uint32_t count = 0, y = 0, cb = 0, cr = 0;
    window.for_each_pixel([&](Pixel pixel) {
        ++count;
        y += pixel.y;
        cb += pixel.cb;
        cr += pixel.cr;
    });
    return count == 0 ? Pixel{} : Pixel{uint8_t(y / count), uint8_t(cb / count), uint8_t(cr / count)};
}

// Only the bar's upper part is measured.
bool judge_bar(int index, const Area& area, Signal signal) {
    ColourBar& bar = colour_bars[index];
    const int height = (area.bottom - area.top) * 3 / 4 - 20;
    Window window = bar_window(area, index, colour_bar_count, 20);
    window.last_line = window.first_line + height - 32;

    BarCounts counts(bar.reference);
    window.for_each_pixel([&](Pixel pixel) { counts.add(pixel); });
    if (colour_table_mode != 0) bar.measured = mean_pixel(window);
    log_counts(bar, signal, counts);
    log_print("results: y = %d, cb = %d, cr = %d, x = %ld, y = %ld, w = %ld, h = %ld\n", bar.reference.y,
              bar.reference.cb, bar.reference.cr, window.first_pixel, window.first_line, window.width,
              height);
    return counts.passed();
}

}  // namespace

TestResult check_colour_bars(Signal signal) {
    const std::optional<Area> area = calibrate(signal);
    if (!area) return test_failed;
    draw_bars();
    const bool captured = capture_frame();
    bool good = captured;
    // The &= does not cut the loop short, so later bars are still measured and logged after one
    // has failed.
    for (int i = 0; captured && i < colour_bar_count; ++i) good &= judge_bar(i, *area, signal);
    if (captured && colour_table_mode != 0) write_colour_table(signal, good);
    // Long enough for the operator to see the picture.
    if (!good) pause_microseconds(failure_pause_microseconds);
    return passed_if(good);
}
