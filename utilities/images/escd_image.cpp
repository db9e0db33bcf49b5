#include "utilities/images/escd_image.h"

#include <algorithm>

#include "utilities/images/escd_bios.h"

namespace {

TestResult prepare(EscdStore& store, FarBuffer& buffer) {
    if (!store.find_bios()) return report_test_error(Error::no_plug_and_play);
    if (const PnpStatus status = store.get_info()) return report_test_error(Error::escd_info_failed, status);
    if (!buffer.allocate(std::max(store.size, store.least_write_size)))
        return report_test_error(Error::out_of_memory);
    return test_passed;
}

}  // namespace

TestResult save_escd_image() {
    ImageFile image(escd_kind);
    EscdStore store{};
    FarBuffer buffer;
    if (!image.name_for_save() || prepare(store, buffer) != test_passed) return test_failed;
    if (const PnpStatus status = store.read(buffer.start()))
        return report_test_error(Error::escd_read_failed, status);
    image.trace_name();
    return image.write(buffer.start(), store.size);
}

// An image from a board with a smaller store is followed by zeros.
TestResult load_escd_from(ImageFile& image) {
    EscdStore store{};
    FarBuffer buffer;
    if (!image.check_extension() || !image.locate() || prepare(store, buffer) != test_passed || !image.open())
        return test_failed;
    if (image.file().read(buffer.start(), store.size) <= 0)
        return report_test_error(Error::read_failed, image.name());
    if (const PnpStatus status = store.write(buffer.start()))
        return report_test_error(Error::escd_write_failed, status);
    return test_passed;
}
