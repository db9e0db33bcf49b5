// Reads the parameter "KEY<suffix>" as any type with asicmon's reader, and exits with the reader's answer.

#include "common/parameters.h"
#include "modules/management/asicmon/messages.h"
#include "modules/management/asicmon/parameters.h"

int main() {
    kolmu_register(no_cleanup);
    uint16_t type = 0;
    char suffix[40] = "", default_text[40];
    kolmu_switch_int("/type", type);
    kolmu_switch_string("/suffix", suffix);
    // default_text has no initial value, so the parameter may point to it only when /default has
    // filled it; otherwise the pointer is null.
    const bool has_default = kolmu_switch_string("/default", default_text);
    // The number from /type is passed on as it is, so a run can also try a type that the enum does
    // not name.
    AsicParam parameter = {"KEY%s", static_cast<AsicParam::Type>(type), has_default ? default_text : nullptr};

    asic_error_context("type %u", type);
    asic_error_context("\n");
    if (find_switch("/record")) record_choice(parameter);
    const ParamError error = asic_read_param(&parameter, suffix);
    kolmu_print(MSG_PROGRESS, "value %lX\n", parameter.value);
    return static_cast<int>(error);
}
