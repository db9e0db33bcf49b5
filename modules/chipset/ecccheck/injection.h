// Making the KMC see an ECC error: data written while it keeps the old check bits.
#pragma once

#include <stdint.h>

constexpr uint32_t injection_address = 0x200000;

enum class Injection : uint8_t { single_bit, single_bit_read_as_dword, double_bit };

// Holds off interrupts and the NMI, opens the A20 gate and arms the KMC's error reporting.
void begin_injection();

// Returns what the read of the damaged word gave. The memory is as before afterwards.
uint32_t inject(Injection kind);

// Clears the error and undoes begin_injection, if that has run.
void end_injection();
