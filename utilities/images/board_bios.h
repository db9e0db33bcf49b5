// The board BIOS's services on interrupt 15h. They report a failure with the carry flag and a code in AH.
#pragma once

#include "common/system_services.h"

// Values of AX.
enum BoardBiosFunction : uint16_t {
    bios_read_eisa_slot = 0xD800,
    bios_read_eisa_function = 0xD801,
    bios_clear_eisa_memory = 0xD802,
    bios_write_eisa_slot = 0xD803,
    bios_drive_table = 0xDA04,
    bios_get_old_id = 0xDA05,
    bios_ethernet_address = 0xDA07,
    bios_configuration_area = 0xDA20,
    bios_load_defaults = 0xDA29,
    bios_get_id = 0xDA8C,
};

// False when the BIOS set the carry flag.
inline bool call_board_bios(Registers& registers) {
    call_system_services(registers);
    return !registers.carry();
}
