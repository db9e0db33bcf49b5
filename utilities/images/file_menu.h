// Letting the operator choose among the image files in the folders of PATH.
#pragma once

#include "common/kolmu.h"
#include "runtime/file.h"

// `name` comes back empty when there is no such file.
TestResult select_image_file(char (&name)[path_size], const char* extension);
