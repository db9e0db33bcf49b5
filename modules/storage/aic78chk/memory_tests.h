// The tests of the storage on the chip. Each runs over all adapters and puts back what it finds.
#pragma once

#include "common/kolmu.h"

TestResult test_scratch_ram();
TestResult test_sequencer_ram();
TestResult test_accumulators();
TestResult test_data_fifo();
TestResult test_scb_array();
