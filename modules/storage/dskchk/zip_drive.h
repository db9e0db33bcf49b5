// The ZIP drive's own ATA registers. Each routine reports its failure.
#pragma once

#include <optional>

#include "common/kolmu.h"

// Takes the drive's position from the zip_drive parameter.
TestResult zip_select();

// Nothing when the drive stays busy.
std::optional<bool> zip_media_present();

TestResult zip_eject();
