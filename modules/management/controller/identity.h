// What every management controller tells about itself.
#pragma once

#include <optional>

#include "common/allowed_list.h"

// The first four data bytes of the reply to "get device ID".
struct DeviceId {
    uint8_t id, revision, firmware_high, firmware_low;

    static DeviceId from(const uint8_t* data) { return {data[0], data[1], data[2], data[3]}; }
    uint16_t firmware() const { return firmware_high << 8 | firmware_low; }
};

// Reports its own failure.
using ReadDeviceId = std::optional<DeviceId> (*)();

struct IdentityCheck {
    enum class Field : uint8_t { id, revision, firmware };

    Field field;
    AllowedListCheck lists;
};

// Holds one field against the package's lists. The controller is asked only when there is exactly one list.
TestResult check_identity(const IdentityCheck& check, ReadDeviceId read_device_id);

// Shows the first data byte of the reply to "self test" when verbose, and says whether it means "passed".
bool self_test_good(uint8_t status);

// Judges the first data byte of the reply to "self test". `failure` gets that byte.
TestResult judge_self_test(uint8_t status, ErrorNumber failure);
