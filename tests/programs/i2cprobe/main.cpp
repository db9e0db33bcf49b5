// A module that shows what the frame routines and the panel's bus driver give.

#include "modules/management/pcf8584/oem_frame.h"
#include "modules/management/pcf8584/panel_bus.h"
#include "runtime/format.h"

const ErrorReporter error_reporter = {};

namespace {

void show(const char* title, std::span<const uint8_t> bytes) {
    // The title is itself the format text, so a title with a percent sign would need it doubled.
    kolmu_print(MSG_PROGRESS, title);
    for (const uint8_t byte : bytes) kolmu_print(MSG_PROGRESS, " %X", byte);
}

TestResult build_requests() {
    constexpr uint8_t data[] = {0x11, 0x22};
    show("short", oem_build_frame(BP0_ADDR, {0xE903}, data, OemForm::short_form, 0x20));
    show(", long", oem_build_frame(BP0_ADDR, {0xE803}, data, OemForm::long_form));
    return test_passed;
}

// The reply's bytes are the parameters "byte_0" and on.
TestResult parse_reply() {
    uint8_t reply[16];
    size_t size = 0;
    // The size is tested first, so a full buffer ends the loop before another key is asked for.
    // The first missing key ends it too: with byte_0, byte_1 and byte_3 given, the reply has two
    // bytes.
    for (uint16_t byte; size < sizeof reply && kolmu_param_int(ShortText("byte_%d", size), byte);)
        reply[size++] = byte;
    const OemReplyStatus status = oem_parse_reply({reply, size});
    kolmu_print(MSG_PROGRESS, "result %d form %X ends %X %X header %X command %X", int(status.result),
                int(status.form), status.first_byte, status.last_byte, status.header_checksum,
                status.command_word);
    show(" status", status.status_bytes);
    show(" data", status.data);
    kolmu_print(MSG_PROGRESS, "\n");
    return test_passed;
}

TestResult send_nothing() {
    kolmu_print(MSG_PROGRESS, "init %X", fpbus_init());
    kolmu_print(MSG_PROGRESS, " empty %X", int(fpbus_send_frame({}, 100)));
    // The null pointer is harmless only as long as the driver settles a count below one before it
    // reads any data.
    for (const int count : {-1, 0})
        kolmu_print(MSG_PROGRESS, " count %d: %X", count, int(fpbus_send(BP0_ADDR | 1, nullptr, count, 100)));
    return test_passed;
}

// Each of these tests passes whatever the routines answer, so the printed text, and not the exit
// code, carries the outcome.
constexpr Test tests[] = {{1, build_requests}, {2, parse_reply}, {3, send_nothing}};

}  // namespace

int main() {
    kolmu_register(no_cleanup);
    return run_tests({.tests = tests, .exit_rule = ExitRule::last_result});
}
