// Tolerating one uncorrectable sector in a whole batch. The root interpreter's ECC_ERROR remembers it.
#pragma once

#include "modules/storage/dskchk/bios_disk.h"

// Takes the record out of the environment, and out of the run's own memory of it; empty when there is none.
const char* hd_previous_ecc();

// Reads the track again sector by sector, and passes it when it has the batch's first bad sector and no
// other. The run's tolerated sector, read again, is still that first one.
TestResult hd_sector_ecc_scan(Track track);
