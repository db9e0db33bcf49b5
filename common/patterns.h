// Reproducible test data in far buffers. No buffer crosses the end of its segment.
#pragma once

#include "runtime/far.h"
#include "runtime/random.h"

// The words of fill_random_words, one at a time.
class RandomWords {
public:
    constexpr explicit RandomWords(uint16_t seed) : state_(static_cast<int16_t>(seed)) {}

    constexpr uint16_t next() {
        state_ = next_random_state(state_);
        return state_ >> 16;
    }

private:
    uint32_t state_;
};

void fill_random_words(FarPtr buffer, uint16_t count, uint16_t seed);
void fill_words(FarPtr buffer, uint16_t value, uint16_t count);
void rotate_words_left(FarPtr buffer, uint16_t count);

// The address in `first` of the first word that differs, or null. An odd last byte is ignored.
FarPtr compare_words(FarPtr first, FarPtr second, uint16_t bytes);

// Repeats the pattern's three low bytes; its fourth byte must equal its first. At least 6 bytes.
void fill_pattern3(FarPtr buffer, uint32_t pattern, uint16_t bytes);

// Null when the buffer holds that; its start when one of the first four bytes is wrong; else the first wrong
// byte.
FarPtr verify_pattern3(FarPtr buffer, uint32_t pattern, uint16_t bytes);
