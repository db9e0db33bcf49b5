// The I/O space. A port that nobody claims reads FFh.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sim {

class Ports {
public:
    using Id = int;

    // Handlers get the offset from `first`; a wider access comes byte by byte. A null handler ignores the
    // access. A later claim hides an earlier one.
    Id map(uint16_t first, unsigned count, std::function<uint8_t(uint16_t offset)> read,
           std::function<void(uint16_t offset, uint8_t value)> write);

    // The same for a device that sees the whole width (1, 2 or 4 bytes) of an access.
    Id map_wide(uint16_t first, unsigned count, std::function<uint32_t(uint16_t offset, int size)> read,
                std::function<void(uint16_t offset, int size, uint32_t value)> write);

    void unmap(Id id);

    uint32_t read(uint16_t port, int size = 1);
    void write(uint16_t port, int size, uint32_t value);

    // Sees every write of a processor, claimed or not.
    std::function<void(uint16_t port, uint32_t value)> on_write;
    // Sees every read of a processor, claimed or not, before it is answered.
    std::function<void(uint16_t port)> on_read;

    // The accesses of the processors so far, each way: what a wait costs on a bus of a microsecond each.
    uint64_t processor_accesses = 0;

private:
    struct Claim {
        uint16_t first;
        unsigned count;
        bool wide;
        std::function<uint32_t(uint16_t, int)> read;
        std::function<void(uint16_t, int, uint32_t)> write;
    };

    Id add(Claim claim);

    std::vector<std::unique_ptr<Claim>> claims_;  // kept when unmapped: a handler may unmap itself
    std::vector<const Claim*> owners_ = std::vector<const Claim*>(0x10000);
};

}  // namespace sim
