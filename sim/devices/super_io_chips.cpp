/*
 * Builds super-I/O chips whose registers are reached through an index port and a data port, and
 * ties the parallel port's mode to them. ConfigurationWindow holds the registers; the classes
 * derived from it change how an index becomes a key or when a write counts. The mode is a function
 * that reads the registers each time it is called, so a register write needs no further notice to
 * the port.
 */
#include "sim/devices/super_io_chips.h"

#include <utility>

#include "sim/devices/parallel_port.h"
#include "sim/devices/yut.h"

namespace sim {
namespace {

using Mode = ParallelPort::Mode;

// EPP wins if both are true.
Mode mode_from(bool bidirectional, bool epp) {
    return epp ? Mode::epp : bidirectional ? Mode::bidirectional : Mode::standard;
}

// An index port and a data port. A register that is not in the map reads FFh.
class ConfigurationWindow : public Device {
public:
    ConfigurationWindow(Board& board, uint16_t index_port, std::map<int, uint8_t> values)
        : registers(std::move(values)) {
        board.ports.map(
            index_port, 2, [this](uint16_t offset) { return offset == 0 ? index : read_data(); },
            [this](uint16_t offset, uint8_t value) { offset == 0 ? write_index(value) : write_data(value); });
    }

    void record_state(MachineState& state) const override {
        for (const auto& [key, value] : registers) state[format("super-I/O register %02Xh", key)] = value;
    }

    std::map<int, uint8_t> registers;

protected:
    // Turns the index into a key of the map. Reads and writes both go through it, so a key that is
    // not there, such as -1, hides the register from both.
    virtual int key() const { return index; }
    virtual void write_index(uint8_t value) { index = value; }
    // A write to a register outside the map is dropped, so the initial values also fix which
    // registers exist.
    virtual void write_data(uint8_t value) {
        if (registers.contains(key())) registers[key()] = value;
    }
    uint8_t read_data() const { return registers.contains(key()) ? registers.at(key()) : 0xFF; }

    uint8_t index = 0;
};

// Types 1 and 3 take a value only when it is written twice in a row.
class GuardedChip : public ConfigurationWindow {
public:
    using ConfigurationWindow::ConfigurationWindow;

    // With 03h here, index 06h selects register 02h.
    uint8_t index_bits = 0xFF;

private:
    void write_index(uint8_t value) override {
        index = value & index_bits;
        // Without this, a value written to one register could count as the first write to the
        // next.
        first_write_.reset();
    }
    void write_data(uint8_t value) override {
        // The exchange remembers the new value and returns the one before. 81h, 81h stores at the
        // second write; 81h, 80h, 81h stores nothing.
        if (std::exchange(first_write_, value) == value) ConfigurationWindow::write_data(value);
    }

    std::optional<uint8_t> first_write_;
};

// Types 4 and 5: register 06h chooses the card, 07h the logical device that the registers from 30h belong to.
class LogicalDeviceChip : public ConfigurationWindow {
public:
    using ConfigurationWindow::ConfigurationWindow;

    // Puts the device number above the index, as key() does: device 4 gives 4F0h.
    static constexpr int mode_register(int device) { return device << 8 | 0xF0; }

    // Type 5 opens at 55h twice and closes at AAh.
    bool needs_key = false;

    void record_state(MachineState& state) const override {
        ConfigurationWindow::record_state(state);
        state["super-I/O key"] = keys_seen_;
    }

private:
    int key() const override {
        // Register 06h stays reachable with another card chosen; otherwise there would be no way
        // back to card 0. Registers 06h and 07h must be in the initial values, since at() throws
        // without them.
        if ((needs_key && keys_seen_ < 2) || (index != 0x06 && registers.at(0x06) != 0)) return -1;
        // With 4 in register 07h, index F0h becomes 4F0h. Indexes below 30h are the same for each
        // device.
        return index < 0x30 ? index : registers.at(0x07) << 8 | index;
    }
    void write_index(uint8_t value) override {
        index = value;
        // Another value between the two 55h starts the count again. Once open, the count stays at
        // 2, so 55h is then an ordinary index.
        if (keys_seen_ < 2) keys_seen_ = value == 0x55 ? keys_seen_ + 1 : 0;
        if (value == 0xAA) keys_seen_ = 0;
    }

    int keys_seen_ = 0;
};

using Values = std::map<int, uint8_t>;

}  // namespace

// The mode functions keep a reference to the chip, which must therefore stay where the board put
// it. Type 3 sets no mode function, and a number outside 1 to 5 adds no chip.
void fit_super_io_chip(Board& board, int type, uint16_t index_port) {
    ParallelPort& port = board.get<ParallelPort>();
    if (type == 1) {
        auto& chip = board.add<GuardedChip>(index_port, Values{{0x02, 0x01}, {0x04, 0x10}, {0x08, 0x73}});
        // Bit 7 of register 02h means bidirectional. EPP needs bit 0 of register 04h set and bit 2
        // clear, so the initial 01h and 10h give the standard mode.
        port.mode = [&chip] {
            return mode_from(chip.registers[0x02] & 0x80, (chip.registers[0x04] & 0x05) == 0x01);
        };
    } else if (type == 2) {
        Yut& chip = board.add<Yut>();
        chip.strap_to(index_port);
        // Bits 5 and 6 of register 20h decide together: 20h is bidirectional, 40h is EPP, and
        // neither or both give the standard mode.
        port.mode = [&chip] {
            return mode_from((chip.registers[0x20] & 0x60) == 0x20, (chip.registers[0x20] & 0x60) == 0x40);
        };
    } else if (type == 3) {
        board.add<GuardedChip>(index_port, Values{{0x00, 0x0F}, {0x01, 0x10}, {0x02, 0x00}}).index_bits =
            0x03;
    } else if (type == 4) {
        static constexpr int mode = LogicalDeviceChip::mode_register(4);
        auto& chip = board.add<LogicalDeviceChip>(index_port,
                                                  Values{{0x06, 0}, {0x07, 1}, {0x20, 0xC2}, {mode, 0x12}});
        // The top three bits decide: 12h gives 0, the standard mode; 32h gives 1, bidirectional;
        // 72h gives 3, EPP.
        port.mode = [&chip] {
            return mode_from(chip.registers[mode] >> 5 == 1, chip.registers[mode] >> 5 == 3);
        };
    } else if (type == 5) {
        static constexpr int mode = LogicalDeviceChip::mode_register(3);
        auto& chip = board.add<LogicalDeviceChip>(
            index_port, Values{{0x06, 0}, {0x07, 8}, {0x20, 2}, {0x21, 1}, {mode, 0x04}});
        chip.needs_key = true;
        // The low three bits decide: 0 is bidirectional, 1 is EPP, and the initial 4 is the
        // standard mode.
        port.mode = [&chip] {
            return mode_from((chip.registers[mode] & 7) == 0, (chip.registers[mode] & 7) == 1);
        };
    }
}

}  // namespace sim
