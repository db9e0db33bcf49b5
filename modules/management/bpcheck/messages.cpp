/*
 * Adds the text for a failed bus message to the messages shared by the hot-swap tests and hands
 * the joined table to the error reporter.
 */
#include "modules/management/hot_swap/messages.h"

namespace {

// The conversions must keep the order in which report_failure passes its arguments: stage,
// command, address, code, text.
constexpr ErrorMessage own_messages[] = {
    {Error::message_failed,
     "Failed while trying to %s message on the I2C bus.\nCommand(%X) sent to device at I2C address %X.\n"
     "Error Code(%d): %s."},
};

constexpr auto error_message_table = join_messages(hot_swap_messages, own_messages);

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x06E, .messages = error_message_table, .print_block = print_error_block_with_version};
