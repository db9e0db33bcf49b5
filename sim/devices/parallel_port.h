// A parallel port, from its registers to the pins of its connector, and the passive loopback plug.
#pragma once

#include "sim/devices/pic.h"

namespace sim {

// Bit n is the level of pin n. Both ends can only pull a pin low, so the levels combine with AND.
using Pins = uint32_t;
constexpr Pins all_pins_high = UINT32_MAX;
constexpr Pins connector_pin(int number) { return 1u << number; }

// Between a register's value and the pins behind it. Encoding leaves all other pins high.
struct PinGroup {
    std::array<uint8_t, 8> pin_of_bit;  // 0: none
    uint8_t inverted;

    Pins encode(uint8_t value) const;
    uint8_t decode(Pins pins) const;
};

constexpr PinGroup data_pins = {{2, 3, 4, 5, 6, 7, 8, 9}, 0x00};
constexpr PinGroup status_pins = {{0, 0, 0, 15, 13, 12, 10, 11}, 0x80};
constexpr PinGroup control_pins = {{1, 14, 16, 17}, 0x0B};

class ParallelPlug {
public:
    virtual ~ParallelPlug() = default;

    // Sees what the port drives, after every write; gives what it drives itself.
    virtual Pins respond(Pins from_port) = 0;

    // The port does an EPP cycle's handshake by itself.
    virtual void epp_write(bool /*address*/, uint8_t /*value*/) {}
    virtual uint8_t epp_read() { return 0xFF; }
};

struct PassivePlug : ParallelPlug {
    // From an output pin to an input pin.
    std::vector<std::pair<int, int>> wires = {{2, 15}, {1, 13}, {14, 12}, {16, 10}, {17, 11}};

    Pins respond(Pins from_port) override;
};

class ParallelPort : public Device {
public:
    enum class Mode { standard, bidirectional, epp };

    // LPT1, at 378h on IRQ 7.
    explicit ParallelPort(Board& board);

    std::shared_ptr<ParallelPlug> plug;

    // The super-I/O chip sets this.
    std::function<Mode()> mode = [] { return Mode::standard; };

    // Faults. An open pin does not reach the connector; a floating one has no pull-up, and stays low once
    // low.
    Pins open_pins = 0;
    Pins floating_pins = 0;
    uint8_t data_bits_stuck_low = 0;
    uint8_t control_bits_stuck_low = 0;
    uint8_t incoming_bits_stuck_low = 0;  // in the bidirectional and EPP modes
    bool interrupt_connected = true;
    bool bus_floats = false;  // no port at all: every register reads as the last byte written

    void record_state(MachineState& state) const override;

private:
    bool data_is_input() const;
    uint8_t read(uint16_t offset);
    void write(uint16_t offset, uint8_t value);
    void update_pins();

    Pic& pic_;
    uint8_t data_ = 0;
    uint8_t control_ = 0x04;
    uint8_t last_written_ = 0xFF;
    Pins levels_ = all_pins_high;
};

}  // namespace sim
