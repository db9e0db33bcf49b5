/*
 * Runs an assembly kernel over a stretch of physical memory and turns the mismatches it logs into
 * error reports. A call is packed with its descriptor tables into a record in the code segment,
 * interrupts and the NMI are shut out, and the kernel is entered; the parity latch is read, if
 * asked for, before interrupts come back. The error log outlives a run, so a caller clears it
 * beforehand and reads it afterwards.
 */
#include "modules/processor-memory/memcheck/kernel_call.h"

#include <algorithm>

#include "common/descriptor.h"
#include "common/system_ports.h"
#include "modules/processor-memory/memcheck/messages.h"
#include "runtime/far.h"
#include "runtime/ports.h"

// In kernel_segment.S.
extern "C" {
extern const char mem_error_log[];
extern const char kernel_setup[];
void enter_kernel_segment();
}

namespace {

// kernel_segment.S lays out the same two records.
struct ErrorLog {
    using Column = uint32_t[error_log_capacity];
    // Five columns, not rows of entries: with 100 dwords to a column, `phase` begins at byte 400
    // and its entry 2 lies at byte 408.
    Column width, phase, actual, expected, address;
    uint16_t count;
};

struct KernelSetup {
    KernelCall call;
    uint32_t home_address;
    Descriptor descriptors[6];
    DescriptorTablePointer home_table;
    DescriptorTablePointer relocated_table;
};
static_assert(sizeof(KernelSetup) == 116);

// By phase, then by access width.
constexpr Error kernel_errors[4][3] = {
    {Error::preserving_bytes, Error::preserving_words, Error::preserving_dwords},
    {Error::testing_bytes, Error::testing_words, Error::testing_dwords},
    {Error::restoring_bytes, Error::restoring_words, Error::restoring_dwords},
    {Error::relocating_bytes, Error::relocating_words, Error::relocating_dwords},
};

FarPtr log_field(size_t offset) { return code_to_far(mem_error_log) + offset; }

void call_kernel(const KernelCall& call) {
    // An empty call does not enter the kernel, so its saves are not made either.
    if (call.size == 0) return;
    // Descriptors and table pointers take linear addresses, and a real-mode segment begins at 16
    // times its number.
    const uint32_t home = code_segment() << 4;
    const uint32_t copy = call.relocation_address;
    // This offset holds in the relocated code too: both tables are found at the same place in
    // their 64 KiB, and only the base differs.
    const uint16_t table = near_offset(kernel_setup) + offsetof(KernelSetup, descriptors);
    // A limit is the offset of the last byte, so six descriptors of 8 bytes give 47.
    constexpr uint16_t table_limit = sizeof(KernelSetup::descriptors) - 1;
    const KernelSetup setup = {
        .call = call,
        .home_address = home,
        .descriptors = {{},
                        Descriptor::flat_data(),
                        Descriptor::data_64k(0),
                        Descriptor::code_64k(home),
                        Descriptor::code_64k(copy),
                        Descriptor::data_64k(copy)},
        .home_table = {table_limit, home + table},
        .relocated_table = {table_limit, copy + table},
    };
    // The kernel is entered without arguments, so the record has to be in place before the jump.
    far_copy(code_to_far(kernel_setup), to_far(&setup), sizeof setup);
    enter_kernel_segment();
}

// Says whether a parity error is latched, and clears the latch by switching the check off and on again.
bool parity_check() {
    constexpr uint8_t kept_bits = control_parity_error | control_timer2_output | control_refresh_toggle;
    // Read first, because the two writes below clear the latch that the result is taken from.
    const uint8_t control = inb(system_control_port);
    outb(system_control_port, (control & kept_bits) | control_parity_check_off);
    outb(system_control_port, control & kept_bits);
    return control & control_parity_error;
}

// The vectors and their handlers may lie under a pattern.
void shut_out_interrupts() {
    disable_interrupts();
    nmi_off();
}

void let_in_interrupts() {
    enable_interrupts();
    nmi_on();
}

}  // namespace

SaveCopy preserve_copy_overlap(uint32_t source, uint32_t destination, uint32_t length) {
    // For source 0x1000, destination 0x1800 and length 0x1000 the distance is 0x800: the first
    // 0x800 bytes go to 0x2000, the part of the buffer that lies behind the source. With the two
    // addresses swapped, the last 0x800 bytes go to the start of the buffer. Equal addresses give
    // an empty save.
    const uint32_t distance = std::max(source, destination) - std::min(source, destination);
    if (distance >= length) return {source, destination, length};
    if (source < destination) return {source, source + length, distance};
    return {destination + length, destination, distance};
}

void run_kernel(const KernelCall& call) {
    shut_out_interrupts();
    call_kernel(call);
    let_in_interrupts();
}

TestResult run_kernel_checking_parity(const KernelCall& call) {
    shut_out_interrupts();
    call_kernel(call);
    // This has to come before the NMI is let in again, since a latched parity error can raise one.
    const bool parity_error = parity_check();
    let_in_interrupts();
    return parity_error ? mem_report_error(Error::parity) : test_passed;
}

uint16_t logged_errors() { return far_read_word(log_field(offsetof(ErrorLog, count))); }

void clear_error_log() { far_write_word(log_field(offsetof(ErrorLog, count)), 0); }

TestResult report_kernel_errors() {
    // After a test of base memory the log has been through memory that may be bad: trust no index in it.
    const uint16_t count = std::min(logged_errors(), error_log_capacity);
    for (uint16_t i = 0; i < count; ++i) {
        const auto entry = [i](size_t column) {
            return far_read_dword(log_field(column + i * sizeof(uint32_t)));
        };
        // Phase 1 with width 2 gives testing_dwords. A damaged entry is still reported, under the
        // last row or column.
        const uint32_t phase = std::min<uint32_t>(entry(offsetof(ErrorLog, phase)), 3);
        const uint32_t width = std::min<uint32_t>(entry(offsetof(ErrorLog, width)), 2);
        mem_report_error(kernel_errors[phase][width], entry(offsetof(ErrorLog, address)),
                         entry(offsetof(ErrorLog, expected)), entry(offsetof(ErrorLog, actual)));
    }
    // The log keeps its entries; emptying it is left to the caller.
    return passed_if(count == 0);
}
