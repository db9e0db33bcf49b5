// The errors that have the same number in fpcheck and fpccheck.
#pragma once

#include "common/errors.h"
#include "common/operator.h"

// Numbers the errors and gives most of them their text in panel_messages, which a program joins
// with a table of its own. The numbers are fixed by hand, and the arguments of report_test_error
// must follow the % fields of the text. A number added here must not collide with those that a
// program defines for itself, such as 5 and 21 to 23 in fpcheck.
enum class PanelError {
    invalid_test = 0,
    missing_parameter = 1,
    // fpcheck's text takes the stage as a word, then the command, the address and the code.
    message_failed = 2,
    wrong_answer = 3,
    self_test_failed = 4,
    // The text takes the names of the two conflicting parameters.
    both_lists = 6,
    // The not_allowed texts take the number of the list entry, its value and the actual value; the
    // not_listed texts take just the actual value.
    id_not_allowed = 7,
    id_not_listed = 8,
    revision_not_allowed = 9,
    revision_not_listed = 10,
    firmware_not_allowed = 11,
    firmware_not_listed = 12,
    press_not_seen = 13,
    release_not_seen = 14,
    // Takes the LED name, the state it was given and the state shown, in that order.
    wrong_led_state = 15,
    // Named after the state that was found, not the one the test wanted; the same goes for
    // switch_open.
    switch_closed = 16,
    switch_open = 17,
    secure_mode_not_entered = 18,
    secure_mode_not_left = 19,
    // Takes five numbers: mask, expected value, the same masked, status, the same masked.
    wrong_chassis_status = 20,
};

// Each program words errors 2, 13, 14, 16 and 17 in its own way.
constexpr ErrorMessage panel_messages[] = {
    {PanelError::invalid_test, "Invalid test number."},
    {PanelError::missing_parameter, "Missing Configuration Parameter: '%s' from configuration file."},
    {PanelError::wrong_answer, wrong_answer_format},
    {PanelError::self_test_failed, "The self test result indicates failure: %2X\n"},
    {PanelError::both_lists,
     "Found both %s & %s\nThese parameters are mutually exclusive, configuration file may\n"
     "only have one or the other.\n"},
    {PanelError::id_not_allowed,
     "Detected that the Front Panel Controller ID number is in\n"
     "the FP_ID_NOT_ALLOWED list, specified in the configuration file.\n"
     "FP_ID_NOT_ALLOWED_%d: %xh\tActual ID: %xh"},
    {PanelError::id_not_listed,
     "Detected that the Front Panel ID number is\n"
     "not in the FP_ID_ALLOWED list, specified in the configuration file.\nActual ID: %xh"},
    {PanelError::revision_not_allowed,
     "Detected that the Front Panel Controller revision number is in\n"
     "the FP_REV_NOT_ALLOWED list, specified in the configuration file.\n"
     "FP_REV_NOT_ALLOWED_%d: %xh\tActual Revision: %xh"},
    {PanelError::revision_not_listed,
     "Detected that the Front Panel Revision number is\n"
     "not in the FP_REV_ALLOWED list, specified in the configuration file.\nActual Rev: %xh"},
    {PanelError::firmware_not_allowed,
     "Detected that the Front Panel Firmware revision number is in\n"
     "the FP_FIRMWARE_NOT_ALLOWED list, specified in the configuration file.\n"
     "FP_FIRMWARE_NOT_ALLOWED_%d: %xh\tActual Revision: %02xh"},
    {PanelError::firmware_not_listed,
     "Detected that the Front Panel Revision number is\n"
     "not in the FP_FIRMWARE_ALLOWED list, specified in the configuration file.\nActual Rev: %xh."},
    {PanelError::wrong_led_state,
     "The %s LED was turned %s. \nThe I2C Chassis Status indicated that it was %s."},
    {PanelError::secure_mode_not_entered, "System did not enter Secure Mode."},
    {PanelError::secure_mode_not_left, "System did not exit Secure Mode."},
    {PanelError::wrong_chassis_status,
     "Check Status compare mask is %Xh.\nExpected value is %Xh, with mask is %Xh.\n"
     "Chassis Status read is %Xh, with mask is %Xh."},
};
