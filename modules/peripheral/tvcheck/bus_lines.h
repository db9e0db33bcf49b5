// The lines of the decoder's I2C bus. Each variant of the adapter has them on other register bits.
#pragma once

#include <stdint.h>

enum class BusVariant : uint8_t {
    early_chip = 1,
    general_io = 2,
    tv_window = 3,
    other_general_io = 4,
    none = 255,  // writes do nothing; the clock reads high and the data low
};

extern BusVariant bus_variant;

// Sets `bus_variant` from the chip, and frees the pins for the bus.
void find_bus_variant();

// Not every variant has the last two.
enum class Line : uint8_t { clock, data, select, path };

void drive_line(Line line, bool on);
void set_line(Line line, bool high);
bool read_clock();

// Reads again until the level is steady, where the variant needs that.
bool read_data();

// The field of the DAC's control register that hands the feature connector's pins over.
void set_connector_field(uint8_t value);

// Register reads pace the bus: their time does not depend on the processor.
void pause_bus(int reads = 3);
