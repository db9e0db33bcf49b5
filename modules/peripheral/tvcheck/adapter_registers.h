// The adapter registers that carry the decoder's I2C bus, or that have to be set for it.
#pragma once

#include "platform/video_kit/video_kit.h"

constexpr uint16_t timing_register = 0x00;
constexpr uint16_t general_io_register = 0x78;
constexpr uint16_t general_io_control_register = 0x7C;
constexpr uint16_t bus_control_register = 0xA0;
constexpr uint16_t dac_control_register = 0xC4;
constexpr uint16_t test_control_register = 0xD0;
constexpr uint16_t identification_register = 0xE0;
constexpr uint16_t port_control_register = 0xFC60;

constexpr uint32_t bit(int number) { return 1u << number; }

inline void change_register(uint16_t offset, uint32_t clear, uint32_t set = 0) {
    kit_write_register(offset, (kit_read_register(offset) & ~clear) | set);
}
