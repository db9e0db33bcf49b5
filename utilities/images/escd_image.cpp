#include "utilities/images/escd_image.h"

#include <algorithm>

#include "utilities/images/escd_bios.h"
#include "utilities/images/escd_layout.h"

namespace {

TestResult find_store(EscdStore& store) {
    if (!store.find_bios()) return report_test_error(Error::no_plug_and_play);
    if (const PnpStatus status = store.get_info()) return report_test_error(Error::escd_info_failed, status);
    return test_passed;
}

// The BIOS may take more than the ESCD's size in one write.
uint16_t buffer_size(const EscdStore& store) { return std::max(store.size, store.least_write_size); }

}  // namespace

TestResult save_escd_image() {
    ImageFile image(escd_kind);
    EscdStore store{};
    FarBuffer buffer;
    if (!image.name_for_save() || find_store(store) != test_passed) return test_failed;
    if (!buffer.allocate(buffer_size(store))) return report_test_error(Error::out_of_memory);
    if (const PnpStatus status = store.read(buffer.start()))
        return report_test_error(Error::escd_read_failed, status);
    image.trace_name();
    return image.write(buffer.start(), store.size);
}

// An image from a board with a smaller store is followed by zeros. One that is not a whole ESCD never
// reaches the store: the BIOS would keep it, and nothing could read it back.
TestResult load_escd_from(ImageFile& image) {
    EscdStore store{};
    if (!image.check_extension() || !image.locate() || find_store(store) != test_passed) return test_failed;
    if (buffer_size(store) > sizeof escd_copy) return report_test_error(Error::out_of_memory);
    if (!image.open()) return test_failed;
    std::fill_n(escd_copy, buffer_size(store), 0);
    const int count = image.file().read(escd_copy, store.size);
    if (count <= 0 || !escd_is_whole({escd_copy, static_cast<size_t>(count)}))
        return report_test_error(Error::read_failed, image.name());
    if (const PnpStatus status = store.write(to_far(escd_copy)))
        return report_test_error(Error::escd_write_failed, status);
    return test_passed;
}
