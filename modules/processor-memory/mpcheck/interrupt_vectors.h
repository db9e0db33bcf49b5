// The user interrupt vectors, 60h to 6Fh: home of the halt loop, and lent out for one interrupt at a time.
#pragma once

#include "runtime/far.h"

// Puts the halt loop into a vector's four bytes, unless an earlier run has. It stays there after the exit,
// since processors are left waiting in it.
void install_halt_loop();

// For a board with no processor to wait in it. An earlier run's loop is left alone.
void remove_halt_loop();

// Points a free vector at `handler` and returns its number. Ends the run when none is free.
uint8_t borrow_vector(FarPtr handler);

void clear_vector(uint8_t vector);
void clear_borrowed_vectors();
