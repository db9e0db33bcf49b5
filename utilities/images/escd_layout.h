// The layout of the ESCD. None of its counts and lengths is trusted.
#pragma once

#include <optional>

#include "utilities/images/eisa_resources.h"

// What lies beyond the end is empty, and reads as 0.
Bytes bytes_from(Bytes bytes, size_t offset);
uint32_t number_at(Bytes bytes, size_t offset, size_t width);

struct EscdBoard {
    uint8_t slot;
    uint32_t id;
    uint8_t slot_information;
    uint8_t capabilities;
};

struct EscdFunction {
    uint8_t slot;
    uint8_t number;
    uint8_t information;
    Bytes lists[std::size(all_resources)];  // whole entries, by Resource
    Bytes free_form;
};

// Takes the first entry off a list.
Bytes take_entry(Resource resource, Bytes& list);

struct Range {
    uint32_t first, last;
};

Range memory_range(Bytes entry);
Range port_range(Bytes entry);
inline uint8_t interrupt_line(Bytes entry) { return entry[0] & 0x0F; }
inline uint8_t dma_channel(Bytes entry) { return entry[0] & 0x07; }

enum class BoardType : uint8_t {
    isa = 1,
    eisa = 2,
    pci = 4,
    pcmcia = 8,
    pnp_isa = 16,
    mca = 32,
    pci_bridge = 64
};

inline BoardType board_type(Bytes free_form) { return static_cast<BoardType>(number_at(free_form, 6, 1)); }

uint8_t escd_board_count(Bytes escd);
bool escd_checksum_is_good(Bytes escd);

// Its header's signature, a length in use that it holds, and a good checksum: what the BIOS keeps and a
// listing can walk.
bool escd_is_whole(Bytes escd);

struct EscdVisitor {
    void (*board)(const EscdBoard& board);  // may be null
    void (*function)(const EscdFunction& function);
};

// Visits every board, and every function with resources or free-form data. False when it met damage and
// stopped.
bool escd_walk(Bytes escd, const EscdVisitor& visitor);
