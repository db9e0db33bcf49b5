/*
 * Masks the NMI and keeps one flag, so that masking twice still restores correctly.
 */
#include "modules/chipset/helpers/nmi_mask.h"

#include "common/system_ports.h"

namespace {

bool masked_by_us;

}  // namespace

void mask_nmi() {
    if (!nmi_is_off()) masked_by_us = true;
    nmi_off();
}

void restore_nmi() {
    if (masked_by_us) nmi_on();
    masked_by_us = false;
}
