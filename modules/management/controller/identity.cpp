/*
 * Judges what a controller says about itself: one field of its device ID against the package's
 * lists, or its self-test status against the one good value. Reading the ID is left to the
 * caller's function, so the same checks serve different ways of reaching a controller.
 */
#include "modules/management/controller/identity.h"

namespace {

constexpr uint8_t self_test_passed = 0x55;

// The firmware revision joins two bytes, high byte first: 0x01 and 0x2A give 0x012A. The other
// fields are single bytes widened to 16 bits.
uint16_t field_of(DeviceId device, IdentityCheck::Field field) {
    switch (field) {
        case IdentityCheck::Field::id: return device.id;
        case IdentityCheck::Field::revision: return device.revision;
        default: return device.firmware();
    }
}

}  // namespace

TestResult check_identity(const IdentityCheck& check, ReadDeviceId read_device_id) {
    const AllowedList list = load_allowed_list(check.lists);
    // When the lists settle the result alone, a zeroed ID stands in and the controller is not
    // asked. An empty value can therefore only mean that reading failed, which read_device_id has
    // already reported.
    const std::optional<DeviceId> device = list.needs_value() ? read_device_id() : DeviceId{};
    if (!device) return test_failed;
    return judge_allowed_list(check.lists, list, field_of(*device, check.field));
}

bool self_test_good(uint8_t status) {
    trace("Self Test Status: %2X \n", status);
    // Exactly one value is good; anything else, 0 included, is a failure.
    return status == self_test_passed;
}

TestResult judge_self_test(uint8_t status, ErrorNumber failure) {
    return self_test_good(status) ? test_passed : report_test_error(failure, status);
}
