// A fixed disk as the BIOS presents it on interrupt 13h.
#pragma once

#include <set>

#include "sim/machine/board.h"

namespace sim {

struct SectorAddress {
    int cylinder, head, sector;

    auto operator<=>(const SectorAddress&) const = default;
};

class FixedDisk : public Device {
public:
    using Sector = std::array<uint8_t, 512>;
    enum Function : uint8_t {
        reset = 0x00,
        read = 0x02,
        write = 0x03,
        verify = 0x04,
        format_track = 0x05,
        parameters = 0x08,
        ready = 0x10,
        diagnostic = 0x14,
        extensions = 0x41
    };

    // Drive 80h + index.
    FixedDisk(Board& board, int index);

    int cylinders = 12, heads = 3, sectors = 17;
    bool has_extensions = false;
    bool has_media = true;

    std::map<SectorAddress, Sector> data;       // a sector never written holds zeros
    std::set<std::pair<int, int>> written;      // the tracks written or formatted, as cylinder and head
    std::set<std::pair<int, int>> flagged_bad;  // the tracks formatted as bad

    // Faults.
    std::map<uint8_t, uint8_t> function_status;    // a function that always fails
    std::map<SectorAddress, uint8_t> read_status;  // also for verify; 11h still delivers the data
    std::map<SectorAddress, uint8_t> write_status;
    std::map<SectorAddress, uint8_t> status_once;        // fails the next access only
    std::map<SectorAddress, int> flipped_byte;           // reads with that byte inverted and no error
    std::map<SectorAddress, SectorAddress> misdirected;  // a write lands there instead

    // What is on the platters stays, and so do the tracks marked bad.
    void take_nonvolatile(const Device& before) override {
        const auto& old = static_cast<const FixedDisk&>(before);
        data = old.data;
        flagged_bad = old.flagged_bad;
    }

private:
    uint8_t serve(Call& call);
    uint8_t transfer(Call& call, SectorAddress address);
    uint8_t transfer_sector(uint8_t function, SectorAddress address, uint32_t buffer);
    uint8_t format(Call& call, SectorAddress address);

    Board& board_;
};

}  // namespace sim
