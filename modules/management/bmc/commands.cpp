/*
 * Sends a command to the BMC over the SMM stream and fetches its answer. bmc_command looks up how
 * many data and answer bytes the command has, cuts the data to that, then repeats write and read
 * until an answer has come and the stream is ready. The answer is left in bmc_reply_data.
 */
#include "modules/management/bmc/commands.h"

#include <algorithm>

namespace {

constexpr uint16_t retry_pause_ms = 10;

// Whatever the caller gives, the data of this command is the BMC's own address.
constexpr uint8_t bmc_address_command = 0x10;

// As answer_bytes this picks the read of a whole message, whereas the 16 of command 25h picks a
// read by byte count.
constexpr uint8_t whole_message = 0xFF;

struct Layout {
    uint8_t command;
    uint8_t data_bytes;
    uint8_t answer_bytes;  // at most
};

// Any other command has neither data nor an answer.
constexpr Layout layouts[] = {
    {bmc_get_device_id, 0, whole_message},
    {0x04, 0, whole_message},
    {bmc_address_command, 1, 0},
    {0x11, 0, whole_message},
    {0x1A, 2, 0},
    {0x1B, 1, 1},
    {bmc_write_event_byte, 1, 0},
    {bmc_read_event_byte, 0, whole_message},
    {0x24, 2, 0},
    {0x25, 0, 16},
    {0x26, 3, 0},
    {0x27, 2, 1},
    {0x28, 2, 0},
    {0x29, 1, 1},
    {0x2B, 1, 1},
    {0x2D, 1, 1},
    {bmc_clear_message_flags, 1, 0},
    {bmc_get_message_flags, 0, 1},
    {0x3E, 3, 0},
    {0x3F, 0, 4},
};

Layout layout_of(uint8_t command) {
    if (command == bmc_read_event_byte && smic_rules.reads_event_byte_alone) return {command, 0, 1};
    const Layout* layout = std::ranges::find(layouts, command, &Layout::command);
    return layout == std::end(layouts) ? Layout{command, 0, 0} : *layout;
}

bool read_answer(uint8_t most) {
    if (most == 0) return true;
    SmicMessage answer;
    if (!(most == whole_message ? smic_smm_read(answer) : smic_smm_read_bytes(answer, most))) return false;
    std::ranges::copy(answer.view(), bmc_reply_data);
    return true;
}

}  // namespace

bool bmc_command(uint8_t command, Bytes data) {
    const Layout layout = layout_of(command);
    if (command == bmc_address_command) data = {&BMC_REQ_ADDR, 1};
    // Surplus data is dropped and missing data is not made up: three bytes given for 1Bh go out as
    // one.
    data = data.first(std::min<size_t>(data.size(), layout.data_bytes));
    for (int tries = 0; tries < smic_rules.command_tries; ++tries) {
        smic_write_command(command, data);
        // Kept apart from the condition below, so that the answer is read even when the stream
        // then turns out not to be ready.
        const bool answered = read_answer(layout.answer_bytes);
        if (smic_stream_ready(SmicStream::smm) && answered) return true;
        smic_rules.pause(retry_pause_ms);
    }
    return false;
}
