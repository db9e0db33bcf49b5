// The Plug and Play BIOS's store of extended system configuration data (ESCD).
#pragma once

#include "common/pnp_bios.h"

// The largest ESCD that the programs take in, and where they hold it while they read or check it.
constexpr uint16_t largest_escd = 0x4000;
extern uint8_t escd_copy[largest_escd];

struct EscdStore {
    PnpEntry entry;
    uint16_t least_write_size;
    uint16_t size;
    uint16_t selector;

    // First this, then get_info.
    bool find_bios();
    PnpStatus get_info();

    PnpStatus read(FarPtr buffer) const;
    PnpStatus write(FarPtr buffer) const;
};
