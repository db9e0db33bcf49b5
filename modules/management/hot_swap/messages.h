// The errors that hsccheck and bpcheck share.
#pragma once

#include "common/errors.h"
#include "common/operator.h"

// Numbers the errors of the hot-swap tests and words them in hot_swap_messages, all but
// message_failed. checks.cpp reports through these numbers, and its arguments must follow the %
// fields of the text in order and type. The numbers differ from those of PanelError: both_lists is
// 5 here and 6 there. fpcheck/messages.h also declares a global enum named Error, so one source
// file cannot include both headers.
enum class Error {
    invalid_test = 0,
    missing_parameter = 1,
    // Has no text in hot_swap_messages, so a program that reports it must bring its own.
    message_failed = 2,
    wrong_answer = 3,
    // Takes the result of the self test as one number, printed in hex.
    self_test_failed = 4,
    // Takes the names of the two parameters that exclude each other.
    both_lists = 5,
    // This and the other not_allowed texts take the entry's number in the list, the listed value
    // and the actual value.
    id_not_allowed = 6,
    // This and the other not_listed texts take the actual value alone, as there is no single entry
    // to name.
    id_not_listed = 7,
    revision_not_allowed = 8,
    revision_not_listed = 9,
    firmware_not_allowed = 10,
    firmware_not_listed = 11,
    boot_not_allowed = 12,
    boot_not_listed = 13,
    // Takes slot, address, expected ID and actual ID; the address is printed in hex and the rest
    // in decimal.
    wrong_scsi_id = 14,
    // Takes the supply number and then two ready-made words, not status codes.
    wrong_supply_status = 15,
    // This and wrong_slot_count take the expected and the actual number, both printed in decimal.
    wrong_supply_count = 16,
    wrong_slot_count = 17,
    // Takes a backplane character, the slot and two words for the presence.
    wrong_drive_presence = 18,
    // Takes the address and two checksums, which are printed with four hex digits.
    wrong_firmware_checksum = 19,
};

// Each program words error 2 in its own way.
constexpr ErrorMessage hot_swap_messages[] = {
    {Error::invalid_test, "Invalid test number."},
    {Error::missing_parameter, "Missing Configuration Parameter: '%s' from cfg file."},
    {Error::wrong_answer, wrong_answer_format},
    {Error::self_test_failed, "The self test result indicates failure: %2X"},
    {Error::both_lists,
     "Found both %s & %s\nThese parameters are mutually exclusive, configuration file may\n"
     "only have one or the other.\n"},
    {Error::id_not_allowed,
     "Detected that the Hot Swap Backplane controller ID number is in\n"
     "the HS_ID_NOT_ALLOWED list, specified in the configuration file.\n"
     "HS_ID_NOT_ALLOWED_%d: %xh\tActual ID: %xh"},
    {Error::id_not_listed,
     "Detected that the Hot-Swap Backplane ID number is\n"
     "not in the HS_ID_ALLOWED list, specified in the configuration file.\nActual ID: %xh"},
    {Error::revision_not_allowed,
     "Detected that the Hot-Swap Backplane Controller revision number is in\n"
     "the HS_CHIP_REV_NOT_ALLOWED list, specified in the configuration file.\n"
     "HS_CHIP_REV_NOT_ALLOWED_%d: %xh\tActual Revision: %xh"},
    {Error::revision_not_listed,
     "Detected that the Hot-Swap Backplane Revision number is\n"
     "not in the HS_CHIP_REV_ALLOWED list, specified in the configuration file.\nActual Rev: %xh"},
    {Error::firmware_not_allowed,
     "Detected that the Hot-Swap Backplane Firmware revision number is in\n"
     "the HS_FIRMWARE_NOT_ALLOWED list, specified in the configuration file.\n"
     "HS_FIRMWARE_NOT_ALLOWED_%d: %xh\tActual Revision: %02xh"},
    {Error::firmware_not_listed,
     "Detected that the Hot-Swap Backplane Revision number is\n"
     "not in the HS_FIRMWARE_ALLOWED list, specified in the configuration file.\nActual Rev: %xh."},
    {Error::boot_not_allowed,
     "Detected that the Hot-Swap Boot Firmware revision number is in\n"
     "the HS_BOOT_NOT_ALLOWED list, specified in the configuration file.\n"
     "HS_BOOT_NOT_ALLOWED_%d: %xh\tActual Revision: %02xh"},
    {Error::boot_not_listed,
     "Detected that the Hot-Swap Boot Revision number is\n"
     "not in the HS_BOOT_ALLOWED list, specified in the configuration file.\nActual Rev: %xh."},
    {Error::wrong_scsi_id,
     "SCSI Drive ID Mismatch for slot %02d at address %02Xh.\nExpected ID: %02d  Actual ID: %02d"},
    {Error::wrong_supply_status,
     "Power Supply Status Error.\nPower Supply Number: %02d\nExpected Status: %s  Actual Status: %s"},
    {Error::wrong_supply_count,
     "Power Supply Configuration Error.\nExpected Number: %02d  Actual Number: %02d"},
    {Error::wrong_slot_count, "Device Slot Configuration Error.\nExpected Number: %02d  Actual Number: %02d"},
    {Error::wrong_drive_presence,
     "SCSI_%c Configuration Error for Slot %02d.\nExpected Status: %s,  Actual Status: %s"},
    {Error::wrong_firmware_checksum,
     "Firmware Checksum Error at address %02Xh.\nExpected Checksum: %04X,  Actual Checksum: %04X"},
};
