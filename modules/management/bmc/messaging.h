// Requests to a management controller, with retries.
#pragma once

#include "common/errors.h"
#include "modules/management/bmc/ipmb.h"

enum class BmcResult : uint8_t {
    success = 0,
    send_failed = 1,
    receive_failed = 2,
    parse_failed = 3,
    refused = 5,  // by a TORVEK; bmc_completion_code says why
};

// The data of the last good reply.
extern uint8_t bmc_reply_data[64];

// The families of controllers differ in how a conversation recovers and in what it prints.
enum class Dialect : uint8_t {
    // Waits past stale replies and traces them; says so when a request cannot be sent.
    front_panel,
    // Waits past stale replies in silence.
    board,
    // A stale reply fails the attempt. Clears the BMC's flags before every send; dumps whole frames.
    hot_swap,
};

struct MessageRules {
    Dialect dialect;
    uint8_t net_function = ipmb_application;
    // The pause before each attempt but the first.
    std::span<const uint16_t> attempt_pauses_ms;
    // Keeps self-sense short on a board that lacks the controller.
    bool one_attempt_in_self_sense = false;
    // The pause after each failed try at handing the frame to the BMC; as many tries as pauses.
    std::span<const uint16_t> send_pauses_ms;
    // No further attempt follows when those tries have all failed.
    bool gives_up_unsent = false;
    // The pause after the frame was handed over, and one command that gets a further pause.
    uint16_t sent_pause_ms = 10;
    struct {
        uint8_t command;
        uint16_t pause_ms;
    } slow = {};
    uint8_t receive_tries = 1;
    bool clears_flags_after_reply = true;
    // With `verbose`, prints the ParseResult of a bad reply.
    bool traces_parse_result = false;
};

// Each module defines the rules of its ordinary commands.
extern const MessageRules message_rules;

// A bus controller of the host's own, for a board without a BMC.
struct DirectRoad {
    uint8_t own_address;
    // Sends `frame` and receives the reply, both with their address byte. Gives success, send_failed or
    // receive_failed.
    BmcResult (*transact)(Bytes frame, std::span<uint8_t> reply, size_t& reply_length);
};

// While this is set, requests take that road.
extern const DirectRoad* direct_road;

// For a command that has no reply. It succeeds once it is sent, whatever the controller does.
constexpr int no_reply = -1;

// Sends a request and fetches its reply, which must hold at least `reply_bytes` of data. Reports nothing.
BmcResult bmc_send_message(uint8_t address, uint8_t command, Bytes data = {}, int reply_bytes = no_reply,
                           const MessageRules& rules = message_rules);

// The format of error 2 in every module on this road.
constexpr char message_failure_format[] =
    "Failed while trying to %s message on the I2C bus.\nCommand(%X) sent to device at I2C address %X.";

// Reports error 2 with the stage that failed; for `refused`, error 25 with the completion code.
TestResult report_message_failure(BmcResult result, uint8_t address, uint8_t command);

// bmc_send_message, with a failure reported.
TestResult send_or_report(uint8_t address, uint8_t command, Bytes data = {}, int reply_bytes = no_reply);
