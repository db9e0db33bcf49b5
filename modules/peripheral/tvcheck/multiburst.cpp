#include <algorithm>

#include "modules/peripheral/tvcheck/log.h"
#include "modules/peripheral/tvcheck/loopback.h"
#include "modules/peripheral/tvcheck/pictures.h"
#include "platform/video_kit/video_kit.h"
#include "runtime/real_math.h"

namespace {

// Times are microseconds into the line; amplitude and offset are millivolts.
struct Burst {
    double hertz, start, end, amplitude, offset;
};

constexpr Burst bursts[] = {
    {0, 9.4, 13.9, 0, 500.0},
    {0, 13.9, 18.1, 0, 71.4},
    {500000, 19.5, 25.4, 214.3, 285.7},
    {1000000, 26.5, 32.4, 214.3, 285.7},
    {2000000, 33.5, 39.4, 214.3, 285.7},
    {3000000, 40.5, 46.4, 214.3, 285.7},
    {3580000, 47.5, 53.4, 214.3, 285.7},
    {4200000, 54.5, 60.4, 214.3, 285.7},
};

constexpr double samples_per_microsecond = 12.2727;
constexpr double levels_per_millivolt = 0.3858375;
constexpr uint8_t pedestal = 110;

// The line falls into a part for the two flat levels and one for each packet, with its limit in dB.
constexpr double packet_limits[] = {1.6, 2.0, 6.0, 18.0, 20.0, 1.0};
constexpr int part_count = 1 + std::size(packet_limits);
constexpr int measured_line = 50;
constexpr double no_reference = 999;
constexpr double largest_reference = 200;

// Percentages of white at which the picture begins, and at which it is over.
constexpr double start_level = 8.0;
constexpr double end_level = 5.0;

using Samples = uint8_t[picture_width];

void build_samples(Samples& samples) {
    std::ranges::fill(samples, pedestal);
    int x = 0;
    double time = bursts[0].start;
    for (const Burst& burst : bursts) {
        for (; time < burst.start; time += 1 / samples_per_microsecond) ++x;
        double seconds = 0;
        for (time = burst.start; time < burst.end && x < picture_width; time += 1 / samples_per_microsecond) {
            samples[x++] = (burst.amplitude * sine(6.2832 * burst.hertz * seconds) + burst.offset) *
                           levels_per_millivolt;
            seconds += 1 / (samples_per_microsecond * 1000000);
        }
    }
}

void draw_bursts() {
    Samples samples;
    build_samples(samples);
    const int highest = std::ranges::max(samples);
    for (int x = 0; x < picture_width; ++x) {
        kit_fill_rectangle(x, 0, 1, picture_height,
                           screen_grey(samples[std::min(x, picture_width - 2)], highest));
    }
}

// The stretch of the line that is not black; `end` lies behind it.
struct Region {
    int start, end;
};

std::optional<Region> find_region(const CapturedLine& line) {
    int start = 0;
    while (start < picture_width && luma_percent(line[start].y) <= start_level) ++start;
    for (int end = start + 1; end < picture_width; ++end) {
        if (luma_percent(line[end].y) < end_level) return Region{start, end};
    }
    return {};
}

double mean_level(const CapturedLine& line, Region region) {
    double sum = 0;
    for (int x = region.start; x < region.end; ++x) sum += luma_percent(line[x].y);
    return sum / (region.end - region.start);
}

// Each packet's swing is compared with the first one's.
bool judge_packets(const CapturedLine& line, Region region) {
    const double mean = mean_level(line, region);
    const int part_width = (region.end - region.start) / part_count;
    double reference = no_reference;
    bool within_limits = true;
    for (int part = 1; part < part_count; ++part) {
        double lowest = mean;
        double highest = mean;
        for (int i = 0; i < part_width - 2; ++i) {
            const double level = luma_percent(line[region.start + part * part_width + i].y);
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
        }
        // On a flat line the mean differs from the samples only by its rounding.
        const bool swings = highest - lowest > 1e-9;
        const double swing = swings ? highest - lowest : 1;
        if (part == 1 && swings) reference = swing;
        const double decibels = 20 * logarithm10(swing / reference);
        log_print(" packet %ld = %f / %f = %f - %fdb\n", part, lowest, highest, swing, decibels);
        within_limits &= decibels <= packet_limits[part - 1];
    }
    return within_limits && reference <= largest_reference;
}

}  // namespace

TestResult check_multiburst(Signal signal) {
    if (!open_loopback(signal)) return test_failed;
    draw_bursts();
    if (!capture_frame()) return test_failed;
    const CapturedLine line(measured_line);
    const std::optional<Region> region = find_region(line);
    if (!region) return test_failed;
    log_print("\nMultiburst Results for %s\n", signal_name(signal));
    return passed_if(judge_packets(line, *region));
}
