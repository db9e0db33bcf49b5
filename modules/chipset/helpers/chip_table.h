// The chips of one kind that discovery found.
#pragma once

#include "common/kolmu.h"
#include "common/pci_bios.h"

struct Chip {
    PciLocation location;
    uint8_t row;                   // which of the kind's device numbers it has
    bool identity_at_04h = false;  // only there, and not at 00h

    uint8_t bus() const { return pci_bus_of(location); }
    uint8_t device() const { return pci_device_of(location); }
};

class ChipTable {
public:
    static constexpr uint8_t rows = 4;

    // Rows come in ascending order. Of several buses that answer for one row, the last is kept.
    void add(Chip chip) {
        if (size_ == 0 || chips_[size_ - 1].row != chip.row) ++size_;
        chips_[size_ - 1] = chip;
        ++matches_;
    }

    // How many answered, kept or not.
    uint16_t matches() const { return matches_; }

    bool empty() const { return size_ == 0; }
    const Chip& first() const { return chips_[0]; }
    const Chip* begin() const { return chips_; }
    const Chip* end() const { return chips_ + size_; }

private:
    Chip chips_[rows] = {};
    uint8_t size_ = 0;
    uint16_t matches_ = 0;
};
