// Prints how many instructions each of memcheck's kernels executes for one access of its pattern. The save,
// the restore and the settling pause are not counted; one repetition of a string instruction counts as one.

#include <unicorn/unicorn.h>

#include <cstdio>

#include "sim/boards/pc.h"
#include "tests/support/drive.h"

namespace {

constexpr uint32_t range_start = sim::mib;
constexpr uint32_t range_size = sim::mib;

struct Kernel {
    const char* name;
    int test;
    int accesses_per_dword;  // that the pattern requires, with the default parameters
};

constexpr Kernel kernels[] = {
    {"fixed patterns", 2, 13 * 2},
    {"address in address", 3, 2},
    {"inverted address", 18, 2},
    {"walking ones", 6, 32 * 2},
    {"random copy", 7, 8 * 2},
    {"march", 17, 1 + 6 + 3 + 4 + 3},
    {"interleaved march, all", 14, 14 * (1 + 6 * 3)},
    {"interleaved march, 8000h", 15, 1 + 6 * 3},
    {"ROM words", 12, 4 * 2 * 2 * 2},
    {"data lines", 21, 4 * 32 * 12 / 16},
};

uint32_t offset_of(const std::string& label) {
    const std::string command = "nm '" BUILD_FOLDER "/elf/memcheck.elf' | grep -w " + label;
    FILE* listing = popen(command.c_str(), "r");
    uint32_t offset;
    const bool found = fscanf(listing, "%x", &offset) == 1;
    pclose(listing);
    if (!found) throw sim::RunError("memcheck has no label " + label);
    return offset;
}

struct Counter {
    uint32_t begins = offset_of("kernel_begins");
    uint32_t done = offset_of("kernel_done");
    uint32_t pause = offset_of("settling_pause");
    uint32_t code_base = 0;
    bool in_kernel = false;
    uint64_t instructions = 0;

    static void count(uc_engine* engine, uint64_t address, uint32_t, Counter* self) {
        if (self->code_base == 0) {
            uint64_t segment = 0;
            uc_reg_read(engine, UC_X86_REG_CS, &segment);
            self->code_base = segment * 16;
        }
        const uint32_t offset = address - self->code_base;
        if (offset == self->begins || offset == self->done) self->in_kernel = offset == self->begins;
        self->instructions += self->in_kernel && offset != self->pause;
    }
};

uint64_t count_instructions(int test) {
    const Drive drive;
    drive.write("memcheck.pkg", sim::format("mem_start_00 = %u\nmem_size_00 = %u\ntest_base_memory = NO\n",
                                            range_start, range_size));
    sim::Pc pc(drive.folder());
    pc.dos.files.lend("KOLMU.EXE", program_file("kolmu"));
    // Without the cache service the memory's size is not probed, which would run a kernel too.
    pc.cache.function = 0;
    Counter counter;
    pc.on_new_processor.push_back([&](sim::Processor& processor, int) {
        uc_hook hook;
        uc_hook_add(processor.engine(), &hook, UC_HOOK_CODE, reinterpret_cast<void*>(Counter::count),
                    &counter, 1, 0);
    });
    if (pc.run(program_file("memcheck"), sim::format("/tests %d", test)) != 0)
        throw sim::RunError(pc.console.output);
    return counter.instructions;
}

}  // namespace

int main() {
    printf("%-26s %4s %12s %12s %10s\n", "kernel, over 1 MiB", "test", "instructions", "accesses",
           "per access");
    for (const Kernel& kernel : kernels) {
        const uint64_t accesses = uint64_t{range_size} / 4 * kernel.accesses_per_dword;
        const uint64_t instructions = count_instructions(kernel.test);
        printf("%-26s %4d %12lu %12lu %10.2f\n", kernel.name, kernel.test, instructions, accesses,
               double(instructions) / accesses);
    }
}
