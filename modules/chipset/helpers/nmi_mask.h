// Masking the NMI so that `cleanup` can put it back.
#pragma once

void mask_nmi();

// Unmasks it if mask_nmi found it unmasked.
void restore_nmi();
