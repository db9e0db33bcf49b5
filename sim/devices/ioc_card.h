// The test fixture's IOC card: a memory window with a command mailbox, wired to the front panel's LEDs.
#pragma once

#include "sim/devices/indicator_leds.h"

namespace sim {

class IocCard : public Device {
public:
    explicit IocCard(Board& board, uint32_t address = 0xD0000);

    std::array<uint8_t, 0x600> window{};

    // The converter's reading of channel 1 to 16 at a sample's number.
    std::function<int8_t(int channel, int sample)> analog_input = [](int, int) { return 0; };

    // Every command as it was taken: its code and its data.
    std::vector<std::vector<uint8_t>> commands;
    std::array<uint16_t, 4> serial_divisors{};

    // Faults: it never finishes this command; it finishes commands without doing them.
    std::optional<uint8_t> hangs_on;
    bool ignores_commands = false;

private:
    void write(uint32_t offset, uint8_t value);
    void execute(uint8_t command);
    void put_text(size_t offset, std::string_view text);
    int channel() const;

    Clock& clock_;
    IndicatorLeds& leds_;
    unsigned flashes_at_zero_ = 0;
};

}  // namespace sim
