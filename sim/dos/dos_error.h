#pragma once

#include <cstdint>

namespace sim {

// Thrown inside a DOS function; the caller gets it in AX with the carry flag set.
enum class DosError : uint16_t {
    file_not_found = 2,
    path_not_found = 3,
    too_many_open_files = 4,
    access_denied = 5,
    bad_handle = 6,
    arena_damaged = 7,
    out_of_memory = 8,
    bad_block = 9,
    invalid_drive = 0x0F,
    no_more_files = 0x12,
    file_exists = 0x50,
};

}  // namespace sim
