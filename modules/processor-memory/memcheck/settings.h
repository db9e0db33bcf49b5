// What the package says. Every test reads it afresh.
#pragma once

#include <span>

#include "common/kolmu_services.h"
#include "modules/processor-memory/memcheck/memory_map.h"

// Which keys are read, beyond the ranges and the ECC setting.
enum class ParameterKind : uint8_t { self_sense, extended_only, extended_and_base, random_copy, rom_words };

extern MemoryRange mem_range[100];
extern uint16_t range_count;
extern bool report_ecc;
extern bool test_base_memory;
extern uint16_t random_seed;
extern uint16_t random_patterns;
extern uint16_t pseudo_random_pairs;

inline std::span<const MemoryRange> extended_ranges() { return {mem_range, range_count}; }

// Fails on a bad range, and on ECC events that were logged before the test.
TestResult mem_read_parameters(ParameterKind kind);
