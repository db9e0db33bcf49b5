// A chain of equal buffers in extended memory. The first holds a pattern; a writer copies it into each of the
// others, and a reader, perhaps on the other processor, follows and compares.
#pragma once

#include <stdint.h>

// Allocates the longest chain below `limit` bytes. Ends the run when there is no room for the shortest.
void coherency_buffers(uint32_t limit);

// Writes a new pattern, and puts writer and reader back to the start of the chain.
void coherency_fill();

void writer_pass();

// Waits until `ready` says yes; false when it gives up.
using WaitFunction = bool (*)(bool (*ready)());

// Records what differs (failures.h). False when it gave up waiting for the writer.
bool reader_pass(WaitFunction wait);
