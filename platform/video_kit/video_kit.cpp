#include "platform/video_kit/video_kit.h"

#include "build_settings.h"
#include "common/a20.h"
#include "common/flat_memory.h"
#include "common/pci_bios.h"
#include "runtime/clock.h"
#include "runtime/far.h"
#include "runtime/poll.h"
#include "runtime/ports.h"

namespace {

// The first base address is video memory; the second is a pair of ports, a register's offset and its value.
constexpr uint16_t memory_base_register = pci_base_address_register;
constexpr uint16_t port_base_register = pci_base_address_register + 4;
constexpr uint16_t value_port_distance = 4;

constexpr uint16_t chip_id_register = 0xE0;

// These are the simulated adapter's own. A size or a position has its vertical part in the upper word.
constexpr uint16_t features_register = 0x1000;
constexpr uint32_t feature_video_unit = 0x01;
constexpr uint16_t aperture_register = 0x1004;
constexpr uint16_t mode_size_register = 0x1008;
constexpr uint16_t mode_depth_register = 0x100C;
constexpr uint16_t fill_position_register = 0x1010;
constexpr uint16_t fill_size_register = 0x1014;
constexpr uint16_t fill_colour_register = 0x1018;  // a write starts the fill
constexpr uint16_t capture_buffer_registers[] = {0x1020, 0x1024};
constexpr uint16_t capture_size_register = 0x1028;
constexpr uint16_t frame_count_register = 0x102C;  // frame n lies in buffer n mod 2
constexpr uint16_t video_control_register = 0x1030;
constexpr uint32_t video_capture = 0x01;
constexpr uint32_t video_overlay = 0x02;
constexpr uint32_t video_from_decoder = 0x04;

constexpr int aperture_not_assigned = 1;
constexpr int aperture_behind_a20 = 2;
constexpr int aperture_under_memory_manager = 3;
constexpr uint32_t frame_wait_ms = 500;

uint16_t offset_port;
uint32_t memory_base;

uint32_t pair(uint16_t horizontal, uint16_t vertical) { return uint32_t{vertical} << 16 | horizontal; }

void switch_video(uint32_t bits, bool on) {
    kit_write_register(video_control_register,
                       (kit_read_register(video_control_register) & ~bits) | (on ? bits : 0));
}

}  // namespace

bool kit_detect() {
    PciLocation adapter;
    if (!pcibios_present() ||
        !pcibios_find_device(settings::video_vendor_id, settings::video_device_id, 0, adapter))
        return false;
    memory_base = pcibios_read_dword(adapter, memory_base_register) & ~0xFu;
    offset_port = pcibios_read_dword(adapter, port_base_register) & ~0x3u;
    return offset_port != 0;
}

uint16_t kit_chip_id() { return kit_read_register(chip_id_register); }

bool kit_has_video_unit() { return kit_read_register(features_register) & feature_video_unit; }

uint32_t kit_read_register(uint16_t offset) {
    outl(offset_port, offset);
    return inl(offset_port + value_port_distance);
}

void kit_write_register(uint16_t offset, uint32_t value) {
    outl(offset_port, offset);
    outl(offset_port + value_port_distance, value);
}

int kit_open_aperture(Aperture kind) {
    if (memory_base == 0) return aperture_not_assigned;
    if (!flat_init()) return aperture_under_memory_manager;
    if (!a20_on()) return aperture_behind_a20;
    kit_write_register(aperture_register, static_cast<uint8_t>(kind));
    return 0;
}

void kit_close_aperture() {
    if (offset_port == 0) return;
    kit_write_register(aperture_register, 0);
    a20_off();
}

void kit_read_video_memory(uint32_t offset, void* buffer, uint16_t bytes) {
    flat_copy_dwords(memory_base + offset, to_far(buffer).linear(), bytes / 4);
}

void kit_open_mode(uint16_t width, uint16_t height, uint8_t bits_per_pixel) {
    kit_write_register(mode_size_register, pair(width, height));
    kit_write_register(mode_depth_register, bits_per_pixel);
}

void kit_close_mode() {
    if (offset_port != 0) kit_open_mode(0, 0, 0);
}

void kit_fill_rectangle(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint32_t colour) {
    kit_write_register(fill_position_register, pair(x, y));
    kit_write_register(fill_size_register, pair(width, height));
    kit_write_register(fill_colour_register, colour);
}

void kit_set_capture_buffers(uint32_t first_offset, uint32_t second_offset) {
    kit_write_register(capture_buffer_registers[0], first_offset);
    kit_write_register(capture_buffer_registers[1], second_offset);
}

void kit_set_capture_size(uint16_t width, uint16_t lines) {
    kit_write_register(capture_size_register, pair(width, lines));
}

void kit_select_decoder_input() { switch_video(video_from_decoder, true); }

void kit_set_capture(bool on) { switch_video(video_capture, on); }

void kit_set_overlay(bool on) { switch_video(video_overlay, on); }

// The frame under way may show the picture half drawn, so it takes the one after that.
std::optional<uint32_t> kit_capture_frame() {
    kit_set_capture(true);
    const uint32_t first = kit_read_register(frame_count_register);
    const auto two_frames_later = [&] {
        pause_for_interrupt();
        return kit_read_register(frame_count_register) - first >= 2;
    };
    const bool captured = poll_until(Deadline(frame_wait_ms), two_frames_later);
    kit_set_capture(false);
    if (!captured) return {};
    return kit_read_register(capture_buffer_registers[kit_read_register(frame_count_register) % 2]);
}

void kit_reset_video() {
    kit_write_register(video_control_register, 0);
    kit_set_capture_buffers(0, 0);
    kit_set_capture_size(0, 0);
}
