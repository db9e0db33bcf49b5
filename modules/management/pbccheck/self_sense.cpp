#include "modules/management/pbccheck/self_sense.h"

#include <algorithm>

#include "build_settings.h"
#include "common/pci_bios.h"
#include "modules/management/board_controller/records.h"
#include "modules/management/pbccheck/pbc.h"
#include "runtime/format.h"

namespace {

// The one board whose sensor numbers we know.
constexpr struct {
    const char* code = "QR7";
    uint8_t dimms[dimm_sockets] = {0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14};
    uint8_t analog[3] = {0x01, 0x02, 0x03};
    uint8_t temperature[2] = {0x04, 0x05};
    uint8_t digital[2] = {0x0A, 0x0B};
} board_table;

constexpr uint8_t tests_needing_sensors[] = {8, 9, 10};

// The processor board that carries this chip has no PBC.
bool has_io_processor() {
    PciLocation location;
    return pcibios_find_device(settings::chipset_vendor_id, settings::x470_device_id, 0, location);
}

void record_dimms() {
    for (int socket = 0; socket < dimm_sockets; ++socket) {
        const uint8_t sensor = board_table.dimms[socket];
        const Reading reading = pbc_read_sensor(sensor);
        if (reading.good())
            record_presence(ShortText("pbc_dimm_%02d_present", socket), reading.value & dimm_fitted);
        record_number(ShortText("pbc_dimm_%02d_address", socket), sensor);
    }
}

// One pair of limits serves all the sensors, so it needs every reading.
void record_limits(const char* kind, Bytes sensors) {
    uint8_t lowest = 0xFF;
    uint8_t highest = 0;
    for (const uint8_t sensor : sensors) {
        const Reading reading = pbc_read_sensor(sensor);
        if (!reading.good()) return;
        lowest = std::min(lowest, reading.value);
        highest = std::max(highest, reading.value);
    }
    record_number(ShortText("pbc_lower_%s_threshold", kind), lower_limit(lowest));
    record_number(ShortText("pbc_upper_%s_threshold", kind), upper_limit(highest));
}

}  // namespace

TestResult pbc_self_sense() {
    if (!sense_bmc() || has_io_processor() || !sense_controller()) return test_failed;
    if (!board_has_code(board_table.code)) {
        for (const uint8_t test : tests_needing_sensors) kolmu_drop_test(test);
        return test_passed;
    }
    record_dimms();
    record_sensors("pbc_analog_sensor_%02d", board_table.analog);
    record_sensors("pbc_temp_sensor_%02d", board_table.temperature);
    record_sensors("pbc_digital_sensor_%02d", board_table.digital);
    record_limits("analog", board_table.analog);
    record_limits("temp", board_table.temperature);
    return test_passed;
}
