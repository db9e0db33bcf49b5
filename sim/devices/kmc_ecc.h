// The KMC's ECC, kept for the one page of DRAM into which errors are injected: eight check bits for each
// 64-bit word, which correct one wrong bit and detect two.
#pragma once

#include "sim/devices/kmc.h"
#include "sim/devices/pelo.h"

namespace sim {

class KmcEcc : public Device {
public:
    static constexpr uint32_t base = 2 * mib;
    static constexpr uint8_t double_bit_seen = 0x01, single_bit_seen = 0x02;

    KmcEcc(Board& board, Kmc& kmc, Pelo& pelo);

    uint8_t errors_missed = 0;        // status bits that never get set
    uint8_t errors_also_flagged = 0;  // status bits that every error sets
    uint32_t latch_bits_flipped = 0;
    bool corrects = true;

    // Every word whose data or check bits differ shows here, and so does an error left standing.
    void record_state(MachineState& state) const override;

private:
    static constexpr uint32_t words = 4 * kib / 8;

    uint32_t read(uint32_t offset);
    void write(uint32_t offset, int size, uint32_t value);
    void report(uint8_t error, uint32_t index);

    Kmc& kmc_;
    Pelo& pelo_;
    std::array<uint64_t, words> data_{};
    std::array<uint8_t, words> check_bits_{};
};

}  // namespace sim
