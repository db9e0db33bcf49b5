#include "sim/devices/cmos.h"

#include <numeric>

namespace sim {
namespace {

constexpr uint8_t status_a = 0x0A, status_b = 0x0B, status_c = 0x0C, status_d = 0x0D;
constexpr uint8_t shutdown_code = 0x0F, first_setting = 0x10, checksum = 0x2E;
constexpr uint8_t base_memory_kib = 0x15, extended_memory_kib = 0x17, found_extended_memory_kib = 0x30;

}  // namespace

Cmos::Cmos(Board& board) {
    bytes[status_a] = 0x26;
    bytes[status_b] = 0x02;
    read_hooks[status_c] = [] { return 0x00; };
    read_hooks[status_d] = [] { return 0x80; };  // the battery is good
    store_memory_size(board.memory.size());
    board.ports.map(
        0x70, 2, [this](uint16_t offset) { return offset == 0 ? read_index() : read_data(); },
        [this](uint16_t offset, uint8_t value) { write(offset, value); });
}

uint8_t Cmos::read_data() {
    const auto hook = read_hooks.find(index_ & 0x7F);
    return hook != read_hooks.end() ? hook->second() : bytes[index_ & 0x7F];
}

void Cmos::write(uint16_t offset, uint8_t value) {
    if (offset == 0) {
        index_ = value;
        if (!nmi_masked() && on_nmi_unmasked) on_nmi_unmasked();
        return;
    }
    bytes[index_ & 0x7F] = value;
    if (const auto hook = write_hooks.find(index_ & 0x7F); hook != write_hooks.end()) hook->second(value);
}

void Cmos::store_memory_size(uint32_t total_bytes) {
    const auto store = [this](uint8_t index, uint16_t value) {
        bytes[index] = value;
        bytes[index + 1] = value >> 8;
    };
    const uint16_t extended = std::min(total_bytes - mib, 63 * mib) / kib;
    store(base_memory_kib, Memory::base_memory_end / kib);
    store(extended_memory_kib, extended);
    store(found_extended_memory_kib, extended);
}

void Cmos::store_checksum() {
    const uint16_t sum = std::accumulate(&bytes[first_setting], &bytes[checksum], 0);
    bytes[checksum] = sum >> 8;
    bytes[checksum + 1] = sum;
}

void Cmos::record_state(MachineState& state) const {
    state["NMI mask"] = nmi_masked();
    state["clock control"] = bytes[status_a] << 8 | bytes[status_b];
    state["shutdown code"] = bytes[shutdown_code];
}

}  // namespace sim
