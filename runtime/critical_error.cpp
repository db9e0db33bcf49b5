/*
 * Puts a handler on interrupt 24h that answers Fail for as long as any CriticalErrorsFail lives. A
 * depth count lets only the outermost one save the vector and put it back.
 */
#include "runtime/critical_error.h"

#include <stddef.h>

#include "runtime/dos.h"

namespace {

constexpr uint8_t critical_error_vector = 0x24;
constexpr uint8_t answer_fail = 3;

FarPtr operator_prompt;
int depth;

ENTRY_STACK uint8_t answer_stack[256];

// DOS takes the answer from AL.
FarPtr answer_with_fail(FarPtr entry_frame) {
    // The frame holds the interrupted registers, so DI is read from it, and the answer written to
    // its EAX reaches DOS in AL.
    failed_critical_error = far_read_byte(entry_frame + offsetof(EntryFrame, edi));
    far_write_byte(entry_frame + offsetof(EntryFrame, eax), answer_fail);
    return end_of_interrupt();
}

}  // namespace

uint8_t failed_critical_error = critical_none;

CriticalErrorsFail::CriticalErrorsFail() {
    if (depth++ > 0) return;
    operator_prompt = far_read_pointer({0, critical_error_vector * sizeof(FarPtr)});
    write_vector(critical_error_vector, far_entry<answer_with_fail, answer_stack>());
}

CriticalErrorsFail::~CriticalErrorsFail() {
    if (--depth == 0) write_vector(critical_error_vector, operator_prompt);
}
