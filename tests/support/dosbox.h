// Running the real files under DOSBox, a DOS that we did not write.
#pragma once

#include <vector>

#include "tests/support/drive.h"

// Copies the programs and kolmu.exe to the drive and runs the lines there as a batch file; results come back
// as files. False when DOSBox did not get to the end of the batch. `settings` are lines of a DOSBox
// configuration.
bool run_in_dosbox(const Drive& drive, const std::vector<std::string>& programs,
                   const std::vector<std::string>& batch, const std::string& settings = "");
