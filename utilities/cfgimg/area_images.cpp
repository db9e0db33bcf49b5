// The images of the board BIOS's small areas, as raw bytes: .UDD, .SCZ, .LCD and .LMT.

#include "utilities/cfgimg/rtc.h"
#include "utilities/cfgimg/tests.h"
#include "utilities/images/board_bios.h"
#include "utilities/images/image_file.h"

namespace {

constexpr ImageKind drive_table_kind = {".UDD", "udd_config_file", "udd_data_file"};
constexpr uint16_t drive_table_bytes = 16;
constexpr uint8_t user_drive_type = 48;
constexpr uint8_t read_drive_table = 0;  // in CL
constexpr uint8_t write_drive_table = 1;

constexpr uint8_t read_area = 0x85;  // in BL
constexpr uint8_t write_area = 0x86;
constexpr uint16_t limits_banked_address = 0x1F80;

// What the BIOS expects to be able to fill, whichever area it is asked for.
using Buffer = std::array<uint8_t, 64>;

struct Area {
    ImageKind kind;
    uint8_t number;
    uint16_t bytes;
    Error read_error;
    Error write_error;
    bool with_banked_byte = false;  // it follows the area's bytes in the file

    uint16_t file_bytes() const { return bytes + with_banked_byte; }
};

constexpr Area scsi_areas[] = {
    {{".SCZ", "scsi1_config_file", "scz_data_file", 1},
     1,
     64,
     Error::scsi_read_failed,
     Error::scsi_write_failed},
    {{".SCZ", "scsi2_config_file", "scz_data_file", 2},
     2,
     64,
     Error::scsi_read_failed,
     Error::scsi_write_failed},
};
constexpr Area lcd_area = {
    {".LCD", "lcd_config_file", "lcd_data_file"}, 3, 32, Error::lcd_read_failed, Error::lcd_write_failed};
constexpr Area limits_area = {{".LMT", "limits_config_file", "limits_data_file"},
                              4,
                              32,
                              Error::limits_read_failed,
                              Error::limits_write_failed,
                              true};

bool call_or_report(Registers& registers, Error error) {
    if (call_board_bios(registers)) return true;
    report_test_error(error, registers.ah);
    return false;
}

bool transfer_area(const Area& area, uint8_t direction, Buffer& buffer) {
    Registers registers(bios_configuration_area);
    registers.bl = direction;
    registers.bh = area.number;
    registers.di = near_offset(&buffer);
    return call_or_report(registers, direction == read_area ? area.read_error : area.write_error);
}

Registers drive_table_call(uint8_t direction, Buffer& buffer) {
    Registers registers(bios_drive_table);
    registers.cl = direction;
    registers.dh = direction == write_drive_table ? user_drive_type : 0;
    registers.si = near_offset(&buffer);
    return registers;
}

TestResult save_area(const Area& area) {
    ImageFile image(area.kind);
    Buffer buffer{};
    if (!image.name_for_save() || !transfer_area(area, read_area, buffer)) return test_failed;
    if (area.with_banked_byte) buffer[area.bytes] = nvram_read_banked(limits_banked_address);
    return image.write(to_far(&buffer), area.file_bytes());
}

TestResult restore_area(const Area& area) {
    return ImageFile(area.kind).restore_with([&](ImageFile& image) {
        Buffer buffer{};
        if (!image.find_and_open() || !image.read_exactly(to_far(&buffer), area.file_bytes()) ||
            !transfer_area(area, write_area, buffer))
            return test_failed;
        if (area.with_banked_byte) nvram_write_banked(limits_banked_address, buffer[area.bytes]);
        return test_passed;
    });
}

}  // namespace

TestResult save_udd_image() {
    ImageFile image(drive_table_kind);
    Buffer buffer{};
    Registers registers = drive_table_call(read_drive_table, buffer);
    if (!image.name_for_save() || !call_or_report(registers, Error::drive_table_read_failed))
        return test_failed;
    if (registers.dh != user_drive_type) return report_test_error(Error::wrong_drive_type, registers.dh);
    return image.write(to_far(&buffer), drive_table_bytes);
}

TestResult restore_udd_image() {
    return ImageFile(drive_table_kind).restore_with([](ImageFile& image) {
        Buffer buffer{};
        Registers registers = drive_table_call(write_drive_table, buffer);
        return passed_if(image.find_and_open() && image.read_exactly(to_far(&buffer), drive_table_bytes) &&
                         call_or_report(registers, Error::drive_table_write_failed));
    });
}

TestResult save_scsi_area(int area) { return save_area(scsi_areas[area - 1]); }
TestResult restore_scsi_area(int area) { return restore_area(scsi_areas[area - 1]); }
TestResult save_lcd_area() { return save_area(lcd_area); }
TestResult restore_lcd_area() { return restore_area(lcd_area); }
TestResult save_limits_area() { return save_area(limits_area); }
TestResult restore_limits_area() { return restore_area(limits_area); }
