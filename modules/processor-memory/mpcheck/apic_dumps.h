// Showing the APICs' registers.
#pragma once

#include "common/module.h"

TestResult first_io_apic_dump();
TestResult second_io_apic_dump();

// Reads the calling processor's registers for one of the next two to print.
void capture_local_apic();

// The current processor's; the target's as it reads them itself, after its start-up check.
TestResult local_apic_dump();
TestResult target_apic_dump();

// The target's, read over the APIC bus without waking it.
TestResult remote_apic_dump();
