// The video adapter with TV output and capture. The registers from 1000h are our own invention, made for the
// stand-in video kit; the others carry the decoder's I2C bus as on the real chips.
#pragma once

#include "sim/devices/pci_bus.h"
#include "sim/devices/tv_loopback.h"
#include "sim/devices/video_decoder_bus.h"

namespace sim {

class VideoAdapter : public PciFunction {
public:
    explicit VideoAdapter(Board& board);

    // 1 to 4: which chip it is, and so where the I2C lines are. Any other is a chip that tvcheck does not
    // know.
    int variant = 2;
    bool has_video_unit = true;
    bool tv_window_stuck_busy = false;
    bool capture_stalled = false;

    // Whether the video BIOS's TV table lists a decoder. That one works only with its port device enabled.
    bool bios_lists_decoder = false;

    VideoDecoderBus bus;
    TvLoopback loopback;
    std::vector<uint8_t> video_memory = std::vector<uint8_t>(2 * mib);

    void record_state(MachineState& state) const override;

private:
    uint32_t stored(uint16_t offset) const;
    uint32_t read_register(uint16_t offset);
    void write_register(uint16_t offset, uint32_t value);
    uint32_t identification() const;
    uint32_t with_line_levels(uint16_t offset, uint32_t value);
    void drive_bus();
    void access_tv_window(uint16_t offset, uint32_t value);
    void set_aperture(bool open);
    void fill_rectangle(uint16_t colour);
    const VideoDecoder* capturing_decoder() const;
    void catch_up_with_frames();
    bool serve_bios(Call& call);

    Board& board_;
    uint16_t offset_ = 0;
    std::map<uint16_t, uint32_t> registers_;
    std::array<uint8_t, 32> tv_registers_{};
    uint8_t tv_read_latch_ = 0;
    std::array<uint8_t, 2> path_ports_ = {0x80, 0x80};
    std::optional<Memory::Id> aperture_;
    Time last_frame_ = 0;
    FarAddress tv_table_;
};

}  // namespace sim
