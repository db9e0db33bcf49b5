/*
 * Finds the video decoder on the I2C bus, opens and closes its path to the capture port, and
 * programs its input and scaling. tv_probe_decoder comes first: it settles the bus variant,
 * decoder_address, select_level and decoder_kind that the other functions work from, and it leaves
 * the path closed. The register writes of decoder_select_input and decoder_set_window need the
 * path open, so tv_path_on goes before them. decoder_set_window comes after decoder_select_input,
 * which overwrites a register they share.
 */
#include "modules/peripheral/tvcheck/decoder.h"

#include <algorithm>

#include "common/module.h"
#include "modules/peripheral/tvcheck/bus_lines.h"
#include "modules/peripheral/tvcheck/i2c_master.h"
#include "modules/peripheral/tvcheck/tv_window.h"
#include "platform/video_kit/console.h"
#include "runtime/ports.h"

namespace {

constexpr uint8_t first_decoder_address = 0x88;
constexpr uint8_t second_decoder_address = 0x8A;
constexpr uint8_t port_device_addresses[] = {0x70, 0x40, 0x78};
constexpr uint8_t bios_port_device_address = 0x76;
constexpr uint8_t port_device_disable = 0x80;
constexpr uint8_t other_device_address = 0xB4;
constexpr uint8_t other_device_fallback_address = 0x80;
constexpr uint8_t last_device_address = 0x22;
constexpr uint8_t no_answer = 0xFF;

constexpr uint16_t path_level_port = 0x7C;
constexpr uint16_t path_drive_port = 0x7D;
constexpr uint8_t path_bit = 0x80;

constexpr uint16_t bios_get_tv_table = 0xA016;

enum DecoderRegister : uint8_t {
    input_format = 0x01,
    window_high_bits = 0x03,
    vertical_delay = 0x04,
    vertical_active = 0x05,
    horizontal_delay = 0x06,
    horizontal_active = 0x07,
    horizontal_scale_high = 0x08,
    horizontal_scale_low = 0x09,
    luma_control = 0x0B,
    output_format = 0x12,
    vertical_scale_high = 0x13,
    vertical_scale_low = 0x14,
    output_control = 0x16,
    part_id = 0x17,
    burst_delay = 0x19,
    converter_control = 0x1A,
    software_reset = 0x1F,
};

constexpr uint8_t outputs_off = 0x80;
constexpr uint8_t usual_input_format = 0x38;
constexpr uint8_t usual_luma_control = 0x20;
constexpr uint8_t separate_chroma = 0x40;  // in both of these registers
constexpr uint8_t usual_burst_delay = 0x5D;
constexpr uint8_t unscaled_lines = 0xE0;
constexpr uint8_t usual_output_format = 0x0A;
constexpr uint8_t usual_converter_control = 0x80;
constexpr uint8_t colour_system_field = 0x1E;
constexpr uint8_t colour_system_525_lines = 0x09;
constexpr uint8_t part_field = 0xF0;
constexpr uint8_t later_part = 0xE0;

constexpr uint16_t unit_scale = 4096;
constexpr uint16_t narrowest_width = 50;

constexpr uint16_t active_width = 720;
constexpr uint16_t active_lines = 480;
constexpr uint16_t lines_before_picture = 1;
constexpr uint16_t pixels_before_picture = 148;

// Every known kind has the 525-line colour system.
enum class DecoderKind : uint8_t { unknown = 0, basic = 1, earlier = 5, later = 6 };

uint8_t decoder_address = first_decoder_address;
// Starts as unknown, for which decoder_set_window fails.
DecoderKind decoder_kind;

// The level of the select line while the bus is open. With two decoders it chooses between them.
bool select_level = true;

void write_decoder(DecoderRegister index, uint8_t value) { i2c_write_block(decoder_address, {index, value}); }

uint8_t read_decoder(DecoderRegister index) { return i2c_read_register(decoder_address, index); }

void set_formats() {
    write_decoder(output_format, usual_output_format);
    write_decoder(converter_control, usual_converter_control);
}

uint8_t read_port_device(uint8_t address) {
    uint8_t value;
    i2c_read_block(address, {&value, 1});
    return value;
}

// The data line of an I2C bus rests high, so a missing device reads as 0xFF; one that really sends
// 0xFF is taken for missing.
bool port_device_answers(uint8_t address) { return read_port_device(address) != no_answer; }

bool bios_lists_decoder() {
    Registers registers(bios_get_tv_table);
    call_video_bios(registers);
    // The table's address is used only if the call reports success in AH.
    return registers.ah == 0 && (far_read_byte({registers.dx, registers.bx}) & 0x0F) != 0;
}

void use_built_in_decoder() {
    select_level = false;
    if (!bios_lists_decoder()) return;
    decoder_address = second_decoder_address;
    // The address is set beforehand because opening the path writes to the decoder.
    tv_path_on();
    const uint8_t enabled = read_port_device(bios_port_device_address) & ~port_device_disable;
    i2c_write_block(bios_port_device_address, {enabled});
}

void reopen_path(bool select) {
    // Closing sets the select line opposite to the old level, so select_level may change only once
    // that is done.
    tv_path_off();
    select_level = select;
    tv_path_on();
}

// Both decoders feed the same capture port, so the other one has to let go of it.
void use_add_on_decoder() {
    reopen_path(false);
    decoder_address = second_decoder_address;
    write_decoder(output_control, read_decoder(output_control) | outputs_off);
    reopen_path(true);
    decoder_address = first_decoder_address;
}

// Nothing depends on what the bus's other devices answer.
void read_other_devices() {
    uint8_t answer[2];
    if (!i2c_read_block(other_device_address, answer)) i2c_read_block(other_device_fallback_address, answer);
    i2c_read_block(last_device_address, answer);
}

}  // namespace

TestResult tv_probe_decoder() {
    find_bus_variant();
    tv_path_on();
    if (std::ranges::any_of(port_device_addresses, port_device_answers)) {
        use_add_on_decoder();
    } else {
        use_built_in_decoder();
    }
    // Opens the path once more with the final address and level: the branches above may have
    // changed either after it was opened.
    reopen_path(select_level);
    read_other_devices();

    // The reset comes before set_formats, whose two values then serve as the test: 0x0A and 0x80
    // have to read back.
    write_decoder(software_reset, 0x01);
    set_formats();
    const uint8_t format = read_decoder(output_format);
    const uint8_t converter = read_decoder(converter_control);
    const bool answers = format == usual_output_format && converter == usual_converter_control;
    // The kind is also earlier when nothing answered, so the returned result, not the kind, tells
    // whether a decoder is there.
    decoder_kind = answers && (read_decoder(part_id) & part_field) == later_part ? DecoderKind::later
                                                                                 : DecoderKind::earlier;
    tv_path_off();
    return passed_if(answers && bus_variant != BusVariant::none);
}

void tv_path_on() {
    // This variant's lines are reached through the window, so it opens before the first set_line.
    if (bus_variant == BusVariant::tv_window) tv_window_open();
    // The opposite level is held for 20 register reads first, so that the select line makes a real
    // change to its level.
    set_line(Line::select, !select_level);
    pause_bus(20);
    set_line(Line::select, select_level);
    set_line(Line::path, true);
    set_connector_field(0);
    drive_line(Line::clock, true);
    drive_line(Line::data, false);
    set_line(Line::clock, true);
    pause_bus();
    write_decoder(output_control, 0);
    set_port_bits(path_drive_port, path_bit);
    clear_port_bits(path_level_port, path_bit);
}

void tv_path_off() {
    // This has to go out while the bus still works; below, its lines are let go.
    write_decoder(output_control, outputs_off);
    set_port_bits(path_drive_port, path_bit);
    set_port_bits(path_level_port, path_bit);
    set_line(Line::select, !select_level);
    drive_line(Line::clock, false);
    set_connector_field(1);
    drive_line(Line::data, false);
    set_line(Line::path, false);
    set_connector_field(0);
    if (bus_variant == BusVariant::tv_window) tv_window_close();
}

void decoder_select_input(Signal signal) {
    if (signal < Signal::composite || signal > Signal::other_s_video) return;
    // Composite gives 0x38 and 0x20, either S-Video input 0x78 and 0x60.
    const uint8_t chroma = signal == Signal::composite ? 0 : separate_chroma;
    write_decoder(input_format, usual_input_format | chroma);
    write_decoder(luma_control, usual_luma_control | chroma);
}

TestResult decoder_set_window(uint16_t width) {
    // From 50 pixels up the scale fits in 16 bits: 4096 * 720 / 50 - 4096 = 54886.
    width = std::clamp<uint16_t>(width, narrowest_width, active_width);
    // For width 640 the delay is 131 + 1 = 132, already even, and the scale 4608 - 4096 = 512; the
    // full 720 gives 148 and 0.
    const uint16_t delay = (width * pixels_before_picture / active_width + 1) & ~1;
    const uint16_t scale = unit_scale * active_width / width - unit_scale;

    set_formats();
    // The chroma bit set by decoder_select_input survives: 0x78 becomes 0x69.
    write_decoder(input_format,
                  (read_decoder(input_format) & ~colour_system_field) | colour_system_525_lines);
    write_decoder(burst_delay, usual_burst_delay);
    // The sizes' bits from 8 up share this register: 720 gives 2 and 480 gives 1 << 4, and the
    // delay is at most 148, so the value is 0x12.
    write_decoder(window_high_bits, active_width >> 8 | delay >> 8 << 2 | active_lines >> 8 << 4 |
                                        lines_before_picture >> 8 << 6);
    write_decoder(vertical_delay, lines_before_picture);
    write_decoder(vertical_active, active_lines & 0xFF);
    write_decoder(horizontal_delay, delay);
    write_decoder(horizontal_active, active_width & 0xFF);
    write_decoder(horizontal_scale_high, scale >> 8);
    write_decoder(horizontal_scale_low, scale);
    write_decoder(vertical_scale_high, unscaled_lines);
    write_decoder(vertical_scale_low, 0x00);
    return passed_if(decoder_kind == DecoderKind::basic || decoder_kind == DecoderKind::earlier ||
                     decoder_kind == DecoderKind::later);
}
