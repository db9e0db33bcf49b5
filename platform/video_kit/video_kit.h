// What tvcheck needs from the adapter maker's programming kit. The stand-in behind this header drives only
// the simulated adapter: a real one needs these routines written over the real kit.
#pragma once

#include <stdint.h>

#include <optional>

// Finds the adapter. Of the other routines, only the two that close something may run without it.
bool kit_detect();

uint16_t kit_chip_id();

// Whether the chip has the video unit of the VT and GT, which captures.
bool kit_has_video_unit();

uint32_t kit_read_register(uint16_t offset);
void kit_write_register(uint16_t offset, uint32_t value);

enum class Aperture : uint8_t { linear = 2 };

// Makes video memory readable. Gives 0 or an error code.
int kit_open_aperture(Aperture kind);
void kit_close_aperture();

// Whole dwords only.
void kit_read_video_memory(uint32_t offset, void* buffer, uint16_t bytes);

void kit_open_mode(uint16_t width, uint16_t height, uint8_t bits_per_pixel);
void kit_close_mode();

// Through the drawing engine; the rectangle is complete on return.
void kit_fill_rectangle(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint32_t colour);

// The capture unit stores the decoder's frames in the two buffers by turns, as Y0 Cb Y1 Cr.
void kit_set_capture_buffers(uint32_t first_offset, uint32_t second_offset);
void kit_set_capture_size(uint16_t width, uint16_t lines);
void kit_select_decoder_input();
void kit_set_capture(bool on);
void kit_set_overlay(bool on);  // and its scaler

// Waits for a frame that began after the call, and stops the capture there. Gives its offset in video memory;
// nothing when no frame comes.
std::optional<uint32_t> kit_capture_frame();

// Capture and overlay off, and their settings forgotten.
void kit_reset_video();
