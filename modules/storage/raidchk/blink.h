#pragma once

#include "common/kolmu.h"

// Keeps the drives of one channel busy and asks the operator whether their LEDs blinked.
TestResult test_channel_blink();
