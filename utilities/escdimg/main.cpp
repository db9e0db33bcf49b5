// escdimg: saves, restores and lists the Plug and Play BIOS's extended system configuration data.

#include "utilities/escdimg/listing.h"
#include "utilities/images/bios_id.h"
#include "utilities/images/escd_image.h"
#include "utilities/images/frame.h"
#include "utilities/images/generated_name.h"

namespace {

constexpr const char* extensions[] = {".CMS", ".ECU", ".KFG", ".UDD", ".SCZ", ".LCD"};

TestResult restore_escd_image() { return ImageFile(escd_kind).restore_with(load_escd_from); }

constexpr Test tests[] = {
    {0, cfg_self_sense}, {1, save_escd_image}, {2, restore_escd_image}, {3, escd_dump}, {4, escd_summary},
};

}  // namespace

const std::span<const char* const> generated_extensions = extensions;

const ErrorReporter error_reporter = {.module_number = 0x001, .messages = image_messages};

int main() {
    return run_image_utility(
        {.build_date = "Fri Dec 29 15:50:52 1995", .tests = tests, .invalid_test = escd_dump});
}
