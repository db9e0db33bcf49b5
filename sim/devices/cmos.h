// The CMOS memory at ports 70h and 71h, with the real-time clock in its first bytes. The index port reads
// back, as on our boards, and holds the NMI mask.
#pragma once

#include <chrono>

#include "sim/machine/board.h"

namespace sim {

// A moment as the clock's registers count it, in plain numbers and the 24-hour day.
struct ClockTime {
    int year = 1997, month = 3, day = 14;
    int hour = 12, minute = 0, second = 0;

    friend bool operator==(const ClockTime&, const ClockTime&) = default;

    // As a moment of the calendar; a date that no calendar has (31 April) comes to a wrong moment, and back
    // to another date.
    std::chrono::sys_seconds moment() const;
    static ClockTime at(std::chrono::sys_seconds moment);
};

class Cmos : public Device {
public:
    explicit Cmos(Board& board);

    // The time registers live here too, in the format that register B chose when they were written.
    std::array<uint8_t, 128> bytes{};

    // A cell with behaviour: what a read gives, and what a write does after it was stored. The clock's own
    // registers (time, A, C) answer without them.
    std::map<uint8_t, std::function<uint8_t()>> read_hooks;
    std::map<uint8_t, std::function<void(uint8_t value)>> write_hooks;

    // Called ahead of every read of port 71h, with the register selected: where a test makes the update fall.
    std::function<void(uint8_t index)> before_data_read;

    bool index_write_only = false;  // as on many other boards

    bool nmi_masked() const { return index_ & 0x80; }
    std::function<void()> on_nmi_unmasked;

    // Sets the time registers in the present format, the weekday and the century (32h) with them.
    void set_time(const ClockTime& time);
    // What the time registers hold now.
    ClockTime time();

    // The registers next change at `moment`, and a second apart from then on. The update-in-progress flag
    // goes up 2228 us ahead of each change.
    void schedule_update(Time moment);
    Time next_update() const { return next_update_; }

    // The bytes with the time registers as 00: what stays the same while the clock runs.
    std::array<uint8_t, 128> without_time() const;
    static bool is_time_register(uint8_t index);

    // Register C's flags; the periodic interrupt raises its own here. Reading C clears them.
    void raise_flags(uint8_t flags) { flags_ |= flags; }
    std::function<void()> on_flags_read;

    // Notes the DRAM's size as the BIOS does.
    void store_memory_size(uint32_t total_bytes);

    // Sums the settings from 10h to 2Dh into 2Eh and 2Fh, as the set-up program does.
    void store_checksum();

    void record_state(MachineState& state) const override;

    static constexpr Time update_flag_lead = 244 * microsecond;  // the flag's warning before the update
    static constexpr Time update_length = 1984 * microsecond;

    // The battery keeps every cell.
    void take_nonvolatile(const Device& before) override { bytes = static_cast<const Cmos&>(before).bytes; }

private:
    uint8_t read_index() const { return index_write_only ? 0xFF : index_; }
    uint8_t read_data();
    void write(uint16_t offset, uint8_t value);

    bool running() const;
    void catch_up();
    void advance_second();
    bool update_in_progress() const;

    Clock& clock_;
    uint8_t index_ = 0x0D;
    Time next_update_ = 500 * millisecond;
    uint8_t flags_ = 0;
};

}  // namespace sim
