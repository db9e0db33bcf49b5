// An XMS driver: the A20 gate and blocks of extended memory.
#pragma once

#include "sim/machine/board.h"

namespace sim {

class XmsDriver : public Device {
public:
    explicit XmsDriver(Board& board);

    bool installed = true;

    // It hands out the memory between these, as far as there is DRAM; at first from behind the high memory
    // area.
    uint32_t pool_start = mib + 64 * kib;
    uint32_t pool_end = 64 * mib;

    // Function number to the error code that it fails with.
    std::map<uint8_t, uint8_t> failures;

    void record_state(MachineState& state) const override;

private:
    struct Block {
        uint32_t address;
        uint32_t bytes;
        int locks = 0;
    };

    uint8_t serve(Call& call);
    uint8_t serve_block(Call& call, Block& block);
    uint32_t free_start() const;
    uint32_t free_kib() const;

    Memory& memory_;
    std::map<uint16_t, Block> blocks_;
    uint16_t last_handle_ = 0;
    int a20_enables_ = 0;
};

}  // namespace sim
