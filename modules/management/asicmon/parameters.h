// The module's parameters. Each comes from the switch "/KEY", else from the package, else from its default.
#pragma once

#include <optional>

#include "common/kolmu.h"
#include "modules/management/monitor/loopback.h"

struct AsicParam {
    enum class Type : uint8_t {
        number,  // what follows its digits is ignored
        byte,    // goes into the chip as it is, so nothing may follow and it must fit
        choice,  // `text` lists them; the value is the position, and the first is the default
    };

    const char* key;
    Type type;
    const char* text;  // the default
    uint16_t value = 0;
    bool found = false;
};

namespace param {

using enum AsicParam::Type;

inline AsicParam address = {"ADDRESS", number, "0x290"};
inline AsicParam accuracy = {"ACCURACY", number, "10"};
inline AsicParam count = {"COUNT", number, "50"};
inline AsicParam reg = {"REG", byte, "0"};
inline AsicParam data = {"BYTE", byte, "0"};
inline AsicParam bits = {"BIT", byte, "0"};
inline AsicParam seed = {"SEED", number, "0"};
inline AsicParam fan_divide_by[] = {{"FAN1DIVIDE_BY", choice, "2,4,8,1"},
                                    {"FAN2DIVIDE_BY", choice, "2,4,8,1"}};
inline AsicParam cover = {"COVER", choice, "off,on"};
inline AsicParam loopback_port = {"LED", choice, serial_port_choices};
inline AsicParam sio_cfg = {"SIO_CFG", number, "0x47"};
inline AsicParam init_device = {"INIT_DEVICE", choice, "NONE,TRUX,SIO"};
inline AsicParam no_init = {"NO_INIT", choice, "no,yes"};
inline AsicParam poll_delay = {"POLL_DELAY", number, "30"};

}  // namespace param

// Sets `value` and `found`. False, after the report, when the parameter is malformed.
[[nodiscard]] bool asic_read_param(AsicParam& parameter);

// A parameter that is a text.
using ParamText = char[132];
void asic_read_text(const char* key, const char* default_text, ParamText& text);

// Writes a choice's value as a self-sense record.
void record_choice(const AsicParam& parameter);

// Reads a decimal, "0x" hexadecimal or "0" octal number, with blanks and a sign before it, and moves past it.
std::optional<uint32_t> scan_number(const char*& text);

// Reports a text that should have been a number. Returns false.
bool reject_number(const char* key, const char* text);
