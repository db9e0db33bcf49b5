#pragma once

#include "modules/management/front_panel/messages.h"

// The rest are PanelError.
enum class Error {
    no_nmi_from_pulse = 5,
    pelo_not_found = 21,
    no_pci_bios = 22,
    no_nmi_from_button = 23,
};
