/*
 * Brings adapter and decoder to the point where the drawn picture returns as a captured frame, and
 * undoes that again. open_loopback goes up in stages and two flags record how far it got, so that
 * release_adapter can take back the TV path and the adapter after a failure or at the close.
 * capture_frame notes where the newest frame lies in video memory and CapturedLine copies one line
 * from there, so a line has to be built after a successful capture.
 */
#include "modules/peripheral/tvcheck/loopback.h"

#include "common/system_services.h"
#include "platform/video_kit/console.h"
#include "platform/video_kit/video_kit.h"
#include "runtime/ports.h"

namespace {

constexpr uint8_t bits_per_pixel = 16;
constexpr uint32_t frame_bytes = picture_width * picture_height * bits_per_pixel / 8;
constexpr uint32_t settling_microseconds = 190000;

constexpr uint16_t bios_tv_output = 0xA070;
constexpr uint16_t bios_wait = 0x8600;

bool adapter_open;
bool path_open;
uint32_t captured_frame;

void release_adapter() {
    if (path_open) tv_path_off();
    path_open = false;
    if (adapter_open) kit_reset_video();
    adapter_open = false;
    kit_close_mode();
    kit_close_aperture();
    console_text_mode();
}

// The message comes last because the return to text mode clears the screen.
bool give_up(const char* format, int value = 0) {
    release_adapter();
    console_print(format, value);
    return false;
}

void start_capture() {
    // The buffers begin at 614400 and 1228800, so neither touches the first 614400 bytes of video
    // memory.
    kit_set_capture_buffers(frame_bytes, 2 * frame_bytes);
    kit_set_capture_size(picture_width, picture_height);
    kit_set_overlay(false);
    kit_select_decoder_input();
    kit_set_capture(true);
}

}  // namespace

bool force_tv_output() {
    enable_interrupts();
    Registers query(bios_tv_output);
    call_video_bios(query);
    // A nonzero cl means the output is on already; nothing is switched then.
    if (query.cl != 0) return false;
    Registers switch_on(bios_tv_output);
    switch_on.bx = switch_on.cx = 1;
    call_video_bios(switch_on);
    return true;
}

bool open_loopback(Signal signal) {
    if (!kit_detect()) return give_up("This program requires an ATI Mach64 based video adapter.\n");
    adapter_open = true;
    if (const int code = kit_open_aperture(Aperture::linear))
        return give_up("Error initializing Mach64 aperture - code %d\n", code);
    kit_open_mode(picture_width, picture_height, bits_per_pixel);
    pause_microseconds(settling_microseconds);

    if (!kit_has_video_unit()) return give_up("vt not installed!!!\n");
    if (const TestResult result = tv_probe_decoder())
        return give_up("video decoder not found!!! %02x\n", result);
    path_open = true;
    tv_path_on();
    decoder_select_input(signal);
    if (decoder_set_window(picture_width) != test_passed) return give_up("invalid color system!!!\n");
    pause_microseconds(settling_microseconds);

    start_capture();
    return true;
}

void close_loopback() {
    // A failed open has cleared the flag already, so its message is not wiped by a second return
    // to text mode.
    if (!adapter_open) return;
    release_adapter();
    pause_microseconds(settling_microseconds);
}

void pause_microseconds(uint32_t microseconds) {
    enable_interrupts();
    Registers registers(bios_wait);
    // The BIOS takes the time as cx:dx. 190000 is 2E630h, which gives cx = 2 and dx = E630h.
    registers.cx = microseconds >> 16;
    registers.dx = microseconds;
    call_system_services(registers);
}

bool capture_frame() {
    const std::optional<uint32_t> frame = kit_capture_frame();
    // Without a frame this points at the start of video memory, outside both buffers, so the
    // result must be checked before a line is read.
    captured_frame = frame.value_or(0);
    return frame.has_value();
}

CapturedLine::CapturedLine(int number) {
    kit_read_video_memory(captured_frame + number * sizeof groups_, groups_, sizeof groups_);
}
