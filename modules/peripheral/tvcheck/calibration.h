// Finding where the picture lies in the captured frame, and where its bars lie in the picture.
#pragma once

#include <optional>

#include "modules/peripheral/tvcheck/loopback.h"

// An edge that was not found is 0.
struct Area {
    int top, bottom, left, right;
};

// Sends a red screen round the loop and looks for its edges, once more if they are implausible. Then it sets
// the loop up afresh for the test's own picture. Nothing when a set-up fails.
std::optional<Area> calibrate(Signal signal);

// Both lines belong to it.
struct Window {
    int first_pixel, width, first_line, last_line;

    // Flattened: calls for each of many thousand pixels would take most of the time.
    [[gnu::flatten]] void for_each_pixel(auto examine) const {
        for (int y = first_line; y <= last_line; ++y) {
            const CapturedLine line(y);
            for (int x = first_pixel; x < first_pixel + width; ++x) examine(line[x]);
        }
    }
};

// The inside of one of `bar_count` upright bars, clear of its blurred edges: `narrower_by` pixels in all.
Window bar_window(const Area& area, int bar, int bar_count, int narrower_by);
