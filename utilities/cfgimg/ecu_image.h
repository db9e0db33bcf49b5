// The .ECU image: for each EISA slot from 0 up, a length word and the block that the BIOS's write service
// takes.
//
// A block is the board's 8 bytes, its function entries (each behind its length word), a zero word and a
// checksum. An empty slot has length 0; the file ends behind the last slot that has a board.
#pragma once

#include "utilities/images/image_file.h"

inline constexpr ImageKind ecu_kind = {".ECU", "eisa_config_file", "eisa_data_file"};

constexpr size_t eisa_slots = 16;
constexpr uint16_t board_bytes = 8;
constexpr uint16_t largest_slot_block = 8000;

// The room that the BIOS's function block gives each part of a function. A save packs no more, so a restore
// takes no more.
constexpr uint8_t selection_bytes = 26;
constexpr uint8_t type_string_room = 80;
constexpr uint8_t resource_room =
    205;  // the lists back to back, or the free-form data behind its length byte
constexpr uint8_t list_room[] = {9 * 7, 7 * 2, 4 * 2, 20 * 3, 60};  // by Resource

struct SlotBlock {
    FarBuffer bytes;
    uint16_t length = 0;
};
