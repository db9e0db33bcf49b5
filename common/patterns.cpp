/*
 * Fills far buffers with repeatable data and finds where a buffer departs from it. The constant
 * fills write one unit and let an overlapping copy spread it; the comparisons share one search for
 * the first differing byte.
 */
#include "common/patterns.h"

namespace {

constexpr uint16_t pattern3_bytes = 3;

// The offset of the first byte that differs, or `bytes`.
uint16_t first_difference(FarPtr first, FarPtr second, uint16_t bytes) {
    if (far_equal(first, second, bytes)) return bytes;
    // Some byte differs here, so the loop can stop at the last one without reading it.
    uint16_t offset = 0;
    while (offset + 1 < bytes && far_read_byte(first + offset) == far_read_byte(second + offset)) ++offset;
    return offset;
}

// An ascending copy onto itself repeats the buffer's first bytes through the rest of it.
void repeat_start(FarPtr buffer, uint16_t unit, uint16_t bytes) {
    // With a unit of 3 and 8 bytes, 5 are copied: byte 3 takes byte 0, and byte 6 takes the byte 3
    // just written.
    far_copy(buffer + unit, buffer, bytes - unit);
}

}  // namespace

void fill_random_words(FarPtr buffer, uint16_t count, uint16_t seed) {
    for (RandomWords words(seed); count > 0; --count, buffer += 2) far_write_word(buffer, words.next());
}

void fill_words(FarPtr buffer, uint16_t value, uint16_t count) {
    // Without this an empty buffer would still get one word.
    if (count == 0) return;
    far_write_word(buffer, value);
    repeat_start(buffer, sizeof value, count * sizeof value);
}

void rotate_words_left(FarPtr buffer, uint16_t count) {
    for (; count > 0; --count, buffer += 2) {
        const uint16_t word = far_read_word(buffer);
        far_write_word(buffer, word << 1 | word >> 15);
    }
}

FarPtr compare_words(FarPtr first, FarPtr second, uint16_t bytes) {
    bytes &= ~1;
    const uint16_t offset = first_difference(first, second, bytes);
    return offset < bytes ? first + (offset & ~1) : FarPtr{};
}

void fill_pattern3(FarPtr buffer, uint32_t pattern, uint16_t bytes) {
    far_write_dword(buffer, pattern);
    repeat_start(buffer, pattern3_bytes, bytes);
}

FarPtr verify_pattern3(FarPtr buffer, uint32_t pattern, uint16_t bytes) {
    if (far_read_dword(buffer) != pattern) return buffer;
    // Once the first four bytes are right, each later byte need only equal the one 3 before it.
    const uint16_t rest = bytes - pattern3_bytes;
    const uint16_t offset = first_difference(buffer + pattern3_bytes, buffer, rest);
    return offset < rest ? buffer + (pattern3_bytes + offset) : FarPtr{};
}
