// The tests, by the file that holds them.
#pragma once

#include "common/kolmu.h"

// self_sense.cpp
TestResult hd_self_sense();

// surface_tests.cpp
TestResult verify_sequentially();
TestResult read_sequentially();
TestResult check_rotating_pattern();
TestResult verify_randomly();
TestResult read_randomly();
TestResult write_and_read_randomly();
TestResult check_checksum();
TestResult check_address_tags();
TestResult check_three_byte_patterns();

// file_tests.cpp
TestResult check_dos_files();

// partition_tests.cpp
TestResult save_partition_sectors();
TestResult restore_partition_sectors();

// defect_tests.cpp
TestResult scan_for_defects();
TestResult enter_bad_tracks();

// zip_tests.cpp
TestResult check_zip_media();
TestResult eject_zip_media();
