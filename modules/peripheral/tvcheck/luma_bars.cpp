/*
 * Draws five grey bars side by side, captures them and compares each with the level expected after
 * the round trip. Calibration has to come first, because the area it returns places the window
 * examined in each bar. The first bar that fails ends the judging.
 */
#include <algorithm>

#include "modules/peripheral/tvcheck/calibration.h"
#include "modules/peripheral/tvcheck/pictures.h"
#include "platform/video_kit/video_kit.h"

namespace {

struct GreyBar {
    int percent;
    int loss;  // what the round trip takes off the level
    int tolerance_percent;
};

constexpr GreyBar bars[] = {{18, 8, 60}, {36, 14, 50}, {54, 12, 40}, {72, 9, 20}, {90, 9, 20}};
constexpr int bar_count = std::size(bars);
constexpr int bar_width = picture_width / bar_count;

// Noise is allowed in any bar, but a bar that should be below the dark limit may have no pixel above it.
bool judge_bar(const GreyBar& bar, const Window& window) {
    // For the 18 percent bar this gives 45 - 8 = 37, with limits 14 and 60, the upper one raised
    // from 59 to dark_limit. For 72 percent it gives 174, with limits 139 and 208.
    const int expected = bar.percent * 255 / 100 - bar.loss;
    const int lowest = expected * (100 - bar.tolerance_percent) / 100;
    const int highest = std::max(expected * (100 + bar.tolerance_percent) / 100, dark_limit);

    uint32_t examined = 0;
    uint32_t in_range = 0;
    bool all_dark = true;
    window.for_each_pixel([&](Pixel pixel) {
        const auto [red, green, blue] = to_rgb(pixel);
        const int brightest = std::max(red, std::max(green, blue));
        ++examined;
        // The weakest and the strongest component must both fit, so a tinted grey is out of range
        // too.
        in_range += std::min(red, std::min(green, blue)) >= lowest && brightest <= highest;
        all_dark &= brightest <= dark_limit;
    });
    // Of 1000 pixels at least 901 must fit, and an empty window fails. Only the 18 percent bar is
    // expected below dark_limit, so all_dark matters for it alone.
    return in_range > examined * 9 / 10 && (expected >= dark_limit || all_dark);
}

}  // namespace

TestResult check_luma_bars(Signal signal) {
    const std::optional<Area> area = calibrate(signal);
    if (!area) return test_failed;
    for (int i = 0; i < bar_count; ++i) {
        kit_fill_rectangle(i * bar_width, 0, bar_width, picture_height, screen_grey(bars[i].percent, 100));
    }
    bool good = capture_frame();
    for (int i = 0; good && i < bar_count; ++i)
        good = judge_bar(bars[i], bar_window(*area, i, bar_count, 14));
    return passed_if(good);
}
