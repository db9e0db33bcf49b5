// DOS file calls that report their own failures, a short count included.
#pragma once

#include "modules/storage/dskchk/messages.h"
#include "runtime/file.h"

// One of the errors that name a file and DOS's reason.
TestResult report_file_error(Error error, const char* name);

TestResult write_file(File file, const char* name, FarPtr data, uint16_t bytes);
TestResult read_file(File file, const char* name, FarPtr data, uint16_t bytes);
TestResult close_file(File file, const char* name);
