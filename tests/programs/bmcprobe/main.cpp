// A module that sends the BMC any command ("/c") and prints the start of the reply buffer.

#include "modules/management/bmc/commands.h"
#include "runtime/clock.h"

const SmicRules smic_rules = {.pause = wait_ms, .command_tries = 2};
const ErrorReporter error_reporter = {};

int main() {
    kolmu_register(no_cleanup);
    uint16_t command = 0;
    kolmu_switch_int("/c", command);
    constexpr uint8_t data[] = {0xD0, 0xD1, 0xD2, 0xD3};
    const bool done = bmc_command(command, data);
    for (const uint8_t byte : Bytes(bmc_reply_data, 6)) kolmu_print(MSG_PROGRESS, "%X ", byte);
    return passed_if(done);
}
