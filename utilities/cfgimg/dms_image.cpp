// The .DMS image: the general-purpose non-volatile area that holds the DMI SCSI information.

#include <algorithm>

#include "common/pnp_bios.h"
#include "common/version.h"
#include "utilities/cfgimg/tests.h"
#include "utilities/images/image_file.h"

namespace {

LIBRARY_VERSION_TEXT const char dmi_library_version[] = "version_number=1.02";

constexpr ImageKind dms_kind = {".DMS", "dms_config_file", "dms_data_file"};

// The area has no name; it is known by its size.
constexpr uint16_t dms_bytes = 0x070C;

struct DmsArea {
    uint16_t handle;
    GpnvInfo info;
};

TestResult find_area(DmsArea& area) {
    uint16_t next = first_handle;
    // A chain with more links than there are handles is a circle.
    for (uint16_t links = 0; links < no_more_handles; ++links) {
        area.handle = next;
        if (const PnpStatus status = gpnv_get_info(next, area.info))
            return report_test_error(Error::gpnv_info_failed, status);
        trace_progress("current handle:%x   GPNVSIZE:%x  \n", area.handle, area.info.area_size);
        if (area.handle == no_more_handles) break;
        if (area.info.area_size == dms_bytes) return test_passed;
    }
    return report_test_error(Error::no_dms_area);
}

TestResult allocate_for(const DmsArea& area, FarBuffer& buffer) {
    const uint16_t bytes = std::max(area.info.buffer_size, dms_bytes);
    return buffer.allocate(bytes) ? test_passed : report_test_error(Error::no_room_for_dms, bytes);
}

TestResult check_access(PnpStatus status) {
    return status == pnp_ok ? test_passed : report_test_error(Error::gpnv_access_failed, status);
}

TestResult read_area(const DmsArea& area, FarBuffer& buffer) {
    if (allocate_for(area, buffer) != test_passed) return test_failed;
    uint16_t lock = gpnv_no_lock;
    return check_access(gpnv_read(area.handle, buffer.start(), lock, area.info.gpnv_selector));
}

TestResult load_area_from(ImageFile& image) {
    DmsArea area{};
    FarBuffer contents, old_contents;
    if (!image.find_and_open() || find_area(area) != test_passed ||
        allocate_for(area, contents) != test_passed || !image.read_exactly(contents.start(), dms_bytes) ||
        read_area(area, old_contents) != test_passed)
        return test_failed;
    return check_access(gpnv_write(area.handle, contents.start(), gpnv_no_lock, area.info.gpnv_selector));
}

}  // namespace

TestResult save_dms_image() {
    DmsArea area{};
    FarBuffer contents;
    ImageFile image(dms_kind);
    if (find_area(area) != test_passed || read_area(area, contents) != test_passed || !image.name_for_save())
        return test_failed;
    trace_progress("Writing to file....\n");
    return image.write(contents.start(), dms_bytes);
}

TestResult restore_dms_image() { return ImageFile(dms_kind).restore_with(load_area_from); }
