// The XMS driver. Each routine returns xms_ok, xms_no_driver or the driver's error code.
#pragma once

#include <stdint.h>

constexpr uint8_t xms_ok = 0;
constexpr uint8_t xms_no_driver = 1;

struct XmsBlock {
    uint16_t handle;
    uint32_t address;
    uint32_t size;
};

uint8_t xms_enable_a20();
uint8_t xms_disable_a20();

// Allocates and locks the largest free block. After a failure nothing is held.
uint8_t xms_alloc_largest(XmsBlock& block);

// Unlocks and frees it.
uint8_t xms_release(uint16_t handle);
