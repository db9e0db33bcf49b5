// Making the board pass the ASIC's ports on to it: through the TRUX bridge, or a super-I/O chip select.
#pragma once

#include <stdint.h>

void asic_trux_setup(uint16_t base);

// False when there is no super-I/O chip.
bool asic_sio_find();

// After asic_sio_find has found it.
void asic_sio_setup(uint16_t base, uint8_t select_config);

// Undoes either set-up. The ASIC may be out of reach afterwards.
void restore_decode();
