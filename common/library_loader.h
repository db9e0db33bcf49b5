#pragma once

#include "runtime/far.h"

// The entry point of a resident library, or else of kolmu.exe loaded as an overlay. When there is neither, it
// says why on standard error and exits with 0FFh.
FarPtr bind_library();
