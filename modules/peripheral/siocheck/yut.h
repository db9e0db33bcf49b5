// The YUT super-I/O chip's configuration registers.
#pragma once

#include <stdint.h>

#include "runtime/ports.h"

// The board straps the index port to one of these; the data port is always the next one.
constexpr uint16_t yut_ports[] = {0x22, 0x24, 0x26E, 0x398};
constexpr uint16_t yut_default_port = 0x398;
constexpr uint16_t yut_port_count = 2;

constexpr uint8_t yut_id_register = 0x00;
constexpr uint8_t yut_revision_register = 0x01;
constexpr uint8_t yut_id = 0xA0;

struct YutRegister {
    const char* name;  // also its key in the package
    uint8_t index;
    uint8_t checked_bits;
};

constexpr YutRegister yut_registers[] = {
    {"YUTCFG1", 0x02, 0xF9}, {"YUTCFG2", 0x03, 0xF8}, {"FCFG1", 0x10, 0x83},  {"FCFG2", 0x11, 0x0D},
    {"PCFG1", 0x20, 0xEF},   {"PCFG2", 0x21, 0x0D},   {"SACFG1", 0x30, 0x9F}, {"SACFG2", 0x31, 0x1D},
    {"SBCFG1", 0x40, 0x9F},  {"SBCFG2", 0x41, 0x1D},  {"ICFG", 0x50, 0x07},
};

inline uint8_t yut_read(uint16_t port, uint8_t index) {
    outb(port, index);
    return inb(port + 1);
}

inline bool yut_probe(uint16_t port) { return yut_read(port, yut_id_register) == yut_id; }
