// The BANK_n_SIZE and BANK_n_TYPE parameters of the desktop chipsets.
#pragma once

#include <optional>

#include "common/kolmu.h"
#include "runtime/format.h"

using Names = std::span<const char* const>;

struct Bank {
    uint16_t size;  // MiB
    uint16_t type;  // index of its name
};

inline ShortText bank_size_key(int bank) { return ShortText("BANK_%u_SIZE", bank); }
inline ShortText bank_type_key(int bank) { return ShortText("BANK_%u_TYPE", bank); }

// A parameter whose value is one of `names`, case ignored.
struct NamedParameter {
    bool present;
    std::optional<uint16_t> index;
};
NamedParameter read_named_parameter(const char* key, Names names);

// Shows a bank that is fitted on the display, and records what differs from the package.
void record_bank(int number, Bank found, Bank configured, Names type_names);
