// cfgimg: saves, restores and compares what the BIOS keeps, and decides whether the BIOS needs flashing.

#include "runtime/text.h"
#include "utilities/cfgimg/bios_defaults.h"
#include "utilities/cfgimg/tests.h"
#include "utilities/images/bios_id.h"
#include "utilities/images/escd_image.h"
#include "utilities/images/frame.h"
#include "utilities/images/generated_name.h"

namespace {

constexpr const char* extensions[] = {".CMS", ".ECU", ".KFG", ".UDD", ".SCZ", ".LCD", ".LMT"};

TestResult restore_escd_image() {
    return ImageFile(escd_kind).restore_with([](ImageFile& image) {
        return same_text(image.name(), "CLEAR") ? bios_force_defaults(Reset::escd) : load_escd_from(image);
    });
}

constexpr Test tests[] = {
    {0, cfg_self_sense},
    {1, restore_ecu_image},
    {2, show_cmos},
    {3, save_cmos_image},
    {4, restore_cmos_image},
    {5, compare_cmos_image},
    {6, save_ecu_image},
    {7, restore_ecu_with_address},
    {8, save_udd_image},
    {9, restore_udd_image},
    {10, show_bios_id},
    {11, check_bios_id},
    {12, check_bios_version},
    {13, save_escd_image},
    {14, restore_escd_image},
    {15, advance_clock},
    {16, [] { return save_scsi_area(1); }},
    {17, [] { return restore_scsi_area(1); }},
    {18, [] { return save_scsi_area(2); }},
    {19, [] { return restore_scsi_area(2); }},
    {20, save_lcd_area},
    {21, restore_lcd_area},
    {22, save_limits_area},
    {23, restore_limits_area},
    {24, save_dms_image},
    {25, restore_dms_image},
};

}  // namespace

const std::span<const char* const> generated_extensions = extensions;

int main() { return run_image_utility({.build_date = "Thu Jun 12 08:48:40 1997", .tests = tests}); }
