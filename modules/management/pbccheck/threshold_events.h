// Moving a sensor's fatal thresholds past its reading, to see that the BMC gets the event.
#pragma once

#include "common/kolmu.h"

TestResult check_threshold_events();

// For `cleanup`: puts back whatever that test has left changed.
void restore_event_settings();
