/*
 * Manages sixteen entries of the real-mode interrupt table by writing memory directly, and takes
 * an entry of zero as free. One entry may hold the halt loop as code instead of an address; the
 * others are lent by borrow_vector until clear_vector frees them. A marker for each loan lets a
 * clean-up free what an aborted run left behind.
 */
#include "modules/processor-memory/mpcheck/interrupt_vectors.h"

#include "modules/processor-memory/mpcheck/messages.h"

// halt.S jumps through this.
FarPtr halt_loop_entry;

namespace {

constexpr uint8_t first_vector = 0x60;
constexpr uint8_t last_vector = 0x6F;
// In memory the bytes are F4 EB FD 00. The jump ends at offset 3 and its distance FD is -3, which
// leads back to the HLT at offset 0.
constexpr uint32_t halt_loop_code = 0x00FDEBF4;  // HLT, and a short jump back to it

bool borrowed[last_vector - first_vector + 1];
uint8_t added_halt_vector;  // 0 when the loop is an earlier run's

// Not through DOS, which may act on Ctrl-Break while the program is between two processors.
constexpr FarPtr slot(uint8_t vector) { return FarPtr(0, vector * sizeof(FarPtr)); }

// 0 when no vector holds that value.
uint8_t find_vector_holding(uint32_t value) {
    for (uint8_t vector = first_vector; vector <= last_vector; ++vector) {
        if (far_read_dword(slot(vector)) == value) return vector;
    }
    return 0;
}

uint8_t find_free_vector() {
    for (uint8_t vector = first_vector; vector <= last_vector; ++vector) {
        trace("free vector number %x found\n", vector);
        if (!far_read_pointer(slot(vector))) return vector;
    }
    fail_run(Error::no_free_vector);
}

}  // namespace

void install_halt_loop() {
    const uint8_t existing = find_vector_holding(halt_loop_code);
    // Searching for 0 finds a free entry, but unlike find_free_vector it returns when there is
    // none, so that the run can end with the halt loop's own error.
    const uint8_t vector = existing ? existing : find_vector_holding(0);
    if (!vector) fail_run(Error::no_halt_vector);
    halt_loop_entry = slot(vector) + 1;
    if (existing) {
        trace("found existing halt vector in vector %x value %lx,add %lx\n", vector, halt_loop_code,
              halt_loop_entry.packed());
    } else {
        trace("Adding new halt vector");
        added_halt_vector = vector;
        far_write_dword(slot(vector), halt_loop_code);
    }
}

void remove_halt_loop() {
    if (added_halt_vector) clear_vector(added_halt_vector);
}

uint8_t borrow_vector(FarPtr handler) {
    const uint8_t vector = find_free_vector();
    borrowed[vector - first_vector] = true;
    far_write_dword(slot(vector), handler.packed());
    return vector;
}

// Writing 0 restores the entry fully, since borrow_vector takes only entries that were 0.
void clear_vector(uint8_t vector) {
    far_write_dword(slot(vector), 0);
    borrowed[vector - first_vector] = false;
}

void clear_borrowed_vectors() {
    // The halt loop is not marked as borrowed, so it survives this.
    for (uint8_t vector = first_vector; vector <= last_vector; ++vector) {
        if (borrowed[vector - first_vector]) clear_vector(vector);
    }
}
