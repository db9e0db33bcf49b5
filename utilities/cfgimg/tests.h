// The tests of cfgimg that are not in the image library, by the file that holds them.
#pragma once

#include "common/kolmu.h"

// eisa_save.cpp, eisa_restore.cpp
TestResult save_ecu_image();
TestResult restore_ecu_image();
TestResult restore_ecu_with_address();

// cmos_image.cpp
TestResult show_cmos();
TestResult save_cmos_image();
TestResult restore_cmos_image();
TestResult compare_cmos_image();

// area_images.cpp
TestResult save_udd_image();
TestResult restore_udd_image();
TestResult save_scsi_area(int area);
TestResult restore_scsi_area(int area);
TestResult save_lcd_area();
TestResult restore_lcd_area();
TestResult save_limits_area();
TestResult restore_limits_area();

// dms_image.cpp
TestResult save_dms_image();
TestResult restore_dms_image();

// bios_version.cpp
TestResult show_bios_id();
TestResult check_bios_version();

// advance_clock.cpp
TestResult advance_clock();
