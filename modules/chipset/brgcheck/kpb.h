// The registers of the KPB PCI bridge.
#pragma once

#include "modules/chipset/helpers/server_chipset.h"

TestResult kpb_test_registers(const Chip& kpb);

// Sends the shadow area's writes to one bridge and to no controller. restore_registers undoes it.
void kpb_pam_setup(const Chip& under_test);
