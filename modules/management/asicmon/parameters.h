// The module's parameters. Each comes from the switch "/KEY", else from the package, else from its default.
#pragma once

#include <optional>

#include "common/kolmu.h"
#include "modules/management/monitor/loopback.h"

// These share their numbers with errors of the message table; the texts tell them apart.
enum class ParamError { none, missing, not_a_number, not_a_choice, bad_type, key_too_long, not_read };

struct AsicParam {
    enum class Type : uint8_t {
        text,
        // What follows a number's digits is ignored, and so are the bits beyond its width.
        unsigned32,
        unsigned16,
        unsigned8,
        signed32,
        signed16,
        signed8,
        // 1 or 0, by comparing the text with the default.
        is_default,
        is_not_default,
        choice,     // the position in a list, whose first item is the default
        chip_byte,  // goes into the chip as it is, so nothing may follow it and it must fit
    };

    const char* key;  // a format
    Type type;
    const char* default_text;  // or the list of choices; null when the parameter is required
    uint32_t value = 0;
    bool found = false;
    bool initialized = false;

    // asic_read_param for a plain key: false, after the report, when it fails.
    [[nodiscard]] bool read();
};

namespace param {

using enum AsicParam::Type;

inline AsicParam address = {"ADDRESS", unsigned16, "0x290"};
inline AsicParam accuracy = {"ACCURACY", unsigned16, "10"};
inline AsicParam count = {"COUNT", unsigned16, "50"};
inline AsicParam reg = {"REG", chip_byte, "0"};
inline AsicParam data = {"BYTE", chip_byte, "0"};
inline AsicParam bits = {"BIT", chip_byte, "0"};
inline AsicParam seed = {"SEED", signed16, "0"};
inline AsicParam fan_divide_by[] = {{"FAN1DIVIDE_BY", choice, "2,4,8,1"},
                                    {"FAN2DIVIDE_BY", choice, "2,4,8,1"}};
inline AsicParam cover = {"COVER", choice, "off,on"};
inline AsicParam loopback_port = {"LED", choice, serial_port_choices};
inline AsicParam sio_cfg = {"SIO_CFG", unsigned8, "0x47"};
inline AsicParam init_device = {"INIT_DEVICE", choice, "NONE,TRUX,SIO"};
inline AsicParam sensors = {"SENSOR", text,
                            "pos2_5a pos2_5b pos3_3 pos5 pos12 neg12 neg5 temp fan1 fan2 fan3"};
inline AsicParam no_init = {"NO_INIT", choice, "no,yes"};
inline AsicParam poll_delay = {"POLL_DELAY", unsigned16, "30"};
inline AsicParam sensor_limits = {"SENSOR_%s", text, ""};

}  // namespace param

// The text of the parameter that was read last.
extern char param_text[132];

// Fills in the parameter and `param_text`; the arguments are those of its key. Reports its failure.
ParamError asic_read_param(AsicParam* parameter, ...);

// Writes a choice's value as a self-sense record. It must have been read.
void record_choice(const AsicParam& parameter);

// Reads a decimal, "0x" hexadecimal or "0" octal number, with blanks and a sign before it, and moves past it.
std::optional<uint32_t> scan_number(const char*& text);

// Reports that `param_text` should have been a number.
ParamError reject_number(const char* key);
