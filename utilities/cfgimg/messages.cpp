#include "utilities/images/messages.h"

namespace {

constexpr ErrorMessage own_messages[] = {
    {Error::limits_read_failed, "Error reading system limits area.\nBIOS INT 15 call returned AH=0x%02X"},
    {Error::limits_write_failed, "Error writing system limits area.\nBIOS INT 15 call returned AH=0x%02X"},
    {Error::force_defaults_failed,
     "\"Force CMOS Defaults and/or Clear ESCD\" call failed or is not\nsupported by this BIOS."},
    {Error::gpnv_info_failed,
     "Error reading DMI SCSI configuration area.\nDMI function 55 call returned AH=0x%02X"},
    {Error::no_dms_area, "Error finding DMI SCSI information.\nNo valid handle was found."},
    {Error::no_room_for_dms, "Memory allocation error.  Failed to malloc() %d bytes."},
    {Error::gpnv_access_failed, "An error occured when accessing the GPNV.\nThe BIOS returned error %02X."},
};

constexpr auto error_message_table = join_messages(image_messages, own_messages);

}  // namespace

const ErrorReporter error_reporter = {
    .module_number = 0x001,
    .messages = error_message_table,
    .message_size = 1024,
    .print_block = print_error_block_with_version,
};
