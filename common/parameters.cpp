#include "common/parameters.h"

#include "common/module.h"
#include "runtime/program.h"
#include "runtime/text.h"

bool find_switch(const char* name) {
    for (const char* argument : program_arguments().subspan(1)) {
        if (same_text_ignoring_case(argument, name)) return true;
    }
    return false;
}

bool library_has_switch(const char* name) {
    uint16_t unused_value;
    return kolmu_switch_int(name, unused_value);
}

namespace {

void refuse_bare_switch(const char* name) {
    char text[switch_text_size];
    if (!kolmu_switch_string(name, text) || text[0] != '\0') return;
    kolmu_print(MSG_ERROR, "\nThe \"%s\" switch needs a value.\n", name);
    kolmu_end_run(test_failed);
}

}  // namespace

bool switch_number(const char* name, uint16_t& value) {
    refuse_bare_switch(name);
    return kolmu_switch_int(name, value);
}

bool switch_number(const char* name, uint32_t& value) {
    refuse_bare_switch(name);
    return kolmu_switch_long(name, value);
}

bool switch_text(const char* name, std::span<char> value) {
    refuse_bare_switch(name);
    return kolmu_switch_string(name, value);
}

bool get_switch_or_param(const char* key, const char* switch_name, uint16_t& value, Radix radix) {
    return switch_number(switch_name, value) || kolmu_param_int(key, value, radix);
}

uint16_t param_int_or(const char* key, uint16_t fallback, Radix radix) {
    uint16_t value;
    return kolmu_param_int(key, value, radix) ? value : fallback;
}

char param_initial(const char* key) {
    char text[79];
    return kolmu_param_string(key, text) ? to_upper(text[0]) : '\0';
}

std::optional<bool> param_is_yes(const char* key) {
    char text[16];
    if (!kolmu_param_string(key, text)) return {};
    return same_text_ignoring_case(text, "YES");
}

std::optional<bool> param_is_exactly_yes(const char* key, size_t size) {
    char text[20];
    if (!kolmu_param_string(key, {text, size < sizeof text ? size : sizeof text})) return {};
    return same_text(text, "YES");
}

void update_record(const char* key, uint16_t value, Radix radix) {
    uint16_t known;
    if (!kolmu_param_int(key, known, radix) || known != value)
        kolmu_write_int(selfsense_file, key, value, radix);
}

void read_verbose_and_title() {
    verbose = find_switch("/V");
    read_module_title(64);
}

Options read_options() {
    read_verbose_and_title();
    const Options options = {
        .retry = find_switch("/retry") || param_initial("retry_external_tests") == 'Y',
        .auto_configure = find_switch("/acfg") || param_initial("auto_configure") == 'Y',
    };
    trace("Autoconfig %s, retries %sabled\n", options.auto_configure ? "on" : "off",
          options.retry ? "en" : "dis");
    return options;
}
