// The request and reply frames that the management controllers exchange on the I2C bus.
#pragma once

#include "modules/management/bmc/smic.h"

constexpr uint8_t BMC_REQ_ADDR = 0x20;

// Network function and LUN of a request. Its reply carries the next function and LUN 2.
constexpr uint8_t ipmb_application = 0x18;
constexpr uint8_t ipmb_firmware_transfer = 0x20;

// The BMC forwards no more than this.
constexpr size_t ipmb_longest_request_data = 8;

struct IpmbRequest {
    uint8_t address;
    uint8_t net_function;
    uint8_t requester;
    uint8_t sequence;
    uint8_t command;
};

// A request as it goes on the bus, the controller's address first.
struct IpmbFrame {
    uint8_t bytes[7 + ipmb_longest_request_data];
    size_t length;

    Bytes view() const { return {bytes, length}; }
};

// A reply as it came off the bus: the address it was sent to, and the bytes behind that.
struct IpmbReply {
    uint8_t receiver;
    Bytes bytes;

    // One that is too short to carry a sequence number does not count as stale.
    bool is_stale(const IpmbRequest& request) const;
    uint8_t sequence() const;
    // Only of a reply that bmc_parse_reply has found good.
    Bytes data() const;
};

enum class ParseResult : uint8_t {
    good = 0,
    bad_header = 1,
    bad_net_function = 2,
    bad_checksum = 4,
    too_short = 5
};

IpmbFrame bmc_build_request(const IpmbRequest& request, Bytes data);

// A reply with fewer than `data_bytes` of data is too short.
ParseResult bmc_parse_reply(const IpmbReply& reply, const IpmbRequest& request, size_t data_bytes,
                            bool firmware_replies_allowed);
