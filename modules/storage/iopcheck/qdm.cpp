/*
 * Detects the QDM module, reads and writes its status register, and sizes its memories by writing
 * marks and reading them back. The window shows one local region at a time: the status register
 * and the SRAM need map_sram_and_status, the DRAM needs map_dram. Sizing the DRAM leaves the
 * window on it, so the window must be mapped again before the status register or the SRAM is used.
 */
#include "modules/storage/iopcheck/qdm.h"

#include <algorithm>

#include "common/flat_memory.h"
#include "modules/storage/iopcheck/messages.h"
#include "modules/storage/iopcheck/x470.h"
#include "runtime/ports.h"
#include "runtime/random.h"

namespace {

constexpr uint16_t presence_port = 0xC30;
constexpr uint8_t module_fitted = 0x02;
constexpr uint32_t status_register = 0xE0020000;
constexpr int sram_probes = 6;

bool dram_holds(uint32_t start, uint32_t end) {
    linear_fill_inverted(dram_base + start, dram_base + end);
    return linear_verify_inverted(dram_base + start, dram_base + end);
}

// The choice comes first because map_dram opens the window anew, and that is when the chosen byte
// is written to the memory controller.
bool map_dram_as(uint16_t megabytes) {
    choose_dram_configuration(megabytes);
    return map_dram();
}

// The last dword of 1, 2, 4 ... 32 KB.
uint32_t sram_probe_address(int probe) { return sram_base + (1024 << probe) - 4; }

}  // namespace

bool qdm_module_present() { return inb(presence_port) & module_fitted; }

uint32_t read_module_status() { return linear_read_dword(status_register); }
void write_module_status(uint32_t value) { linear_write_dword(status_register, value); }

bool require_module() {
    if (qdm_module_present()) {
        // No error 15 here: the mapping has already reported why it failed.
        if (!map_sram_and_status()) return false;
        if (module_answers(read_module_status())) return true;
    }
    report_test_error(Error::no_module);
    return false;
}

TestResult qdm_module_bit0(bool set) {
    if (!require_module()) return test_failed;
    // `set` counts as 1 or 0, so without it the register is written back as it was read.
    write_module_status(read_module_status() | set);
    const bool bit0 = read_module_status() & 1;
    return passed_if(set || !bit0);
}

void qdm_mark_tested() {
    if (!qdm_module_present() || !qdm_find_x470() || qdm_open_window(register_window, register_window))
        return;
    // Opening the window leaves the translation at 0, so it must be set before the status register
    // can be read. A plain write is used because translate_window would report a fault.
    x470_inbound_translate.write(register_window);
    const uint32_t status = read_module_status();
    if (module_answers(status)) write_module_status(status | 1);
}

// Each of the three configurations suits two sizes, and under a wrong one the DRAM has holes.
std::optional<uint16_t> qdm_size_dram() {
    // A later configuration overrules an earlier one. With 32 MB, the last one finds the first 9
    // MB good (16), then the end of 32 MB (32), but not the end of 64 MB. If nothing holds, the
    // result is 0, not an empty optional.
    uint16_t size = 0;
    if (!map_dram_as(4)) return std::nullopt;
    if (dram_holds(3 * mb, 4 * mb)) size = 4;
    if (!map_dram_as(16)) return std::nullopt;
    if (dram_holds(0, 4 * mb)) {
        size = 4;
        if (dram_holds(7 * mb, 8 * mb)) size = 8;
        if (dram_holds(15 * mb, 16 * mb)) size = 16;
    }
    if (!map_dram_as(64)) return std::nullopt;
    if (dram_holds(0, 9 * mb)) {
        size = 16;
        if (dram_holds(32 * mb - 0x100, 32 * mb)) size = dram_holds(64 * mb - 0x100, 64 * mb) ? 64 : 32;
    }
    if (!map_dram_as(size)) return std::nullopt;
    return size;
}

// Past the SRAM's end a probe either does not hold or is an alias, which shows the mark of an earlier probe.
// So the mark must be unlike every byte that is there before.
uint16_t qdm_size_sram() {
    uint32_t found[sram_probes];
    for (int probe = 0; probe < sram_probes; ++probe)
        found[probe] = linear_read_dword(sram_probe_address(probe));
    seed_random_from_time();
    uint8_t mark = random_number();
    while (std::ranges::any_of(found, [&](uint8_t low_byte) { return low_byte == mark; })) ++mark;

    uint16_t size = 0;
    int probe = 0;
    // With 8 KB, probes 0 to 3 hold and size reaches 8; probe 4, at 16 KB - 4, falls on the dword
    // of probe 3, already shows the mark and ends the loop. `probe` then counts that one too, so
    // its dword is also put back.
    for (bool more = true; more && probe < sram_probes; ++probe) {
        const uint32_t address = sram_probe_address(probe);
        const uint8_t before = linear_read_dword(address);
        linear_write_dword(address, mark);
        more = static_cast<uint8_t>(linear_read_dword(address)) == mark && before != mark;
        if (more) size = 1 << probe;
    }
    while (probe-- > 0) linear_write_dword(sram_probe_address(probe), found[probe]);
    return size;
}
