// The random orders in which a buffer is written and read, and the files that keep them for later runs.
#pragma once

#include "common/module.h"
#include "runtime/far.h"

// An odd size, so that no two buffers lie alike in the caches' lines.
constexpr uint32_t buffer_size = 58673;

// A run of bytes. A list of them covers every byte of a buffer once, and ends with one of length 0.
struct TestVector {
    uint16_t start;
    uint16_t length;
};

TestVector write_vector(uint16_t index);
TestVector read_vector(uint16_t index);

// Both lists for the next pattern: from its files where they are sound, and else built afresh.
void build_vectors();

// Writes the files for that many patterns, or removes them all when the drive has no room.
void make_vector_files(uint8_t patterns);
