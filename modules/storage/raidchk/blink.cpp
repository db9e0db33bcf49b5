#include "modules/storage/raidchk/blink.h"

#include "modules/storage/raidchk/messages.h"
#include "modules/storage/raidchk/scsi.h"
#include "runtime/text.h"

namespace {

// 6 and 7 are the backplane and the controller itself.
constexpr uint8_t drive_targets[] = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14};

// One read a tick makes about ten seconds of blinking, however many drives share them.
constexpr uint32_t total_reads = 187;

uint8_t choose_channel() {
    uint16_t channel = 0;
    if (!kolmu_param_int("BLINK_CHANNEL", channel))
        kolmu_print(MSG_DETAIL, "Did not find BLINK_CHANNEL....Default is Channel Zero\n");
    if (channel <= 1) return channel;
    kolmu_print(MSG_PROGRESS, "BLINK_CHANNEL values are 1 or ONLY  setting to channel 0\n");
    return 0;
}

TestResult blink(uint8_t channel) {
    DriveAddress drives[sizeof drive_targets];
    size_t count = 0;
    for (const uint8_t target : drive_targets) {
        const DriveAddress drive = drive_address(channel, target);
        if (scsi_test_unit_ready(drive)) drives[count++] = drive;
    }
    if (count == 0) return report(failure::empty_channel);

    kolmu_print(MSG_DETAIL, "ABOUT TO BLINK ALL DRIVE LEDS ON CHANNEL %x \n", channel);
    const FarBuffer buffer(transfer_size);
    if (!buffer) return report(failure::no_read_buffer);
    for (uint32_t pass = 0; pass <= total_reads / count; ++pass) {
        for (const DriveAddress drive : std::span(drives, count)) {
            kolmu_delay(1);
            if (!scsi_read({drive, pass, transfer_blocks}, buffer.start())) return test_failed;
        }
    }
    return test_passed;
}

}  // namespace

TestResult test_channel_blink() {
    for (;;) {
        const uint8_t channel = choose_channel();
        if (blink(channel) != test_passed) return test_failed;
        kolmu_print(MSG_PROMPT, "Did the DRIVE LED(S) Blink on the CHANNEL %x (Yes/No/Retry)  ", channel);
        char answer[4] = "";
        kolmu_read_input(answer, 2, "YyNnRr");
        if (to_upper(answer[0]) != 'R') return passed_if(to_upper(answer[0]) == 'Y');
    }
}
