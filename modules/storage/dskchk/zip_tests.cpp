// Tests 16 and 17: ZIP media, with the operator changing it.

#include <utility>

#include "modules/storage/dskchk/drive.h"
#include "modules/storage/dskchk/messages.h"
#include "modules/storage/dskchk/settings.h"
#include "modules/storage/dskchk/tests.h"
#include "modules/storage/dskchk/zip_drive.h"

namespace {

constexpr uint16_t default_delay_ticks = 40;

uint16_t eject_delay, insert_delay;

// Has to run before the drive is used: it selects the position and loads both delays. It reports
// nothing itself, as zip_select already has.
bool begin_zip_test() {
    if (zip_select() != test_passed) return false;
    eject_delay = read_int_setting("zip_eject_delay", default_delay_ticks);
    insert_delay = read_int_setting("zip_insert_delay", default_delay_ticks);
    return true;
}

TestResult test_media() {
    kolmu_print(MSG_PROGRESS, "Testing media...\r");
    return hd_drive_setup() == test_passed ? write_and_read_randomly() : test_failed;
}

// Under test 0's number the reporter is silent and any size of media is accepted.
TestResult test_media_silently() {
    // The number is swapped only for the duration of the test, so that later errors again carry
    // the number of the real one.
    const uint8_t own_number = std::exchange(test_number, self_sense_test);
    const TestResult result = test_media();
    test_number = own_number;
    return result;
}

void wait_for_new_media() {
    // The answer is thrown away. Reading it holds the test until the operator responds, and the
    // delay then gives the drive time with the new media.
    char answer[2];
    kolmu_read_answer(answer);
    kolmu_delay(insert_delay);
}

}  // namespace

TestResult eject_zip_media() {
    if (!begin_zip_test()) return test_failed;
    kolmu_print(MSG_PROGRESS, "Ejecting media...\r");
    if (zip_eject() != test_passed) return test_failed;
    kolmu_delay(eject_delay);
    return test_passed;
}

TestResult check_zip_media() {
    if (!begin_zip_test()) return test_failed;
    for (unsigned attempt = 1;; ++attempt) {
        const std::optional<bool> present = zip_media_present();
        // An empty result means the drive stayed busy, which is already reported, so no prompt
        // follows.
        if (!present) return test_failed;
        // The last attempt reports its errors and decides the result. With zip_retests at 2,
        // attempts 1 and 2 may end in a prompt and attempt 3 is final; with 0, the first one is.
        if (attempt > settings.zip_retests)
            return *present ? test_media() : report_test_error(Error::no_zip_media, attempt);

        if (*present) {
            if (test_media_silently() == test_passed) return test_passed;
            kolmu_print(MSG_DETAIL, "WARNING #%u: ZIP Media defective\n", attempt);
            // A failed eject ends the test here, before the operator is told to remove the media.
            if (eject_zip_media() != test_passed) return test_failed;
            kolmu_print(MSG_PROMPT,
                        "DIRECTIONS:    (1) Remove ejected media from drive.\n"
                        "               (2) Insert NEW media.\n"
                        "               (3) Press ENTER when ready.\n");
        } else {
            kolmu_print(MSG_DETAIL, "WARNING #%u: ZIP Media not present\n", attempt);
            kolmu_print(MSG_PROMPT, "Insert media and press ENTER\n");
        }
        wait_for_new_media();
    }
}
