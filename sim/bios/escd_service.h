// The Plug and Play BIOS's store of extended system configuration data, functions 41h to 43h.
#pragma once

#include "sim/bios/pnp_bios.h"

namespace sim {

class EscdService : public Device {
public:
    using Bytes = std::vector<uint8_t>;

    struct BoardRecord {
        uint8_t slot;
        uint32_t id;
        std::vector<Bytes> functions;  // each from its information byte on
    };

    explicit EscdService(Board& board);

    Bytes store;

    // Fills the store with a well-formed ESCD of these boards.
    void configure(const std::vector<BoardRecord>& boards);

    // The store lies in flash.
    void take_nonvolatile(const Device& before) override {
        store = static_cast<const EscdService&>(before).store;
    }
};

}  // namespace sim
