/*
 * Identifies the processor and measures its clock against timer channel 2. The measurement loads
 * the counter with its gate closed, opens the gate, polls to half way and closes it again, so both
 * counts cover nearly the same span.
 */
#include "common/tsc.h"

#include "common/system_ports.h"
#include "runtime/poll.h"
#include "runtime/ports.h"

namespace {

constexpr uint32_t eflags_cpuid_present = 1 << 21;
constexpr uint32_t feature_tsc = 1 << 4;
constexpr uint8_t channel2_rate_generator = 0xB4;
constexpr uint8_t half_way_high_byte = 0x80;
// Two seconds at a microsecond a port access (two reads of the counter a poll); half way comes after 27 ms of
// the counter. It waits with interrupts off.
constexpr uint32_t half_way_reads = 1000000;

struct Identification {
    uint32_t signature;
    uint32_t features;
};

// A processor has CPUID when that flag can be changed.
bool has_cpuid() {
    uint32_t before, after;
    asm volatile(
        "pushfl\n popl %0\n movl %0, %1\n xorl %2, %1\n pushl %1\n popfl\n pushfl\n popl %1\n pushl %0\n popfl"
        : "=&r"(before), "=&r"(after)
        : "i"(eflags_cpuid_present)
        : "cc");
    // The flags are already back as they were; only the two copies are compared.
    return (before ^ after) & eflags_cpuid_present;
}

Identification identify() {
    Identification result = {};
    if (has_cpuid())
        asm volatile("cpuid" : "=a"(result.signature), "=d"(result.features) : "a"(1) : "ebx", "ecx");
    return result;
}

uint16_t read_channel2() {
    // The counter hands out its low byte first, then its high one; a single read would leave the
    // next pair swapped.
    const uint8_t low = inb(pit_channel2_port);
    return inb(pit_channel2_port) << 8 | low;
}

}  // namespace

uint32_t cpu_signature() { return identify().signature; }

uint32_t cpu_features() { return identify().features; }

bool cpu_has_tsc() { return cpu_features() & feature_tsc; }

uint64_t read_tsc() {
    const InterruptsOff interrupts_off;
    uint64_t count;
    asm volatile("rdtsc" : "=A"(count));
    return count;
}

TscMeasurement measure_tsc_ticks() {
    const uint8_t stopped = inb(system_control_port) & (control_parity_check_off | control_channel_check_off);
    outb(system_control_port, stopped);
    outb(pit_control_port, channel2_rate_generator);
    // Two zero bytes load a count of 65536, the full range.
    outb(pit_channel2_port, 0);
    outb(pit_channel2_port, 0);

    const InterruptsOff interrupts_off;
    outb(system_control_port, stopped | control_timer2_gate);
    const uint64_t start = read_tsc();
    const bool counted =
        poll_until(Tries(half_way_reads), [] { return read_channel2() >> 8 == half_way_high_byte; });
    // With the gate closed the counter stands still for the last read below.
    outb(system_control_port, stopped);
    const uint32_t clocks = read_tsc() - start;
    // The counter runs down from 65536, so its negative in 16 bits is the ticks gone by: 80F0h
    // gives 7F10h, or 32528.
    return {clocks, static_cast<uint16_t>(counted ? -read_channel2() : 0)};
}
