// Single-bit ECC errors. The hardware corrects them, so only the BIOS's event log shows them.
#pragma once

#include "common/kolmu_services.h"

// Set when mem_check_ecc_log has come across such an event.
extern bool ecc_seen;

// Reports every such event; also fails when the log cannot be read.
TestResult mem_check_ecc_log();

// Whether the BIOS describes an event log at all.
bool event_log_present();

// The last step of a test: checks the log when the package asks for that.
TestResult check_for_new_ecc_events();
