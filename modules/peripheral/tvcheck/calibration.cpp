/*
 * Shows a red screen, captures it and searches the frame for the edges of the red: the top line
 * first, the sides on the line below it, then the dark line that ends the picture. An edge stays 0
 * until it is found, and the plausibility test on the shrunken area turns such gaps into another
 * attempt. bar_window later cuts the found area into the parts to be measured.
 */
#include "modules/peripheral/tvcheck/calibration.h"

#include "modules/peripheral/tvcheck/log.h"
#include "platform/video_kit/video_kit.h"

namespace {

constexpr int attempts = 2;
constexpr int capture_margin = 10;
constexpr int window_margin = 7;
constexpr int bright_red = 160;

// A plausible capture area covers at least this.
constexpr Area smallest_area = {.top = 30, .bottom = 175, .left = 60, .right = 280};

// Only the first pixel of each pair is looked at: 320 in a line.
constexpr int pair = 2;
constexpr int bright_pixels_in_picture = 290;
constexpr int dark_pixels_in_border = 281;

enum class Shade : uint8_t { dark, bright, other };

Shade shade_of(Pixel pixel) {
    const Rgb colour = to_rgb(pixel);
    // Green or blue above the limit rules a pixel out, so white counts as neither bright red nor
    // dark.
    if (colour.green > dark_limit || colour.blue > dark_limit) return Shade::other;
    return colour.red >= bright_red ? Shade::bright : colour.red <= dark_limit ? Shade::dark : Shade::other;
}

// The first line from `y` on with that many pixels of the shade; picture_height when there is none.
[[gnu::flatten]] int find_line(int y, Shade shade, int wanted) {
    for (; y < picture_height; ++y) {
        const CapturedLine line(y);
        int count = 0;
        for (int x = 0; x < picture_width; x += pair) count += shade_of(line[x]) == shade;
        if (count >= wanted) break;
    }
    return y;
}

// Positions count from 1.
void find_sides(const CapturedLine& line, Area& area) {
    for (int x = 0; x < picture_width && area.right == 0; x += pair) {
        const Shade shade = shade_of(line[x]);
        // Adding 1 keeps 0 free for an edge not found yet: a bright pixel at x = 0 gives left = 1.
        if (area.left == 0 && shade == Shade::bright) area.left = x + 1;
        if (area.left != 0 && shade == Shade::dark) area.right = x + 1;
    }
}

Area find_area() {
    const int top = find_line(0, Shade::bright, bright_pixels_in_picture);
    // The line below the top one must exist, because the sides are read there.
    if (top + 1 >= picture_height) return {};
    Area area = {.top = top};
    find_sides(CapturedLine(top + 1), area);
    const int border = find_line(top + 1, Shade::dark, dark_pixels_in_border);
    if (border < picture_height) area.bottom = border - 1;
    return area;
}

// An empty area becomes top 10, bottom -10, left 10, right -10, and so fails is_plausible on
// bottom and right.
Area capture_area(const Area& found) {
    return {found.top + capture_margin, found.bottom - capture_margin, found.left + capture_margin,
            found.right - capture_margin};
}

bool is_plausible(const Area& area) {
    return area.top <= smallest_area.top && area.bottom >= smallest_area.bottom &&
           area.left <= smallest_area.left && area.right >= smallest_area.right;
}

}  // namespace

std::optional<Area> calibrate(Signal signal) {
    Area found;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!open_loopback(signal)) return {};
        kit_fill_rectangle(0, 0, picture_width, picture_height, screen_colour(1, 0, 0, 1));
        found = capture_frame() ? find_area() : Area{};
        const Area inner = capture_area(found);
        log_print("cap_stat %d %d %d %d\n", inner.top, inner.bottom, inner.left, inner.right);
        if (is_plausible(inner)) break;
    }
    if (!open_loopback(signal)) return {};
    return found;
}

Window bar_window(const Area& area, int bar, int bar_count, int narrower_by) {
    const int width = area.right - area.left;
    // With left 21, right 621, bar 1 of 8 and narrower_by 20, the start is 21 + 75 + 7 = 103, made
    // even as 102, and the width is 75 - 20 = 55.
    return {(area.left + width * bar / bar_count + window_margin) & ~1, width / bar_count - narrower_by,
            area.top + window_margin, area.bottom - window_margin};
}
