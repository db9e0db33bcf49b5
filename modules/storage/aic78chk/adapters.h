// Finding the adapters, and matching them with the package.
#pragma once

#include <span>

#include "common/kolmu.h"
#include "common/pci_bios.h"

struct Aic78Device {
    uint16_t device_id;
    uint16_t revision;
    uint16_t device_index;
    PciLocation location;
    uint16_t io_base;  // 0 until it has been read
};

// The adapters that the package names; none before the first aic78_init_controller.
std::span<Aic78Device> aic78_devices();

// Records every adapter on the bus.
TestResult aic78_self_sense();

// Finds the package's adapters and checks their revisions.
TestResult aic78_init_controller();
