/*
 * Follows an I2C bus edge by edge and answers for the decoders and port devices on it. Both
 * drive() and look_at_clock() end in follow_lines(), which compares the lines with their last
 * levels and calls the handler for the edge. Bits are taken as the clock rises. Device data
 * changes as it falls, and there take_byte() and next_byte() move whole bytes.
 */
#include "sim/devices/video_decoder_bus.h"

namespace sim {

std::array<uint8_t, 32> VideoDecoder::defaults() {
    std::array<uint8_t, 32> values{};
    values[0x16] = 0x80;
    values[0x17] = 0xE2;
    return values;
}

void VideoDecoder::write(uint8_t value) {
    if (index == 0x1F) {
        registers = defaults();
    } else if (index < registers.size() && index != 0x17) {
        registers[index] = value;
    }
    index = (index + 1) % registers.size();
}

bool VideoDecoder::locked() const {
    const uint8_t high_bits = registers[0x03];
    const int width = (high_bits & 3) << 8 | registers[0x07];
    const int lines = (high_bits >> 4 & 3) << 8 | registers[0x05];
    const int scale = registers[0x08] << 8 | registers[0x09];
    // The division drops the remainder, so a width of 720 (2D0h) fits with any scale from 505 to
    // 512: 720 * 4096 / 4608 is 640.
    return (registers[0x01] & 0x1F) == 0x09 && lines == 480 && width * 4096 / (4096 + scale) == 640 &&
           registers[0x06] == 0x84;
}

void VideoDecoderBus::drive(bool clock, bool data) {
    master_clock_ = clock;
    master_data_ = data;
    follow_lines();
}

bool VideoDecoderBus::look_at_clock() {
    // Looks count only while the master lets the clock go high, and the rising edge is seen once
    // the last of them is used up.
    if (master_clock_ && stretch_left_ > 0) --stretch_left_;
    follow_lines();
    return clock();
}

void VideoDecoderBus::follow_lines() {
    if (clock() != last_clock_) {
        last_clock_ = clock();
        if (phase_ != Phase::idle) last_clock_ ? clock_rose() : clock_fell();
    } else if (clock() && data() != last_data_) {
        phase_ = data() ? Phase::idle : Phase::address;
        bits_ = 0;
    }
    // Taken after the edge handlers, so that a device's own change of data is not mistaken for a
    // start or a stop.
    last_data_ = data();
}

void VideoDecoderBus::clock_rose() {
    ++bits_;
    if (phase_ != Phase::reading && bits_ <= 8) byte_ = byte_ << 1 | data();
    // A high ninth bit means that the master wants no more bytes.
    if (phase_ == Phase::reading && bits_ == 9 && data()) phase_ = Phase::idle;
}

void VideoDecoderBus::clock_fell() {
    device_data_ = true;
    if (bits_ == 9) {
        bits_ = 0;
        if (phase_ == Phase::reading) byte_ = next_byte();
    }
    if (phase_ == Phase::reading) {
        if (bits_ < 8) device_data_ = byte_ >> (7 - bits_) & 1;
    } else if (bits_ == 8 && take_byte()) {
        device_data_ = false;
        stretch_left_ = clock_stretch;
    }
}

// Whether a device acknowledges it.
bool VideoDecoderBus::take_byte() {
    if (phase_ == Phase::address) {
        address_ = byte_ & 0xFE;
        const bool cut_off = select_line && address_ == 0x8A;
        const bool present = (decoders.contains(address_) && !cut_off) || port_devices.contains(address_);
        phase_ = !present ? Phase::idle : byte_ & 1 ? Phase::reading : Phase::index;
        return present;
    }
    if (port_devices.contains(address_)) {
        port_devices[address_] = byte_;
    } else if (phase_ == Phase::index) {
        decoders[address_].index = byte_ & 0x1F;
    } else {
        decoders[address_].write(byte_);
    }
    phase_ = Phase::writing;
    return true;
}

uint8_t VideoDecoderBus::next_byte() {
    if (port_devices.contains(address_)) return port_devices[address_];
    VideoDecoder& decoder = decoders[address_];
    return decoder.registers[decoder.index++ & 0x1F];
}

}  // namespace sim
