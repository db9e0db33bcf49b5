// The errors that pbccheck and psccheck have in common.
#pragma once

#include "common/operator.h"
#include "modules/management/bmc/messaging.h"

enum class BoardError {
    invalid_test = 0,
    missing_parameter = 1,
    message_failed = 2,
    wrong_answer = 3,
    self_test_failed = 4,
    bmc_not_found = 5,
    both_lists = 6,
    id_not_allowed = 7,
    id_not_listed = 8,
    revision_not_allowed = 9,
    revision_not_listed = 10,
    firmware_not_allowed = 11,
    firmware_not_listed = 12,
    eeprom_mismatch = 13,
};

// Their entries for a message table, with the controller's initials in the texts.
// clang-format off
#define BOARD_ERROR_MESSAGES(NAME)                                                                     \
    {BoardError::invalid_test, "Invalid test number."},                                                \
    {BoardError::missing_parameter, "Missing Configuration Parameter: '%s'"},                          \
    {BoardError::message_failed, message_failure_format},                                              \
    {BoardError::wrong_answer, wrong_answer_format},                                                   \
    {BoardError::self_test_failed, "The self test result indicates failure: %2X"},                     \
    {BoardError::bmc_not_found, "Baseboard Management Controller Not Found"},                          \
    {BoardError::both_lists,                                                                           \
     "Found both %s & %s\nThese parameters are mutually exclusive, configuration file may\n"           \
     "only have one or the other."},                                                                   \
    {BoardError::id_not_allowed,                                                                       \
     "Detected that the " NAME " ID number is in\n"                                                    \
     "the " NAME "_ID_NOT_ALLOWED list, specified in the configuration file.\n"                        \
     NAME "_ID_NOT_ALLOWED_%d: %xh\tActual ID: %xh"},                                                  \
    {BoardError::id_not_listed,                                                                        \
     "Detected that the " NAME " ID number is\n"                                                       \
     "not in the " NAME "_ID_ALLOWED list, specified in the configuration file.\nActual ID: %xh"},     \
    {BoardError::revision_not_allowed,                                                                 \
     "Detected that the " NAME " chip revision number is in\n"                                         \
     "the " NAME "_CHIP_REV_NOT_ALLOWED list, specified in the configuration file.\n"                  \
     NAME "_CHIP_REV_NOT_ALLOWED_%d: %xh\tActual Revision: %xh"},                                      \
    {BoardError::revision_not_listed,                                                                  \
     "Detected that the " NAME " chip Revision number is\n"                                            \
     "not in the " NAME "_CHIP_REV_ALLOWED list, specified in the configuration file.\n"               \
     "Actual Rev: %xh"},                                                                               \
    {BoardError::firmware_not_allowed,                                                                 \
     "Detected that the " NAME " Firmware revision number is in\n"                                     \
     "the " NAME "_FIRMWARE_NOT_ALLOWED list, specified in the configuration file.\n"                  \
     NAME "_FIRMWARE_NOT_ALLOWED_%d: %xh\tActual Revision: %02xh"},                                    \
    {BoardError::firmware_not_listed,                                                                  \
     "Detected that the " NAME " Revision number is\n"                                                 \
     "not in the " NAME "_FIRMWARE_ALLOWED list, specified in the configuration file.\n"               \
     "Actual Rev: %xh."},                                                                              \
    {BoardError::eeprom_mismatch, NAME " EEPROM Error at address %02Xh.\nExpected: %02Xh,  Actual: %02Xh"}
// clang-format on
