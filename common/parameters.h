// A module's settings: switches, package parameters, and the records that self-sense keeps of them.
#pragma once

#include <optional>

#include "common/kolmu.h"

// True when a whole word of the command line equals `name`, case ignored.
bool find_switch(const char* name);

// The same question put to the library.
bool library_has_switch(const char* name);

// True when the switch is present; its value is the next word. A switch typed without its value ends the
// run, naming the switch: taken as present, it would put the caller's default in place of the package's
// value, and that default may name another drive, port or file.
bool switch_number(const char* name, uint16_t& value);
bool switch_number(const char* name, uint32_t& value);

// The same for a switch that carries a text: typed without one, it ends the run.
bool switch_text(const char* name, std::span<char> value);

// The switch's value, else the parameter's. With neither it returns false and `value` stays as it is.
bool get_switch_or_param(const char* key, const char* switch_name, uint16_t& value, Radix radix = Radix::hex);

// A parameter's value, or `fallback` when it is missing.
uint16_t param_int_or(const char* key, uint16_t fallback, Radix radix = Radix::hex);

// The parameter's first character in upper case; 0 when it is missing or empty.
char param_initial(const char* key);

// Whether the parameter is "YES", case ignored. Nothing when it is missing.
std::optional<bool> param_is_yes(const char* key);

// Whether the parameter, cut to `size` bytes, is "YES" in capitals. Nothing when it is missing.
std::optional<bool> param_is_exactly_yes(const char* key, size_t size = 20);

// Writes a self-sense record unless the parameter already has that value.
void update_record(const char* key, uint16_t value, Radix radix);

// Reads `verbose` from "/V" and the 64-byte title: the newer frame's start-up.
void read_verbose_and_title();

struct Options {
    bool retry;
    bool auto_configure;
};

// The same, and the retry and auto-configure settings.
Options read_options();
