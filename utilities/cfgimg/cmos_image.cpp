// The .CMS image: the CMOS as lines of sixteen hexadecimal bytes.

#include <algorithm>

#include "common/parameters.h"
#include "common/ranges.h"
#include "common/system_ports.h"
#include "runtime/text.h"
#include "utilities/cfgimg/bios_defaults.h"
#include "utilities/cfgimg/rtc.h"
#include "utilities/cfgimg/tests.h"
#include "utilities/images/image_file.h"

namespace {

constexpr ImageKind cmos_kind = {".CMS", "cmos_config_file", "cmos_data_file"};

constexpr size_t cmos_bytes = 0x80;  // bit 7 of an index is the NMI mask
constexpr size_t bytes_per_line = 16;

constexpr uint8_t first_setting = 0x10;
constexpr uint8_t extended_memory = 0x17;
constexpr uint8_t checksum_high = 0x2E;
constexpr uint8_t checksum_low = 0x2F;
constexpr uint8_t extended_memory_found = 0x30;
constexpr uint8_t post_flags = 0x33;
constexpr uint8_t post_flag_that_varies = 0x10;

using Cmos = std::array<uint8_t, cmos_bytes>;
using Line = char[bytes_per_line * 3 + 1];

// The last index, as the package has it, and the bytes of the whole lines that this makes.
uint16_t AT_cmos_size;
size_t image_bytes;

// An index of 80h or above would set the NMI mask and reach the index 80h below it, so an image would write
// the clock and the settings a second time. A size short of a whole line gives an image of nothing.
bool check_cmos_size() {
    const bool found = kolmu_param_int("AT_cmos_size", AT_cmos_size, Radix::decimal);
    if (!found || !span_fits(bytes_per_line - 1, AT_cmos_size, cmos_bytes)) {
        report_test_error(Error::missing_parameter, "AT_CMOS_SIZE");
        return false;
    }
    image_bytes = (AT_cmos_size + 1) / bytes_per_line * bytes_per_line;
    return true;
}

// The clock's date and time come from one whole read of them, so that an update falling in the middle cannot
// give a date that the clock never held.
Cmos read_cmos() {
    Cmos cmos{};
    for (size_t index = 0; index < image_bytes; ++index) cmos[index] = cmos_read(index);
    ClockRegisters clock;
    read_clock_registers(clock);
    const auto place = [&](uint8_t index, uint8_t value) {
        if (index < image_bytes) cmos[index] = value;
    };
    place(rtc_seconds, clock.second);
    place(rtc_minutes, clock.minute);
    place(rtc_hours, clock.hour);
    place(rtc_weekday, clock.weekday);
    place(rtc_day, clock.day);
    place(rtc_month, clock.month);
    place(rtc_year, clock.year);
    place(rtc_century, clock.century);
    return cmos;
}

void format_line(const Cmos& cmos, size_t start, Line& line) {
    for (size_t i = 0; i < bytes_per_line; ++i)
        format_text(std::span(line).subspan(i * 3), " %2.2X", cmos[start + i]);
}

void print_lines(const Cmos& cmos) {
    for (size_t start = 0; start < image_bytes; start += bytes_per_line) {
        Line line;
        format_line(cmos, start, line);
        kolmu_print(MSG_PROGRESS, "%s\n", line);
    }
}

TestResult write_lines(const ImageFile& image, const Cmos& cmos) {
    char text[cmos_bytes / bytes_per_line * (sizeof(Line) + 2)] = "";
    for (size_t start = 0; start < image_bytes; start += bytes_per_line) {
        Line line;
        format_line(cmos, start, line);
        append_text(text, line);
        append_text(text, "\r\n");
    }
    return image.write(to_far(text), strlen(text));
}

// So that two boards with the same settings give the same image.
void make_canonical(Cmos& cmos) {
    std::fill_n(cmos.begin(), rtc_hours_alarm + 1, 0);
    cmos[rtc_status_a] = rtc_a_normal_rate;
    cmos[rtc_status_b] = rtc_b_24_hours;
    cmos[rtc_status_c] = 0;
    cmos[rtc_status_d] = rtc_d_battery_good;
    std::copy_n(&cmos[extended_memory], 2, &cmos[extended_memory_found]);
    uint16_t sum = 0;
    for (size_t index = first_setting; index < checksum_high; ++index) sum += cmos[index];
    cmos[checksum_high] = sum >> 8;
    cmos[checksum_low] = sum;
}

constexpr char end_of_text = 0x1A;  // Ctrl-Z, behind which some DOS editors leave anything

// Fields of one or two hexadecimal digits with white space between them, and nothing but white space behind
// the last. A single digit at the very end is what is left of a file that was cut.
bool parse_fields(const char* text, Cmos& cmos) {
    for (size_t index = 0; index < image_bytes; ++index) {
        while (is_white_space(*text)) ++text;
        const char* field = text;
        const auto value = scan_digits(text, 16);
        const size_t digits = text - field;
        if (!value || digits > 2 || !(is_white_space(*text) || (*text == '\0' && digits == 2))) return false;
        cmos[index] = *value;
    }
    while (is_white_space(*text)) ++text;
    return *text == '\0';
}

// The settings that the BIOS sums, as a save leaves them.
bool checksum_is_good(const Cmos& cmos) {
    if (image_bytes <= checksum_low) return true;
    uint16_t sum = 0;
    for (size_t index = first_setting; index < checksum_high; ++index) sum += cmos[index];
    return cmos[checksum_high] == sum >> 8 && cmos[checksum_low] == (sum & 0xFF);
}

// The whole file is read and checked before a byte of it is used.
bool read_image(ImageFile& image, Cmos& cmos) {
    if (!image.find_and_open()) return false;
    // A save writes 50 characters a line; a file that fills this is none that a save or an editor made.
    char text[cmos_bytes / bytes_per_line * 50 * 4];
    const int count = image.file().read(text, sizeof text);
    if (count < 0 || count == sizeof text) return image.fail(Error::read_failed);
    int length = 0;
    while (length < count && text[length] != end_of_text && text[length] != '\0') ++length;
    const bool whole_text = length == count || text[length] == end_of_text;
    text[length] = '\0';
    return (whole_text && parse_fields(text, cmos)) || image.fail(Error::read_failed);
}

bool is_alarm(size_t index) { return index <= rtc_hours_alarm && index % 2 == 1; }

// From the clock's registers an image sets only the rate in A and the modes in B. The divider (whose lowest
// bit selects the second bank on our clock), the update flag, SET and the interrupt enables stay as found (a
// resident program may live on the periodic interrupt), C and D cannot be written, and SET holds the clock
// until every byte is in. The image is of the first bank, which is selected while it goes in; the bank in
// use is put back afterwards. Nothing is printed while the clock is held: a Ctrl-Break would leave it
// standing.
TestResult write_cmos(const Cmos& cmos, bool with_time) {
    const uint8_t found_a = cmos_read(rtc_status_a);
    const uint8_t found_b = cmos_read(rtc_status_b);
    const uint8_t restored_b = (found_b & ~rtc_b_modes) | (cmos[rtc_status_b] & rtc_b_modes);
    cmos_write(rtc_status_b, restored_b | rtc_b_hold_clock);
    cmos_write(rtc_status_a,
               (found_a & ~(rtc_a_rate | rtc_a_second_bank)) | (cmos[rtc_status_a] & rtc_a_rate));
    size_t index = with_time ? 0 : rtc_status_d + 1;
    uint8_t received = 0;
    for (; index < image_bytes; ++index) {
        if (is_alarm(index) || (index >= rtc_status_a && index <= rtc_status_d)) continue;
        cmos_write(index, cmos[index]);
        received = cmos_read(index);
        if (index >= first_setting && received != cmos[index]) break;
    }
    cmos_write(rtc_status_b, restored_b);
    cmos_write(rtc_status_a, (cmos_read(rtc_status_a) & ~rtc_a_second_bank) | (found_a & rtc_a_second_bank));
    if (index >= image_bytes) return test_passed;
    return report_test_error(Error::cmos_verify_failed, index, cmos[index], received);
}

// The bits of each byte that the compare looks at.
Cmos read_masks() {
    Cmos compared;
    compared.fill(0xFF);
    compared[post_flags] &= ~post_flag_that_varies;
    uint16_t index;
    for (int n = 0; n <= AT_cmos_size && kolmu_param_int(ShortText("cmos_mask_%02d", n), index); ++n) {
        if (index < cmos_bytes) compared[index] = 0;
    }
    return compared;
}

}  // namespace

TestResult show_cmos() {
    if (!check_cmos_size()) return test_failed;
    print_lines(read_cmos());
    return test_passed;
}

TestResult save_cmos_image() {
    ImageFile image(cmos_kind);
    if (!check_cmos_size() || !image.name_for_save()) return test_failed;
    kolmu_print(MSG_PROGRESS, "Opening %s for AT CMOS image.\n", image.name());
    Cmos cmos = read_cmos();
    make_canonical(cmos);
    if (write_lines(image, cmos) != test_passed) return test_failed;
    print_lines(cmos);
    return test_passed;
}

TestResult restore_cmos_image() {
    if (!check_cmos_size()) return test_failed;
    return ImageFile(cmos_kind).restore_with([](ImageFile& image) {
        if (same_text(image.name(), "DEFAULT")) return bios_force_defaults(Reset::cmos);
        // The BIOS would find the settings of an image with a wrong sum damaged, and put in its defaults.
        Cmos cmos;
        if (!read_image(image, cmos)) return test_failed;
        if (!checksum_is_good(cmos)) return report_test_error(Error::read_failed, image.name());
        return write_cmos(cmos, find_switch("/ktime"));
    });
}

TestResult compare_cmos_image() {
    ImageFile image(cmos_kind);
    if (!check_cmos_size() || !image.name_for_reading() || !image.check_extension()) return test_failed;
    image.trace_name();
    Cmos expected;
    if (!read_image(image, expected)) return test_failed;

    const Cmos received = read_cmos();
    const Cmos compared = read_masks();
    for (size_t index = first_setting; index < image_bytes; ++index) {
        const uint8_t bits = compared[index];
        if ((expected[index] ^ received[index]) & bits)
            return report_test_error(Error::cmos_differs, index, expected[index] & bits,
                                     received[index] & bits);
    }
    return test_passed;
}
