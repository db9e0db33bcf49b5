// The tests of the x470 itself and of the module's status register.
#pragma once

#include "common/kolmu.h"

TestResult check_revision();
TestResult scan_pci_bus();
TestResult run_self_test();
TestResult check_battery();
TestResult test_status_port();
