/*
 * Numbers the errors of this module; messages.cpp holds a text for each.
 */
#pragma once

#include "modules/management/front_panel/messages.h"

// Beside those of PanelError.
enum class Error {
    bad_rom_checksum = 5,
    eeprom_mismatch = 21,
    bmc_not_found = 22,
    controller_not_found = 23,
    no_nmi = 24,
    bmc_refused = 25,
};
