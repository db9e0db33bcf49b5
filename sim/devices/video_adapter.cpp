/*
 * Plays a PCI video adapter whose registers are reached through an offset port and a data port.
 * Register writes fill rectangles, open the memory aperture and move the clock and data lines of a
 * two-wire bus on which the video decoders sit. Captured frames are made on demand: a look at the
 * frame count, or a change of video control, works out how many frames have passed and sends the
 * screen through the loopback into a capture buffer. The BIOS calls share the output switch with
 * that loopback.
 */
#include "sim/devices/video_adapter.h"

#include "build_settings.h"

namespace sim {
namespace {

constexpr uint32_t memory_base = 0xF0000000;
constexpr uint16_t port_base = 0xD800;
constexpr Time frame_time = second / 30;
constexpr size_t frame_bytes = TvLoopback::width * TvLoopback::height * 2;
// Height is in the upper half and width in the lower, 01E00280h, as the size registers have them.
constexpr uint32_t full_size = TvLoopback::height << 16 | TvLoopback::width;

enum Register : uint16_t {
    general_io = 0x78,
    dac_control = 0xC4,
    test_control = 0xD0,
    chip_id = 0xE0,
    features = 0x1000,
    aperture = 0x1004,
    mode_size = 0x1008,
    mode_depth = 0x100C,
    fill_position = 0x1010,
    fill_size = 0x1014,
    fill_colour = 0x1018,
    capture_buffers = 0x1020,
    capture_size = 0x1028,
    frame_count = 0x102C,
    video_control = 0x1030,
    tv_control = 0xFCC0,
    tv_index = 0xFCC8,
    tv_data = 0xFCCC,
};

constexpr uint32_t capture_from_decoder = 0x05;
constexpr uint32_t tv_enable = 1u << 31;
constexpr uint32_t tv_busy = 1u << 30;
constexpr uint32_t tv_read_strobe = 1u << 26;
constexpr uint8_t tv_lines = 0x18;

// Bit numbers in a register; variant 3 has them in the TV window's line byte.
struct BusPin {
    uint16_t offset;
    int output, input, drive;
};

struct BusPins {
    BusPin clock, data;
};

// A variant that is not here has no bus lines: its registers read back as stored, and the bus is
// never driven.
const std::map<int, BusPins> pins_of_variant = {
    {1, {{dac_control, 24, 24, 27}, {test_control, 0, 3, 5}}},
    {2, {{general_io, 11, 11, 27}, {general_io, 4, 4, 20}}},
    {3, {{tv_data, 1, 2, 0}, {tv_data, 5, 6, 4}}},
    {4, {{general_io, 10, 10, 26}, {general_io, 12, 12, 28}}},
};

uint32_t with_bit(uint32_t value, int bit, bool set) { return (value & ~(1u << bit)) | uint32_t{set} << bit; }

}  // namespace

VideoAdapter::VideoAdapter(Board& board)
    : PciFunction(board, {0, 12, 0}, settings::video_vendor_id, settings::video_device_id), board_(board) {
    set(0x10, 4, memory_base);
    set(0x14, 4, port_base | 1);
    // This port chooses the register for the data port that follows, and it cannot be read back.
    board.ports.map_wide(port_base, 4, nullptr, [this](uint16_t, int, uint32_t value) { offset_ = value; });
    board.ports.map_wide(
        port_base + 4, 4, [this](uint16_t, int) { return read_register(offset_); },
        [this](uint16_t, int, uint32_t value) { write_register(offset_, value); });
    board.ports.map(
        0x7C, 2, [this](uint16_t offset) { return path_ports_[offset]; },
        [this](uint16_t offset, uint8_t value) { path_ports_[offset] = value; });
    tv_registers_[0x0B] = 0x1A;
    // The BIOS answer points to the first or the second of these two bytes.
    tv_table_ = board.firmware.add_to_rom(std::vector<uint8_t>{0x10, 0x11});
    board.firmware.serve_interrupt(0x10, [this](Call& call) { return serve_bios(call); });
}

// A register that was never written reads 0, and looking at it does not add it to the map.
uint32_t VideoAdapter::stored(uint16_t offset) const {
    return registers_.contains(offset) ? registers_.at(offset) : 0;
}

uint32_t VideoAdapter::identification() const {
    switch (variant) {
        case 1: return 0x00005654;
        case 2: return 0x01005654;
        case 3: return 0x02004754;
        case 4: return 0x00004C47;
        default: return 0x00001234;
    }
}

uint32_t VideoAdapter::read_register(uint16_t offset) {
    switch (offset) {
        case chip_id: return identification();
        case features: return has_video_unit;
        // The count is brought up to date before it is read, which may also write a frame to video
        // memory.
        case frame_count: catch_up_with_frames(); return stored(offset);
        case tv_control: return (stored(offset) & ~tv_busy) | (tv_window_stuck_busy ? tv_busy : 0);
        // A TV register is not read directly. Software writes its index, then the strobe with the
        // enable bit to TV control, and finds the value in this latch.
        case tv_data: return tv_read_latch_;
        default: return with_line_levels(offset, stored(offset));
    }
}

void VideoAdapter::write_register(uint16_t offset, uint32_t value) {
    // This must come before the new value is stored, so that time already passed counts under the
    // old setting. Otherwise, switching capture on would add the frames from before it.
    if (offset == video_control) catch_up_with_frames();
    registers_[offset] = value;
    if (offset == aperture) set_aperture(value != 0);
    if (offset == fill_colour) fill_rectangle(value);
    // The value is already stored, so one write can both enable the window and strobe a read. The
    // bus comes last because it takes its levels from what this step may change.
    if (variant == 3 && (stored(tv_control) & tv_enable)) access_tv_window(offset, value);
    drive_bus();
}

// Where one bit is both a pin's output and its input, a driven data pin reads as what was written.
uint32_t VideoAdapter::with_line_levels(uint16_t offset, uint32_t value) {
    if (!pins_of_variant.contains(variant)) return value;
    const auto& [clock, data] = pins_of_variant.at(variant);
    // Clock and data are tested separately because they may share a register or, as in variant 1,
    // have one each.
    if (offset == clock.offset) value = with_bit(value, clock.input, bus.look_at_clock());
    if (offset == data.offset && (data.input != data.output || !(value >> data.drive & 1)))
        value = with_bit(value, data.input, bus.data());
    return value;
}

void VideoAdapter::drive_bus() {
    // Variant 3 reaches the bus only while its TV register 08h holds 15h.
    if (!pins_of_variant.contains(variant) || (variant == 3 && tv_registers_[0x08] != 0x15)) return;
    const auto released = [this](const BusPin& pin) {
        const uint32_t value = pin.offset == tv_data ? tv_registers_[tv_lines] : stored(pin.offset);
        // A pin pulls its line low only with output 0 and drive on; otherwise the line is
        // released. For variant 1's clock, 08000000h pulls, while 09000000h and 0 release.
        return (value >> pin.output & 1) || !(value >> pin.drive & 1);
    };
    const BusPins& pins = pins_of_variant.at(variant);
    // Variant 1 has the select line in bit 2 of test control, variant 2 in bit 7 of general I/O;
    // for the others it is off. It is set before the lines move.
    bus.select_line =
        variant == 1 ? stored(test_control) & 0x04 : variant == 2 && (stored(general_io) & 0x80);
    bus.drive(released(pins.clock), released(pins.data));
}

void VideoAdapter::access_tv_window(uint16_t offset, uint32_t value) {
    // The remainder keeps any index that software writes within the array.
    const uint8_t index = stored(tv_index) % tv_registers_.size();
    if (offset == tv_data) tv_registers_[index] = value;
    // The line byte gets the bus's present levels in its input bits; other registers are latched
    // as stored.
    if (offset == tv_control && (value & tv_read_strobe))
        tv_read_latch_ =
            index == tv_lines ? with_line_levels(tv_data, tv_registers_[index]) : tv_registers_[index];
}

void VideoAdapter::set_aperture(bool open) {
    // The old mapping goes first, so opening the aperture twice does not leave two of them.
    if (aperture_) board_.memory.unmap(*aperture_);
    aperture_.reset();
    if (open) aperture_ = board_.memory.map_storage(memory_base, video_memory);
}

// Starts when the colour is written, so position and size must be set before. Both have x in the
// lower half and y in the upper: position 000A0005h with size 00020003h fills columns 5 to 7 of
// rows 10 and 11.
void VideoAdapter::fill_rectangle(uint16_t colour) {
    const int left = stored(fill_position) & 0xFFFF, top = stored(fill_position) >> 16;
    const int right = left + (stored(fill_size) & 0xFFFF), bottom = top + (stored(fill_size) >> 16);
    if (stored(mode_size) != full_size || right > TvLoopback::width || bottom > TvLoopback::height)
        throw RunError("a rectangle outside the screen");
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            video_memory[2 * (y * TvLoopback::width + x)] = colour;
            video_memory[2 * (y * TvLoopback::width + x) + 1] = colour >> 8;
        }
    }
}

// Two decoders that both drive the capture port give no frames.
const VideoDecoder* VideoAdapter::capturing_decoder() const {
    // The path is open with bit 7 clear in port 7Ch and set in port 7Dh.
    if (capture_stalled || (path_ports_[0] & 0x80) || !(path_ports_[1] & 0x80)) return nullptr;
    // If the BIOS lists the decoder, bit 7 of the port device at 76h must be clear too.
    if (bios_lists_decoder && (bus.port_devices.at(0x76) & 0x80)) return nullptr;
    const VideoDecoder* found = nullptr;
    for (const auto& [address, decoder] : bus.decoders) {
        if (!decoder.drives_capture_port()) continue;
        if (found) return nullptr;
        found = &decoder;
    }
    return found;
}

// Only the latest frame is worked out, and only when someone looks.
void VideoAdapter::catch_up_with_frames() {
    const Time frame = board_.clock.now() / frame_time;
    const uint32_t new_frames = frame - last_frame_;
    // The frame number moves on even when nothing is captured, so frames missed while capture is
    // off are not made up later.
    last_frame_ = frame;
    const VideoDecoder* decoder = capturing_decoder();
    // Both bits of the mask must be set; one of them is not enough.
    if (new_frames == 0 || !decoder || (stored(video_control) & capture_from_decoder) != capture_from_decoder)
        return;

    // The count goes up first, and its lowest bit then picks one of two buffer registers: count 6
    // uses 1020h, count 7 uses 1024h.
    const uint32_t buffer = stored(capture_buffers + (registers_[frame_count] += new_frames) % 2 * 4);
    // The screen takes the first 614400 bytes of video memory, so a buffer must begin after it.
    // The picture is thus never written over its own source.
    if (stored(capture_size) != full_size || buffer < frame_bytes ||
        buffer + frame_bytes > video_memory.size())
        throw RunError("a capture buffer on the screen or outside video memory");
    // Without a 16-bit mode or a locked decoder the span below is empty, which gives a black frame
    // that still counts.
    const bool has_picture = stored(mode_depth) == 16 && decoder->locked();
    const std::span<uint8_t> memory = video_memory;
    loopback.digitise(memory.first(has_picture ? frame_bytes : 0), decoder->takes_s_video(),
                      memory.subspan(buffer));
}

// Returns true for the two functions it knows and clears AH for them. For others it returns false
// and leaves the registers alone.
bool VideoAdapter::serve_bios(Call& call) {
    if (call.ax == 0xA070) {
        // Other values of BX only ask for the state, which CL returns in either case.
        if (call.bx == 1) loopback.output_on = call.cx != 0;
        call.cl = loopback.output_on;
    } else if (call.ax == 0xA016) {
        call.dx = tv_table_.segment;
        // The flag adds 0 or 1 to the offset, so DX:BX points to 10h or, if the decoder is listed,
        // to 11h.
        call.bx = tv_table_.offset + bios_lists_decoder;
    } else {
        return false;
    }
    call.ah = 0;
    return true;
}

void VideoAdapter::record_state(MachineState& state) const {
    for (const Register offset : {aperture, mode_depth, video_control})
        state[format("video register %04Xh", offset)] = stored(offset);
    state["video path ports"] = path_ports_[0] << 8 | path_ports_[1];
    state["TV window enable"] = stored(tv_control) & tv_enable;
    for (const auto& [address, decoder] : bus.decoders)
        state[format("video decoder %02Xh outputs", address)] = decoder.drives_capture_port();
}

}  // namespace sim
