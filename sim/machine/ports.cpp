/*
 * Routes each port access to the claim that owns the port. owners_ holds the current owner of each
 * of the 65536 ports, so an access needs no search; add and unmap keep it in step with the list of
 * claims. Ids are indexes into that list, which never shrinks.
 */
#include "sim/machine/ports.h"

namespace sim {

Ports::Id Ports::map(uint16_t first, unsigned count, std::function<uint8_t(uint16_t)> read,
                     std::function<void(uint16_t, uint8_t)> write) {
    Claim claim{first, count, false};
    if (read) claim.read = [read](uint16_t offset, int) { return read(offset); };
    if (write) claim.write = [write](uint16_t offset, int, uint32_t value) { write(offset, value); };
    return add(std::move(claim));
}

Ports::Id Ports::map_wide(uint16_t first, unsigned count, std::function<uint32_t(uint16_t, int)> read,
                          std::function<void(uint16_t, int, uint32_t)> write) {
    return add({first, count, true, std::move(read), std::move(write)});
}

Ports::Id Ports::add(Claim claim) {
    const Claim* added = claims_.emplace_back(std::make_unique<Claim>(std::move(claim))).get();
    // Port numbers wrap from FFFFh to 0.
    for (unsigned i = 0; i < added->count; ++i) owners_[uint16_t(added->first + i)] = added;
    return claims_.size() - 1;
}

void Ports::unmap(Id id) {
    Claim& gone = *claims_.at(id);
    // The count shrinks port by port, so an unmapped claim ends with none and cannot become an
    // owner again.
    for (; gone.count > 0; --gone.count) {
        const uint16_t port = gone.first + gone.count - 1;
        owners_[port] = nullptr;
        // The last match wins, which gives the port back to the newest claim left. A port below a
        // claim's first wraps to a large offset and fails the test: 60h - 70h is FFF0h.
        for (const auto& claim : claims_) {
            if (claim.get() != &gone && uint16_t(port - claim->first) < claim->count)
                owners_[port] = claim.get();
        }
    }
}

uint32_t Ports::read(uint16_t port, int size) {
    const Claim* claim = owners_[port];
    // The first port decides whether the access stays whole. Otherwise its low byte goes there and
    // the rest is looked up anew at the next port, so a word at 60h becomes 60h, then 61h.
    if (size > 1 && !(claim && claim->wide)) {
        const uint32_t low = read(port, 1);
        return low | read(port + 1, size - 1) << 8;
    }
    const uint32_t all_ones = UINT32_MAX >> (32 - 8 * size);
    return claim && claim->read ? claim->read(port - claim->first, size) & all_ones : all_ones;
}

void Ports::write(uint16_t port, int size, uint32_t value) {
    const Claim* claim = owners_[port];
    if (size > 1 && !(claim && claim->wide)) {
        write(port, 1, value & 0xFF);
        write(port + 1, size - 1, value >> 8);
    } else if (claim && claim->write) {
        claim->write(port - claim->first, size, value);
    }
}

}  // namespace sim
