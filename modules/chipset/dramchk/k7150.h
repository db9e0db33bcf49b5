// The K7150 series of desktop memory controllers. A routine that returns nothing has reported why.
#pragma once

#include <array>

#include "common/pci_bios.h"
#include "modules/chipset/helpers/bank_records.h"

enum ControllerType : uint8_t { k7177ja, k7199jb, k7177jc, k7150jd };
inline constexpr const char* controller_names[] = {"K7177JA", "K7199JB", "K7177JC", "K7150JD"};

enum RowType : uint16_t { row_fast_page, row_edo, row_sdram, row_dont_care, row_unknown = 0xFFFF };
inline constexpr const char* row_type_names[] = {"FAST PAGE", "EDO", "SDRAM", "DONT_CARE"};

constexpr int most_rows = 6;
using Rows = std::array<Bank, most_rows>;

struct Controller {
    ControllerType type;
    PciLocation location;

    const char* name() const { return controller_names[type]; }
    int row_count() const;
};

// The first of the series that is fitted.
std::optional<Controller> dmc_find_controller();

std::optional<uint8_t> dmc_read_config(const Controller& controller, uint8_t offset);

std::optional<Rows> dmc_decode_banks(const Controller& controller);

// Only the K7199JB can have ECC.
bool dmc_supports_ecc();
std::optional<bool> dmc_check_ecc();
