// The tests of the APICs' registers and of the interrupts that they carry.
#pragma once

#include "common/module.h"

// For these the target must have passed its start-up check.
TestResult local_apic_test();
TestResult ipi_to_target_test();
TestResult ipi_from_target_test();
TestResult rtc_through_io_apic_test();

// The vector bits of the second I/O APIC's redirection entries.
TestResult io_apic_register_test();
