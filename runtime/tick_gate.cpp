#include "runtime/tick_gate.h"

#include <stdint.h>

#include "runtime/far.h"
#include "runtime/file.h"
#include "runtime/poll.h"
#include "runtime/ports.h"
#include "runtime/real_time_clock.h"

namespace {

constexpr uint16_t master_pic_mask_port = 0x21;
constexpr uint8_t irq0_bit = 0x01;
constexpr uint32_t interrupt_flag = 0x200;

bool interrupts_enabled() {
    uint32_t flags;
    asm volatile("pushfl\n popl %0" : "=r"(flags));
    return flags & interrupt_flag;
}

}  // namespace

void TickAccess::open() {
    close();
    enabled_interrupts = !interrupts_enabled();
    disable_interrupts();
    const uint8_t mask = inb(master_pic_mask_port);
    unmasked_irq0 = mask & irq0_bit;
    if (unmasked_irq0) outb(master_pic_mask_port, mask & ~irq0_bit);
    enable_interrupts();
}

void TickAccess::release() {
    if (!unmasked_irq0) return;
    const bool enabled = interrupts_enabled();
    disable_interrupts();
    outb(master_pic_mask_port, inb(master_pic_mask_port) | irq0_bit);
    unmasked_irq0 = false;
    if (enabled) enable_interrupts();
}

void TickAccess::close() {
    release();
    if (enabled_interrupts) disable_interrupts();
    enabled_interrupts = false;
}

// The guard. A look reads the BIOS tick count; while it stands still, the look pauses for some port reads,
// which take about a microsecond each on any processor, so that a count of them is a lower bound of time.
// After enough quiet looks for a tick to have surely come, looks also read the real-time clock's seconds, and
// when they have gone on with the tick still standing, the tick has stopped.
namespace {

// A quiet look pauses for this many reads of a port that answers without side effects: 16 us at least.
constexpr uint8_t pause_reads = 32;

// Looks that take longer than one tick even on the fastest bus (about half a microsecond a port read), so
// that a board whose tick comes never has its real-time clock read; few enough that a loop which does a
// millisecond's work between looks still finds a stopped tick within seconds.
constexpr uint32_t quiet_looks_before_watching = 4096;

// While the tick stands, one look in so many reads the real-time clock; the others only pause.
constexpr uint8_t looks_per_clock_read = 4;

// The first second may end at once, so three make two seconds at least.
constexpr uint8_t seconds_to_stop = 3;

// Where the real-time clock gives nothing either (held, failed, or never leaving its update): about three
// seconds of port accesses on a fast bus, more on a slow one.
constexpr uint32_t accesses_without_clock = 6000000;

// A port access takes at least half a microsecond, so counting two a microsecond never runs ahead of time.
// Where the clock has shown how many fewer the guard makes in a second, that count is used instead.
constexpr uint32_t most_accesses_per_ms = 2000;

// A tick this few looks ago still vouches for the next one; a halt waits for it.
constexpr uint32_t recent_looks = 64;

constexpr uint8_t cmos_read_accesses = 3;
constexpr uint32_t fresh_read_tries = 2000;
constexpr uint8_t no_second = 0xFF;

bool looked;
uint32_t last_ticks;
uint8_t single_steps;  // up to 2: looks that found the count one tick on, as a running tick moves it
bool stopped;
bool told;

// Since the tick last moved.
uint32_t quiet_looks;
uint32_t quiet_accesses;
uint32_t seconds_at_watch;  // on `clock_seconds`

// Running counts, for the waits' own measures: every port access of the guard, and the clock's seconds as it
// was seen to count them.
uint32_t accesses;
uint32_t clock_seconds;
uint32_t accesses_at_second;                      // when `clock_seconds` last went on
uint32_t accesses_per_ms = most_accesses_per_ms;  // the most seen in any whole second, in its loop
uint8_t last_second = no_second;

uint32_t read_tick_count() { return far_read_dword(FarPtr(0x40, 0x6C)); }

void count_accesses(uint32_t count) {
    accesses += count;
    quiet_accesses += count;
}

// A port read takes about a microsecond on any processor: a pause that a fast processor cannot shorten.
void pause() {
    uint8_t scratch[pause_reads];
    uint8_t* into = scratch;
    uint32_t count = pause_reads;
    asm volatile("rep insb" : "+D"(into), "+c"(count) : "d"(master_pic_mask_port) : "memory");
    count_accesses(pause_reads);
}

uint8_t from_bcd(uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

// Seconds read while the clock updates them may be neither the old nor the new. The count goes on by the
// difference, so that seconds passed between two reads far apart all count.
bool read_clock_second() {
    count_accesses(cmos_read_accesses);
    if (rtc_update_in_progress()) return false;
    count_accesses(2 * cmos_read_accesses);
    const bool binary = cmos_read(rtc_status_b) & rtc_b_binary;
    const uint8_t raw = cmos_read(rtc_seconds);
    const uint8_t second = binary ? raw : from_bcd(raw);
    if (second > 59) return true;
    if (last_second != no_second && second != last_second) {
        const uint8_t passed = (second + 60 - last_second) % 60;
        // The tightest loop makes the most accesses in a second; any other takes longer for its count.
        const uint32_t in_second = (accesses - accesses_at_second) / 1000;
        if (passed == 1 && accesses_at_second != 0 && in_second > 0 && in_second < most_accesses_per_ms) {
            if (accesses_per_ms == most_accesses_per_ms || in_second > accesses_per_ms)
                accesses_per_ms = in_second;
        }
        clock_seconds += passed;
        accesses_at_second = accesses;
    }
    last_second = second;
    return true;
}

// Any change ends a stop, even a count that DOS set; only a step of one tick shows a tick that runs.
void tick_moved(uint32_t ticks) {
    if (ticks == last_ticks + 1 && single_steps < 2) ++single_steps;
    last_ticks = ticks;
    stopped = false;
    quiet_looks = quiet_accesses = 0;
    last_second = no_second;
}

void tell_once(bool clock_runs) {
    if (told) return;
    told = true;
    File::standard_error().print(
        clock_runs ? "The timer tick does not advance: waits are timed by the real-time clock.\n"
                   : "The timer tick does not advance, nor the real-time clock: waits are timed "
                     "by counting.\n");
}

bool tick_vouched() { return single_steps >= 2 && quiet_looks < recent_looks; }

}  // namespace

void watch_tick() {
    const uint32_t ticks = read_tick_count();
    if (!looked) {
        looked = true;
        last_ticks = ticks;
    }
    if (ticks != last_ticks) return tick_moved(ticks);
    ++quiet_looks;
    pause();
    if (!stopped && quiet_looks < quiet_looks_before_watching) return;
    if (quiet_looks == quiet_looks_before_watching) seconds_at_watch = clock_seconds;
    if (quiet_looks % looks_per_clock_read == 0) read_clock_second();
    if (stopped) return;
    const bool clock_runs = clock_seconds - seconds_at_watch >= seconds_to_stop;
    if (!clock_runs && quiet_accesses < accesses_without_clock) return;
    stopped = true;
    tell_once(clock_runs);
}

bool tick_stopped() { return stopped; }

void pause_for_interrupt() {
    if (tick_vouched()) wait_for_interrupt();
}

bool tick_comes() {
    const TickGate gate;
    for (;;) {
        watch_tick();
        if (stopped) return false;
        if (tick_vouched()) return true;
    }
}

StoppedTickLimit::StoppedTickLimit(uint32_t milliseconds)
    : milliseconds_(milliseconds), began_stopped_(stopped) {
    // A second that went on unseen since the last read must not count for this wait. The update keeps its
    // flag up for about 2 ms.
    if (began_stopped_) poll_until(Tries(fresh_read_tries), read_clock_second);
    accesses_ = accesses;
    seconds_ = clock_seconds;
}

// Lower bounds both: the accesses since the start; or the whole seconds from the first that began after the
// start, and within the second under way the accesses since it began.
uint32_t StoppedTickLimit::elapsed_ms() const {
    const uint32_t by_accesses = (accesses - accesses_) / accesses_per_ms;
    const uint32_t seconds = clock_seconds - seconds_;
    if (seconds == 0) return by_accesses;
    const uint32_t within = (accesses - accesses_at_second) / accesses_per_ms;
    const uint32_t by_clock = (seconds - 1) * 1000 + (within < 999 ? within : 999);
    return by_accesses > by_clock ? by_accesses : by_clock;
}

bool StoppedTickLimit::passed() const {
    watch_tick();
    if (!stopped) return false;
    return !began_stopped_ || elapsed_ms() >= milliseconds_;
}

uint32_t StoppedTickLimit::left_ms() const {
    if (!stopped) return UINT32_MAX;
    if (!began_stopped_) return 0;
    const uint32_t elapsed = elapsed_ms();
    return elapsed < milliseconds_ ? milliseconds_ - elapsed : 0;
}
