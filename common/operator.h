// Questions to the operator.
#pragma once

#include "common/kolmu.h"

// The format of error 3 in every module that calls ask_yes_no.
constexpr char wrong_answer_format[] = "%s?\nOperator answer with '%s', expected '%s'.";

// Fails with error 3 on the answer that was not expected. An empty answer passes.
TestResult ask_yes_no(const char* question, bool expect_yes);

// Prints the question as it stands and reads Y or N. An empty answer is a no.
bool operator_says_yes(const char* question);

// A choice that the operator cannot foresee, from the time of day.
bool random_bit();

// The next key's scan code and character.
uint16_t read_key();

// The same after dropping the keys typed ahead.
uint16_t wait_key();
