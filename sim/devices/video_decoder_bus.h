// The video adapter's I2C bus, followed edge by edge, with its video decoders and one-byte port devices.
#pragma once

#include <array>
#include <cstdint>
#include <map>

namespace sim {

struct VideoDecoder {
    std::array<uint8_t, 32> registers = defaults();
    uint8_t index = 0;

    static std::array<uint8_t, 32> defaults();
    void write(uint8_t value);

    bool drives_capture_port() const { return !(registers[0x16] & 0x80); }
    bool takes_s_video() const { return registers[0x01] & registers[0x0B] & 0x40; }

    // Set for 525 lines and scaled to 640 pixels: anything else gives no picture.
    bool locked() const;
};

class VideoDecoderBus {
public:
    // By their write addresses.
    std::map<uint8_t, VideoDecoder> decoders = {{0x88, {}}};
    std::map<uint8_t, uint8_t> port_devices;

    // While this is high, the decoder at 8Ah is cut off from the bus.
    bool select_line = false;

    // For how many of the master's looks a device holds the clock low before each acknowledge.
    int clock_stretch = 0;
    bool clock_stuck_low = false;

    // What the master lets the lines be.
    void drive(bool clock, bool data);

    bool look_at_clock();
    bool clock() const { return master_clock_ && !clock_stuck_low && stretch_left_ == 0; }
    bool data() const { return master_data_ && device_data_; }

private:
    enum class Phase { idle, address, index, writing, reading };

    void follow_lines();
    void clock_rose();
    void clock_fell();
    bool take_byte();
    uint8_t next_byte();

    bool master_clock_ = true, master_data_ = true, device_data_ = true;
    bool last_clock_ = true, last_data_ = true;
    int stretch_left_ = 0;
    Phase phase_ = Phase::idle;
    int bits_ = 0;  // clock pulses of this byte; the ninth is the acknowledge
    uint8_t byte_ = 0;
    uint8_t address_ = 0;
};

}  // namespace sim
