/*
 * Tests the memories on the chip by writing patterns and reading them back. A ChipMemory tells how
 * to reach each byte of one memory, so a single routine can pause an adapter, save the contents,
 * run that memory's exercise and write the contents back. An exercise returns its first mismatch
 * instead of printing it, because the library may not be called while the adapter is paused. The
 * report follows once the PausedAdapter is gone, and the first adapter that fails ends the test.
 */
#include "modules/storage/aic78chk/memory_tests.h"

#include <optional>

#include "modules/storage/aic78chk/adapters.h"
#include "modules/storage/aic78chk/aic78.h"
#include "modules/storage/aic78chk/messages.h"

namespace {

// An error block and its arguments, kept until the adapter has been put back.
struct Mismatch {
    const Failure* failure;
    // In the order in which the failure's format takes them; places that are not filled are 0.
    int values[4];
};
using Outcome = std::optional<Mismatch>;

// A memory on the chip: `rewind` starts a pass over it, and `locate` gives the register of each byte in turn.
struct ChipMemory {
    int size;
    uint8_t (*locate)(const PausedAdapter& adapter, int index);
    void (*rewind)(const PausedAdapter& adapter) = [](const PausedAdapter&) {};
};

constexpr ChipMemory scratch_ram = {
    aic78_scratch_size, [](const PausedAdapter&, int index) -> uint8_t { return aic78_scratch_ram + index; }};
constexpr ChipMemory accumulators = {aic78_accumulator_count, [](const PausedAdapter&, int index) -> uint8_t {
                                         return aic78_accumulators + index;
                                     }};
// One data port serves all 1024 bytes, so the index is ignored. A pass has to begin with a rewind
// and take the bytes in order.
constexpr ChipMemory sequencer_ram = {aic78_sequencer_size,
                                      [](const PausedAdapter&, int) { return aic78_sequencer_data; },
                                      [](const PausedAdapter& adapter) { adapter.rewind_sequencer(); }};
// Locating a byte also selects its page, so it has to be done anew for each access and just before
// it.
constexpr ChipMemory scb_array = {
    aic78_scb_size, [](const PausedAdapter& adapter, int index) { return adapter.select_scb_byte(index); }};

// It has no rewind: a reset would empty it before it is read.
constexpr ChipMemory data_fifo = {aic78_fifo_size, [](const PausedAdapter&, int) { return aic78_fifo_data; }};

using Pattern = uint8_t (*)(int index);

// The index is cut to a byte, so byte 300 of the SCB array gets 44.
uint8_t counting(int index) { return index; }
uint8_t aa55(int index) { return index % 2 ? 0x55 : 0xAA; }
uint8_t ff00(int index) { return index % 2 ? 0x00 : 0xFF; }

struct Pass {
    Pattern pattern;
    const Failure& fifo_failure;
    const Failure& scb_failure;
};

// Shared by the FIFO and the SCB array; each takes its own failure from the entry, so the error
// number tells which pattern went wrong.
constexpr Pass passes[] = {
    {counting, failure::fifo_counting, failure::scb_counting},
    {aa55, failure::fifo_aa55, failure::scb_aa55},
    {ff00, failure::fifo_ff00, failure::scb_ff00},
};

// A template because the restoring pass hands in a lambda that captures the saved bytes, which a
// plain Pattern pointer cannot hold.
template <typename ByteAt>
void fill(const PausedAdapter& adapter, const ChipMemory& memory, ByteAt byte_at) {
    memory.rewind(adapter);
    for (int i = 0; i < memory.size; ++i) adapter.write(memory.locate(adapter, i), byte_at(i));
}

struct Difference {
    int index;
    uint8_t expected;
    uint8_t actual;
};

// Stops at the first byte that differs. Each byte is read just once, since a second read of a data
// port would give the next byte.
std::optional<Difference> compare(const PausedAdapter& adapter, const ChipMemory& memory, Pattern pattern) {
    memory.rewind(adapter);
    for (int i = 0; i < memory.size; ++i) {
        const uint8_t actual = adapter.read(memory.locate(adapter, i));
        if (actual != pattern(i)) return Difference{i, pattern(i), actual};
    }
    return std::nullopt;
}

constexpr uint8_t walk_ones = 0x00;
constexpr uint8_t walk_zeros = 0xFF;

// Bit 7 is not walked; the first pattern of either kind shows when it is stuck.
Outcome walk(const PausedAdapter& adapter, int device, uint8_t offset, uint8_t background,
             const Failure& failure) {
    for (int bit = 0; bit < 7; ++bit) {
        // The shift binds before the exclusive or: bit 2 gives 0x04 on the background 0x00 and
        // 0xFB on 0xFF.
        const uint8_t pattern = background ^ 1 << bit;
        adapter.write(offset, pattern);
        const uint8_t actual = adapter.read(offset);
        if (actual != pattern) return Mismatch{&failure, {device, actual, pattern, adapter.port(offset)}};
    }
    return std::nullopt;
}

// Each byte gets the ones and then the zeros before the next byte has its turn. The first mismatch
// ends the loop.
Outcome exercise_scratch_ram(const PausedAdapter& adapter, int device) {
    Outcome outcome;
    for (int i = 0; i < aic78_scratch_size && !outcome; ++i) {
        outcome = walk(adapter, device, aic78_scratch_ram + i, walk_ones, failure::scratch_ones);
        if (!outcome)
            outcome = walk(adapter, device, aic78_scratch_ram + i, walk_zeros, failure::scratch_zeros);
    }
    return outcome;
}

// Here the ones go over all four accumulators before the zeros begin, so a fault that shows in
// both kinds is reported as one of the ones.
Outcome exercise_accumulators(const PausedAdapter& adapter, int device) {
    Outcome outcome;
    for (int i = 0; i < aic78_accumulator_count && !outcome; ++i)
        outcome = walk(adapter, device, aic78_accumulators + i, walk_ones, failure::accumulator_ones);
    for (int i = 0; i < aic78_accumulator_count && !outcome; ++i)
        outcome = walk(adapter, device, aic78_accumulators + i, walk_zeros, failure::accumulator_zeros);
    return outcome;
}

// Four bytes make up an instruction, and the last of them keeps only its low five bits: 0xAA
// written at index 3 is expected back as 0x0A.
Outcome exercise_sequencer_ram(const PausedAdapter& adapter, int) {
    constexpr uint8_t pattern = 0xAA;
    fill(adapter, sequencer_ram, [](int) { return pattern; });
    // An instruction has 29 bits.
    const auto stored = [](int index) -> uint8_t { return index % 4 == 3 ? pattern & 0x1F : pattern; };
    const auto difference = compare(adapter, sequencer_ram, stored);
    if (!difference) return std::nullopt;
    return Mismatch{&failure::sequencer_ram, {difference->index, pattern, difference->actual}};
}

Outcome exercise_data_fifo(const PausedAdapter& adapter, int) {
    // Empties the FIFO so that the first pattern starts at its beginning. The caller has saved the
    // contents by then.
    set_port_bits(adapter.port(aic78_fifo_control), aic78_fifo_reset);
    for (const Pass& pass : passes) {
        fill(adapter, data_fifo, pass.pattern);
        const auto difference = compare(adapter, data_fifo, pass.pattern);
        // This comes before the mismatch is returned, so that the next pattern, or the restoring
        // of the saved bytes, starts with an empty FIFO in either case.
        adapter.write(aic78_fifo_control, aic78_fifo_reset);
        if (difference) return Mismatch{&pass.fifo_failure, {difference->expected, difference->actual}};
    }
    return std::nullopt;
}

Outcome exercise_scb_array(const PausedAdapter& adapter, int) {
    for (const Pass& pass : passes) {
        fill(adapter, scb_array, pass.pattern);
        if (const auto difference = compare(adapter, scb_array, pass.pattern)) {
            // The index is split for the message: byte 37 is byte 5 of page 1.
            return Mismatch{
                &pass.scb_failure,
                {difference->expected, difference->actual, difference->index / aic78_scb_page_size,
                 difference->index % aic78_scb_page_size}};
        }
    }
    return std::nullopt;
}

using Exercise = Outcome (*)(const PausedAdapter& adapter, int device);

// Saves, exercises and restores under one pause. The contents are written back after a mismatch
// too, and before the destructor ends the pause on return.
Outcome exercise_and_restore(int device, const ChipMemory& memory, Exercise exercise) {
    const PausedAdapter adapter(aic78_devices()[device].io_base);
    // Nothing has been saved yet and no memory may be touched, so this leaves without the
    // restoring pass.
    if (!adapter.paused()) return Mismatch{&failure::initialisation, {}};
    // Sized for the sequencer RAM, the largest of the memories; a larger one would need more room
    // here.
    uint8_t saved[aic78_sequencer_size];
    memory.rewind(adapter);
    for (int i = 0; i < memory.size; ++i) saved[i] = adapter.read(memory.locate(adapter, i));
    const Outcome outcome = exercise(adapter, device);
    fill(adapter, memory, [&](int index) { return saved[index]; });
    return outcome;
}

TestResult test_every_adapter(const ChipMemory& memory, Exercise exercise) {
    for (size_t device = 0; device < aic78_devices().size(); ++device) {
        if (const Outcome mismatch = exercise_and_restore(device, memory, exercise)) {
            const int* values = mismatch->values;
            // All four values are passed whatever the format takes; a FIFO block uses the first
            // two.
            return report(*mismatch->failure, values[0], values[1], values[2], values[3]);
        }
    }
    return test_passed;
}

}  // namespace

TestResult test_scratch_ram() { return test_every_adapter(scratch_ram, exercise_scratch_ram); }
TestResult test_sequencer_ram() { return test_every_adapter(sequencer_ram, exercise_sequencer_ram); }
TestResult test_accumulators() { return test_every_adapter(accumulators, exercise_accumulators); }
TestResult test_data_fifo() { return test_every_adapter(data_fifo, exercise_data_fifo); }
TestResult test_scb_array() { return test_every_adapter(scb_array, exercise_scb_array); }
