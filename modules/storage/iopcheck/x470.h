// The x470 I/O processor: its two PCI functions, and the window onto its registers and the module behind it.
#pragma once

#include <optional>

#include "common/pci_bios.h"

// A dword register: in the configuration space of one of the functions, or behind the window.
struct X470Register {
    enum class Space : uint8_t { bridge, atu, window };

    Space space;
    uint16_t offset;

    uint32_t read() const;
    void write(uint32_t value) const;
    void set_bits(uint32_t bits) const { write(read() | bits); }
};

constexpr X470Register bridge_register(uint16_t offset) { return {X470Register::Space::bridge, offset}; }
constexpr X470Register atu_register(uint16_t offset) { return {X470Register::Space::atu, offset}; }
constexpr X470Register window_register(uint16_t offset) { return {X470Register::Space::window, offset}; }

constexpr X470Register x470_self_test = atu_register(0x0C);
constexpr uint32_t self_test_start = 1 << 30;
constexpr int self_test_code_shift = 24;

constexpr X470Register x470_window_base = atu_register(pci_base_address_register);
constexpr X470Register x470_atu_configuration = atu_register(0x88);
constexpr uint32_t atu_self_test_enable = 1 << 3;

constexpr X470Register x470_inbound_translate = window_register(0x1244);
constexpr X470Register x470_atu_status = window_register(0x1290);
constexpr uint32_t atu_status_parity_error = 1 << 6;  // writing it clears it

constexpr X470Register x470_dram_base = window_register(0x1520);
constexpr X470Register x470_parity_control = window_register(0x1530);
constexpr uint32_t parity_odd = 1;
constexpr uint32_t parity_even = 3;
constexpr X470Register x470_parity_error_address = window_register(0x1538);

// Where the host finds things once they are mapped.
constexpr uint32_t register_window = 0xC0000000;
constexpr uint32_t dram_base = 0xD0000000;
constexpr uint32_t sram_base = 0xE0000000;
constexpr uint32_t flash_base = 0xFEF00000;

// For the parity tests the DRAM moves to this local address, inside the register window.
constexpr uint32_t parity_local_base = 0x01000000;
constexpr uint32_t parity_base = register_window + parity_local_base;

// Its first function, after qdm_find_x470.
extern PciLocation x470_location;

bool qdm_find_x470();

// The same, with error 5 when it is not there.
bool require_x470();

// Sets the memory controller up for DRAM of that size from the next mapping on.
void choose_dram_configuration(uint16_t megabytes);

// Where the host read, what it should have found there and what it found, when the window did not open.
struct WindowFault {
    uint32_t where;
    uint32_t expected;
    uint32_t actual;
};

// Opens the window at `base` onto the x470, which must have been found. Reports nothing.
std::optional<WindowFault> qdm_open_window(uint32_t base, uint32_t translate);

// Sets the window's inbound translation: dram_base for the DRAM, register_window for the status register and
// the SRAM. False after error 6.
bool translate_window(uint32_t local_address);

// Each opens the window onto the registers and onto what it names. False after error 5, or error 6 for a
// window that did not open.
bool map_registers();
bool map_dram();
bool map_dram_for_parity();
bool map_sram_and_status();
bool map_flash();

// Keeps a register's value, and returns it, for restore_registers. Two can be kept at a time.
uint32_t save_register(X470Register target);

// Writes the kept values back, the latest first.
void restore_registers();
