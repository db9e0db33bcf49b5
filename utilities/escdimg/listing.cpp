#include "utilities/escdimg/listing.h"

#include "common/operator.h"
#include "runtime/text.h"
#include "utilities/images/escd_bios.h"
#include "utilities/images/messages.h"

int lines_on_page;

namespace {

constexpr TestResult listing_complete = 1;

bool paging;

}  // namespace

std::optional<Bytes> escd_read() {
    EscdStore store{};
    if (!store.find_bios()) {
        print_message("Could not find a valid $PnP signature in BIOS.\n");
    } else if (const PnpStatus status = store.get_info()) {
        print_message("PnP Get ESCD Info Function returned an error of %X\n", status);
    } else if (store.size > sizeof escd_copy) {
        print_message("ESCD data block is %u bytes and is too large to store\n", store.size);
    } else if (const PnpStatus status = store.read(to_far(escd_copy))) {
        print_message("PnP Read ESCD Function returned an error value of %X\n", status);
    } else {
        return Bytes(escd_copy, store.size);
    }
    return {};
}

TestResult list_escd(Bytes escd, const EscdVisitor& visitor) {
    return escd_walk(escd, visitor) ? listing_complete : report_test_error(Error::read_failed, "ESCD");
}

void ask_about_paging() {
    kolmu_print(MSG_DETAIL, "\nDisable display scroll prompting if you use the /RR \n");
    kolmu_print(MSG_DETAIL, "flag to save ESCD text information to a file.\n\n");
    kolmu_print(MSG_PROMPT, "Do you want to be prompted to scroll display output? (Y/N)");
    char answer[3];
    kolmu_read_answer(answer, "YyNn");
    if (answer[0] != '\0') paging = to_upper(answer[0]) == 'Y';
}

bool pause_if_page_full() {
    if (!paging || lines_on_page < page_lines) return false;
    kolmu_print(MSG_PROMPT, "\n Press space bar to continue display:");
    wait_key();
    kolmu_print(MSG_PROGRESS, "\r%46s\r", "");
    return true;
}

void print_message(const char* format, ...) {
    if (pause_if_page_full()) lines_on_page = 1;
    va_list arguments;
    va_start(arguments, format);
    kolmu_print_list(MSG_PROGRESS, format, arguments);
    va_end(arguments);
    for (; *format != '\0'; ++format) lines_on_page += *format == '\n';
}
