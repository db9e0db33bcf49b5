/*
 * Holds the colours the bars are drawn in and judged by, and writes them to a text file next to
 * the measured means.
 */
#include "modules/peripheral/tvcheck/colour_table.h"

#include "modules/peripheral/tvcheck/log.h"

ColourBar colour_bars[] = {
    {"White", 1, 1, 1, {235, 128, 128}},  {"Yellow", 1, 1, 0, {162, 44, 142}},
    {"Cyan", 0, 1, 1, {131, 156, 44}},    {"Green", 0, 1, 0, {112, 72, 58}},
    {"Magenta", 1, 0, 1, {84, 184, 198}}, {"Red", 1, 0, 0, {65, 100, 212}},
    {"Blue", 0, 0, 1, {35, 212, 114}},    {"Black", 0, 0, 0, {16, 128, 128}},
};

uint16_t colour_table_mode;

void write_colour_table(Signal signal, bool passed) {
    File file = open_text_file(passed ? "yuv.txt" : "yuv_err.txt");
    // A file that cannot be opened is passed over; the test's result does not depend on it.
    if (!file.is_open()) return;
    file.print("; --- Color Bar Readings (YCrCb) %s ---- \n", signal_name(signal));
    // The names bind to ColourBar's members by position, so their order must follow the struct.
    for (const auto& [name, red, green, blue, reference, measured] : colour_bars) {
        file.print("%-7s %d %d %d  %3d %3d %3d  %3d %3d %3d\n", name, red, green, blue, reference.y,
                   reference.cb, reference.cr, measured.y, measured.cb, measured.cr);
    }
    file.close();
}
