/*
 * Backs one page of memory with data words and separate check bits, and compares the two on every
 * read. Writes renew the check bits only while the system error command register says so; with
 * that off, writing changed data plants an error. A later read passes the mismatch to report,
 * which may latch it in the Kmc's registers and signal the Pelo, and then corrects the returned
 * value if it can.
 */
#include "sim/devices/kmc_ecc.h"

#include <bit>

namespace sim {
namespace {

// The memory error command enables the two status bits with its own two low bits.
constexpr uint8_t correction_on = 0x04;
constexpr uint16_t check_bits_follow_writes = 0x0080;
constexpr uint16_t system_error_on = 0x0300;

// The check bits that each data bit flips. All differ and have an odd weight, so no two add up to a third.
constexpr auto columns = [] {
    std::array<uint8_t, 64> table{};
    uint8_t candidate = 0;
    // Takes the values with three or five set bits in rising order: 07h, 0Bh, 0Dh and so on. A
    // byte has 112 of them, enough for the 64 columns.
    for (uint8_t& column : table) {
        while (std::popcount(++candidate) != 3 && std::popcount(candidate) != 5) continue;
        column = candidate;
    }
    return table;
}();

uint8_t check_bits_of(uint64_t data) {
    uint8_t bits = 0;
    for (int bit = 0; bit < 64; ++bit) bits ^= data >> bit & 1 ? columns[bit] : 0;
    return bits;
}

// 0 when the syndrome names no single bit.
uint64_t wrong_bit(uint8_t syndrome) {
    // Syndrome 0Bh is the second column, so the mask returned is 2, for data bit 1.
    const auto column = std::ranges::find(columns, syndrome);
    return column == columns.end() ? 0 : uint64_t{1} << (column - columns.begin());
}

}  // namespace

KmcEcc::KmcEcc(Board& board, Kmc& kmc, Pelo& pelo) : kmc_(kmc), pelo_(pelo) {
    for (uint32_t i = 0; i < words; ++i) {
        data_[i] = (i + 1) * 0x0123456789ABCDEFu;
        check_bits_[i] = check_bits_of(data_[i]);
    }
    board.memory.map(
        base, words * 8, [this](uint32_t offset, int) { return read(offset); },
        [this](uint32_t offset, int size, uint32_t value) { write(offset, size, value); });
}

uint32_t KmcEcc::read(uint32_t offset) {
    const uint32_t index = offset / 8;
    // Correction changes only this copy, so a stored error is found again at the next read.
    uint64_t data = data_[index];
    if (const uint8_t syndrome = check_bits_of(data) ^ check_bits_[index]) {
        report(wrong_bit(syndrome) ? single_bit_seen : double_bit_seen, index);
        if (corrects && kmc_.config[Kmc::memory_error_command_register] & correction_on)
            data ^= wrong_bit(syndrome);
    }
    return data >> offset % 8 * 8;
}

void KmcEcc::write(uint32_t offset, int size, uint32_t value) {
    const uint32_t index = offset / 8, shift = offset % 8 * 8;
    // One byte at offset 5 gives FFh << 40. The size must be 1 to 4, as 0 would shift a 32-bit
    // value by 32.
    const uint64_t lanes = uint64_t{UINT32_MAX >> (32 - 8 * size)} << shift;
    data_[index] = (data_[index] & ~lanes) | (uint64_t{value} << shift & lanes);
    if (kmc_.get(Kmc::system_error_command_register, 2) & check_bits_follow_writes)
        check_bits_[index] = check_bits_of(data_[index]);
}

// Only the first error of a kind is latched.
void KmcEcc::report(uint8_t error, uint32_t index) {
    uint8_t& status = kmc_.config[Kmc::memory_error_status_register];
    // A bit that is disabled, missed or already set ends it here, with no new address and no
    // system error.
    if (!(error & kmc_.config[Kmc::memory_error_command_register] & ~errors_missed & ~status)) return;
    status |= error | errors_also_flagged;
    kmc_.set(error == single_bit_seen ? Kmc::single_bit_address_register : Kmc::double_bit_address_register,
             4, (base + 8 * index) ^ latch_bits_flipped);
    if (kmc_.get(Kmc::system_error_command_register, 2) & system_error_on) pelo_.signal_system_error();
}

void KmcEcc::record_state(MachineState& state) const {
    for (uint32_t i = 0; i < words; ++i) {
        state[format("ECC word %Xh", base + 8 * i)] = data_[i];
        state[format("ECC check bits %Xh", base + 8 * i)] = check_bits_[i];
    }
    state["KMC error status"] = kmc_.config[Kmc::memory_error_status_register];
    state["PELO error status"] = pelo_.config[Pelo::status_register];
}

}  // namespace sim
