#include "utilities/cfgimg/bios_defaults.h"

#include "build_settings.h"
#include "utilities/images/board_bios.h"
#include "utilities/images/messages.h"

namespace {

constexpr FarPtr guard_byte(0x40, 0x12);
constexpr uint16_t work_bytes = 8196;  // the BIOS wants them aligned to 4, as every far block is

}  // namespace

TestResult bios_force_defaults(Reset store) {
    FarBuffer work;
    if (!work.allocate(work_bytes)) return report_test_error(Error::out_of_memory);
    Registers registers(bios_load_defaults);
    registers.cl = store == Reset::cmos;
    registers.ch = store == Reset::escd;
    registers.es = work.start().segment;
    registers.di = work.start().offset;
    registers.ebx = settings::defaults_guard_ebx;
    registers.edx = settings::defaults_guard_edx;

    const uint8_t found = far_read_byte(guard_byte);
    far_write_byte(guard_byte, settings::defaults_guard_byte);
    const bool done = call_board_bios(registers);
    far_write_byte(guard_byte, found);
    return done ? test_passed : report_test_error(Error::force_defaults_failed);
}
