// The .KFG image: the ESCD as the BIOS hands it out.
#pragma once

#include "utilities/images/image_file.h"

inline constexpr ImageKind escd_kind = {".KFG", "escd_config_file", "escd_data_file"};

TestResult save_escd_image();

// The restore from the point where the image has its name.
TestResult load_escd_from(ImageFile& image);
