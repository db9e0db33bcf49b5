#include "modules/management/asicmon/start_up.h"

#include "common/errors.h"
#include "common/ranges.h"
#include "modules/management/asicmon/brumal.h"
#include "modules/management/asicmon/decode.h"
#include "modules/management/asicmon/parameters.h"
#include "modules/management/asicmon/sensors.h"
#include "modules/management/asicmon/tests.h"
#include "runtime/random.h"

bool asic_restore_flag = true;

namespace {

// Values of INIT_DEVICE. NONE sets up the bridge just as TRUX does, so self-sense need not tell them apart.
constexpr uint16_t decode_none = 0, decode_sio = 2;

constexpr uint8_t fifo_test = 3;

bool set_up_decode(uint16_t method) {
    if (method != decode_sio) {
        asic_trux_setup(param::address.value);
        return true;
    }
    if (!param::sio_cfg.read()) return false;
    if (asic_sio_find()) asic_sio_setup(param::address.value, param::sio_cfg.value);
    return true;
}

// The probe initialises the ASIC, so the registers are saved before it. A faulty ASIC gets them back
// while this decode still reaches it; where nothing answered there is nothing to write to.
bool save_and_probe() {
    asic_save_registers();
    announce_test(fifo_test);
    if (post_fifo() == test_passed) return true;
    if (asic_saved_registers_answered()) asic_restore_registers();
    asic_forget_registers();
    return false;
}

bool detect_asic() {
    param::init_device.value = decode_none;
    if (save_and_probe()) return true;
    for (const uint16_t method : {decode_none, decode_sio}) {
        param::init_device.value = method;
        if (set_up_decode(method) && save_and_probe()) return true;
    }
    return false;
}

bool read_start_up_params() {
    if (!param::seed.read()) return false;
    if (!param::seed.found) param::seed.value = kolmu_get_seed();
    seed_random(param::seed.value);
    if (!param::init_device.read() || !param::address.read()) return false;
    if (!ports_fit(param::address.value, data_port_offset + 1)) {
        reject_number(param::address.key);
        return false;
    }
    return param::poll_delay.read();
}

}  // namespace

bool asic_init() {
    if (!read_start_up_params()) return false;
    const bool detecting = during_self_sense();
    if (detecting && !detect_asic()) return false;
    if (!set_up_decode(param::init_device.value)) return false;
    if (!detecting) asic_save_registers();
    return param::no_init.read() && (param::no_init.value || asic_init_sensors());
}

void cleanup(uint16_t) {
    if (!asic_restore_flag) return;
    asic_restore_registers();
    restore_decode();
}
