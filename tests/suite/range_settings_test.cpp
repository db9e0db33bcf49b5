// Every address range that a program takes from its package, at the edges of the space it addresses: a range
// that ends exactly at the top is used, one that passes it is refused with the program's own parameter error
// before the first access, and so are an empty range and the largest that the setting holds. Past the top the
// addresses would wrap to the bottom of the space: the interrupt vectors and DOS, a memory's first cells, the
// DMA controller's ports. Whatever happens, nothing outside the range changes.

#include <numeric>
#include <set>

#include "sim/bios/fixed_disk.h"
#include "sim/devices/brumal.h"
#include "sim/devices/dac960.h"
#include "sim/devices/ipmb_controller.h"
#include "sim/devices/qdm.h"
#include "sim/devices/smbus_host.h"
#include "sim/devices/yut.h"
#include "tests/support/range_sweep.h"

namespace {

using sim::format;
using sim::kib;
using sim::mib;

std::string case_name(const RangeCase& range) {
    std::string name = range.name;
    std::ranges::replace_if(
        name, [](char c) { return !isalnum(c); }, '_');
    return name;
}

// A refused range fails each test that reads it with this error, before any test result is a pass.
testing::Matcher<RunResult> Refused(const std::string& code, const std::string& text) {
    return AllOf(FailsWith(code, text), Not(Prints(": PASSED")));
}

// memcheck: physical memory up to 4 GiB, in ranges of whole megabytes.

constexpr uint32_t top_megabyte = 0xFFF00000;
constexpr uint32_t bios_tick_count = 0x46C;

std::string memory_range(uint32_t start, uint32_t size) {
    return format("mem_start_00 = 0x%X\nmem_size_00 = 0x%X\n", start, size);
}

const RangeCase memory_ranges[] = {
    {"ends at 4 GiB", memory_range(top_megabyte, mib), ""},
    {"wraps past 4 GiB", memory_range(0xFFF80000, mib), "MEM_SIZE_00"},
    {"empty", memory_range(mib, 0), "MEM_SIZE_00"},
    {"largest start and size", memory_range(0xFFF80000, 0xFFF00000), "MEM_SIZE_00"},
    {"second range wraps", memory_range(mib, mib) + "mem_start_01 = 0xFFF80000\nmem_size_01 = 0x100000\n",
     "MEM_SIZE_01"},
};

class MemoryRanges : public ProgramTest, public testing::WithParamInterface<RangeCase> {
protected:
    // RAM in the top megabyte, so that a range which ends at 4 GiB has memory to test.
    MemoryRanges() : ProgramTest("memcheck") { pc.memory.map_storage(top_megabyte, top_ram); }

    std::vector<uint8_t> top_ram = std::vector<uint8_t>(mib, 0x5A);
};

// Tests 3 and 15 walked a wrapped range into the interrupt vectors and DOS.
TEST_P(MemoryRanges, TestsOnlyARangeThatFitsBelow4GiB) {
    const RangeCase& range = GetParam();
    package(range.lines + "test_base_memory = NO\n");
    const std::vector<uint8_t> memory(pc.memory.cells().begin(), pc.memory.cells().end());
    const std::vector<uint8_t> top = top_ram;
    // A range that fits is tested by the two that walked a wrapped one and by test 5, which takes its first
    // dword: the other tests walk ranges the same way and would add half a minute.
    const std::string tests = range.refused() ? "3,15" : "3,5,15";
    const RunResult result = run("/tests " + tests);
    if (range.refused()) {
        const std::string text = "Can't find configuration parameter " + range.refused_key + "\n";
        EXPECT_THAT(result, AllOf(Refused("00403001", text), Refused("0040F001", text)));
    } else {
        EXPECT_THAT(result, AllOf(Passes(), Prints("Testing extended memory 0xfff00000\r"),
                                  Prints("Testing extended memory 0xfff80000\r"),
                                  Prints("Increment = 0x8000 starting at address 0xfff00000\r")));
    }
    // The BIOS counts its ticks; the program itself lives in base memory above DOS, and saves what it tests
    // in an XMS block.
    std::vector<CellSpan> its_own = {{bios_tick_count, bios_tick_count + 4},
                                     {sim::Arena::first_block * 16u, sim::Memory::base_memory_end}};
    if (!range.refused()) its_own.push_back({pc.xms.pool_start, pc.xms.pool_end});
    EXPECT_EQ(changes_outside(memory, pc.memory.cells(), its_own), "");
    EXPECT_EQ(changes_outside(top, top_ram), "");
}

INSTANTIATE_TEST_SUITE_P(Memcheck, MemoryRanges, testing::ValuesIn(memory_ranges),
                         [](const auto& info) { return case_name(info.param); });

// iopcheck: the QDM module's memories, each from offset 0 up to its size, the end excluded.

struct ModuleMemory {
    std::string name;
    std::string test;
    std::string start_key, end_key;
    uint32_t size;  // as the package below gives it
    enum Kind { dram, sram, flash } kind;
};

void PrintTo(const ModuleMemory& memory, std::ostream* out) { *out << memory.name; }

constexpr char module_sizes[] = "QDM_DRAM_SIZE = 4\nQDM_SRAM_SIZE = 8\n";

const ModuleMemory module_memories[] = {
    {"dram", "2", "QDM_DRAM_START_ADDR", "QDM_DRAM_END_ADDR", 4 * mib, ModuleMemory::dram},
    {"dram_parity", "16", "QDM_DRAM_START_ADDR", "QDM_DRAM_END_ADDR", 4 * mib, ModuleMemory::dram},
    {"parity", "15", "QDM_PARITY_START_ADDRESS", "QDM_PARITY_END_ADDRESS", 4 * mib, ModuleMemory::dram},
    {"sram", "4", "QDM_SRAM_START_ADDR", "QDM_SRAM_END_ADDR", 8 * kib, ModuleMemory::sram},
    {"flash", "5", "QDM_CHECKSUM_START_ADDR", "QDM_CHECKSUM_END_ADDR", mib, ModuleMemory::flash},
};

std::vector<RangeCase> module_ranges(const ModuleMemory& memory) {
    const auto range = [&](uint32_t start, uint32_t end) {
        return format("%s = 0x%X\n%s = 0x%X\n", memory.start_key.c_str(), start, memory.end_key.c_str(), end);
    };
    return {
        {"ends at the top", range(memory.size - 0x100, memory.size), ""},
        {"passes the top", range(memory.size - 0x100, memory.size + 1), memory.end_key},
        {"empty", range(0x100, 0x100), memory.end_key},
        {"ends below its start", range(0x200, 0x100), memory.end_key},
        {"largest start", range(0xFFFFFFFF, 0xFFFFFFFF), memory.start_key},
        {"largest end", range(0, 0xFFFFFFFF), memory.end_key},
    };
}

class ModuleRanges : public ProgramTest, public testing::WithParamInterface<ModuleMemory> {
protected:
    ModuleRanges() : ProgramTest("iopcheck") {}

    // The flash's sum over the range, which test 5 compares with the package's.
    uint16_t flash_sum(uint32_t start, uint32_t end) {
        return std::accumulate(module.flash.begin() + start, module.flash.begin() + end, 0) & 0xFFFF;
    }

    sim::Qdm& module = pc.get<sim::Qdm>();
};

TEST_P(ModuleRanges, TestsOnlyARangeInsideTheMemory) {
    const ModuleMemory& memory = GetParam();
    const std::string code = format("08E%02X001", std::stoi(memory.test));
    for (const RangeCase& range : module_ranges(memory)) {
        SCOPED_TRACE(range.name);
        const uint32_t top_start = memory.size - 0x100;
        const std::string checksum =
            memory.kind == ModuleMemory::flash
                ? format("QDM_FLASH_CHECKSUM = 0x%X\n", flash_sum(top_start, memory.size))
                : "";
        package(module_sizes + checksum + range.lines);
        const std::vector<uint8_t> dram = module.dram, sram = module.sram;
        const RunResult result = run("/tests " + memory.test);
        if (range.refused()) {
            EXPECT_THAT(result,
                        Refused(code, "Missing Configuration Parameter: '" + range.refused_key + "'"));
            EXPECT_EQ(changes_outside(dram, module.dram), "");
            EXPECT_EQ(changes_outside(sram, module.sram), "");
            continue;
        }
        EXPECT_THAT(result, Passes());
        // The SRAM holds one byte for each dword of its addresses.
        const CellSpan tested = {top_start, memory.size};
        EXPECT_EQ(
            changes_outside(dram, module.dram, {memory.kind == ModuleMemory::dram ? tested : CellSpan{}}),
            "");
        EXPECT_EQ(
            changes_outside(sram, module.sram,
                            {memory.kind == ModuleMemory::sram ? CellSpan{tested.start / 4, tested.end / 4}
                                                               : CellSpan{}}),
            "");
    }
}

INSTANTIATE_TEST_SUITE_P(Iopcheck, ModuleRanges, testing::ValuesIn(module_memories),
                         [](const auto& info) { return info.param.name; });

// The EEPROM tests of the four controller programs: a first and a last cell, both included.

struct ControllerEeprom {
    std::string program;
    std::string test;
    std::string key_prefix;  // of the START and END keys
    std::string error_code;  // of the parameter error
    bool wide_addresses;     // 16-bit cell numbers, so no range can pass their top
};

void PrintTo(const ControllerEeprom& eeprom, std::ostream* out) { *out << eeprom.program; }

const ControllerEeprom controller_eeproms[] = {
    {"fpccheck", "15", "", "0780F001", false},
    {"pbccheck", "7", "PBC_", "07B07001", false},
    {"psccheck", "8", "PSC_", "07C08001", false},
    {"hsccheck", "13", "", "07D0D001", true},
};

std::vector<RangeCase> eeprom_ranges(const ControllerEeprom& eeprom) {
    const std::string start_key = eeprom.key_prefix + "EEPROM_START",
                      end_key = eeprom.key_prefix + "EEPROM_END";
    const auto range = [&](uint32_t first, uint32_t last) {
        return format("%s = 0x%X\n%s = 0x%X\n", start_key.c_str(), first, end_key.c_str(), last);
    };
    if (eeprom.wide_addresses) {
        return {{"ends at the top", range(0xFFFE, 0xFFFF), ""},
                {"largest", range(0xFFFF, 0xFFFF), ""},
                {"ends below its start", range(0x41, 0x40), end_key}};
    }
    return {{"ends at the top", range(0xFE, 0xFF), ""},
            {"passes the top", range(0xFF, 0x100), end_key},
            {"ends below its start", range(0x41, 0x40), end_key},
            {"largest start", range(0xFFFF, 0xFFFF), start_key},
            {"largest end", range(0, 0xFFFF), end_key}};
}

class EepromRanges : public ProgramTest, public testing::WithParamInterface<ControllerEeprom> {
protected:
    EepromRanges() : ProgramTest(GetParam().program) {
        for (int index = 0; sim::IpmbController* controller = pc.find<sim::IpmbController>(index); ++index) {
            controller->on_request = [this](const sim::IpmbController::Request& request) {
                const bool is_write = request.command == 0x1B || request.command == 0x32;
                if (is_write && request.data.size() == 3)
                    written.insert(request.data[1] << 8 | request.data[0]);
            };
        }
    }

    std::set<uint32_t> written;  // the cells that write messages named
};

TEST_P(EepromRanges, WritesOnlyTheCellsOfARangeInsideTheEeprom) {
    const ControllerEeprom& eeprom = GetParam();
    for (const RangeCase& range : eeprom_ranges(eeprom)) {
        SCOPED_TRACE(range.name);
        sample_package("\n" + range.lines);
        written.clear();
        const RunResult result = run_leaving_drive("/tests " + eeprom.test);
        if (range.refused()) {
            EXPECT_THAT(result, Refused(eeprom.error_code,
                                        "Missing Configuration Parameter: '" + range.refused_key + "'"));
            EXPECT_THAT(written, testing::IsEmpty());
            continue;
        }
        EXPECT_THAT(result, Passes());
        const uint32_t first = range.name == "largest" ? 0xFFFF : eeprom.wide_addresses ? 0xFFFE : 0xFE;
        const uint32_t last = eeprom.wide_addresses ? 0xFFFF : 0xFF;
        EXPECT_THAT(written, testing::Each(testing::AllOf(testing::Ge(first), testing::Le(last))));
        EXPECT_FALSE(written.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Controllers, EepromRanges, testing::ValuesIn(controller_eeproms),
                         testing::PrintToStringParamName());

// Port bases: a chip's registers lie at fixed offsets above the base, and past FFFFh they would wrap to the
// DMA controller's registers at 0000h.

struct PortBase {
    std::string program;
    std::string arguments;  // the tests, and any switches the setting needs
    std::string lines;      // a format with the base
    bool in_records;        // the lines go behind the records of a self-sense, which hold over the package
    uint16_t top_base;      // the highest base whose registers all fit
    std::string refusal;    // a format with the base
    std::function<void(sim::Pc&, uint16_t base)> fit_chip;  // at a base, or nothing where no model can move
};

void PrintTo(const PortBase& base, std::ostream* out) { *out << base.program; }

const PortBase port_bases[] = {
    {"siocheck", "/tests 3", "base_port = 0x%X\n", false, 0xFFFE, "Specify \"base_port\" in the .PKG file",
     [](sim::Pc& pc, uint16_t base) { pc.get<sim::Yut>().strap_to(base); }},
    {"siocheck", "/tests 3 /port 0x%X", "", false, 0xFFFE, "Specify \"base_port\" in the .PKG file",
     [](sim::Pc& pc, uint16_t base) { pc.get<sim::Yut>().strap_to(base); }},
    {"asicmon", "/tests 2", "ADDRESS = 0x%X\n", false, 0xFFF9,
     "Parameter ADDRESS = 0x%X, numeric conversion failed", nullptr},
    {"smbmon", "/tests 1", "interface = ISA\nisa_addr = 0x%X\n", true, 0xFFF9,
     "Configuration parameter invalid: isa_addr = 0x%X", nullptr},
    {"lptcheck", "/tests 10 /port 0x378 /type 4 /sio 0x%X", "", false, 0xFFFE, "\"/sio\"", nullptr},
};

class PortBases : public ProgramTest, public testing::WithParamInterface<PortBase> {
protected:
    PortBases() : ProgramTest(GetParam().program) {
        sample_package();
        if (GetParam().in_records) {
            EXPECT_THAT(run("/tests 0"), Passes());
            records = drive.read("selfsens.cfg");
        }
        pc.ports.on_write = [this](uint16_t port, uint32_t) {
            if (port < 0x10) low_ports_written.insert(port);
        };
    }

    RunResult run_at(uint16_t base) {
        const PortBase& setting = GetParam();
        const std::string lines = format(setting.lines.c_str(), base);
        if (setting.in_records) {
            drive.write("selfsens.cfg", records + lines);
        } else {
            sample_package(lines);
        }
        return run_leaving_drive(format(setting.arguments.c_str(), base));
    }

    std::string records;
    std::set<uint16_t> low_ports_written;
};

TEST_P(PortBases, RefusesABaseWhosePortsWouldWrap) {
    const PortBase& setting = GetParam();
    if (setting.fit_chip) setting.fit_chip(pc, setting.top_base);
    const RunResult at_top = run_at(setting.top_base);
    EXPECT_THAT(at_top, Not(Prints(format(setting.refusal.c_str(), setting.top_base))));
    if (setting.fit_chip) {
        EXPECT_THAT(at_top, Passes());
    }
    for (const uint32_t base : {setting.top_base + 1, 0xFFFF}) {
        SCOPED_TRACE(format("base %X", base));
        EXPECT_THAT(run_at(base), AllOf(ExitsWith(0xFF), Prints(format(setting.refusal.c_str(), base)),
                                        Not(Prints(": PASSED"))));
    }
    EXPECT_THAT(low_ports_written, testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Programs, PortBases, testing::ValuesIn(port_bases),
                         [](const auto& info) { return info.param.program + std::to_string(info.index); });

// smbmon's self-sense runs without the settings' checks, and looks on the ISA bus when no chip answers on the
// SMBus.
class SmbmonSelfSense : public ProgramTest {
protected:
    SmbmonSelfSense() : ProgramTest("smbmon") { pc.get<sim::SmbusHost>().slaves.clear(); }
};

TEST_F(SmbmonSelfSense, LooksOnTheIsaBusOnlyAtABaseWhosePortsFit) {
    std::set<uint16_t> written;
    pc.ports.on_write = [&](uint16_t port, uint32_t) { written.insert(port); };
    for (const uint16_t base : {0xFFF9, 0xFFFA}) {
        written.clear();
        sample_package(format("isa_addr = 0x%X\n", base));
        EXPECT_EQ(run("/tests 0").output, "Test 0: FAILED\n");
        // The probe selects a register at the index port, base + 5, and reads it at base + 6.
        EXPECT_EQ(written.contains(base + 5), base == 0xFFF9) << std::hex << base;
        EXPECT_THAT(written, testing::Each(testing::Ge(0x10))) << std::hex << base;
    }
}

// raidchk: blocks of a drive behind the RAID controller, the first and the last included; the drive's last
// block is 999. A range of a second drive that passes its top is refused before the first drive is written.

std::string drive_range(int number, int drive, uint32_t first, uint32_t last) {
    return format("dac_test_drive_%02d = 0x%X\ndac_begin_lba_%02d = %u\ndac_end_lba_%02d = %u\n", number,
                  drive, number, first, number, last);
}

const RangeCase block_ranges[] = {
    {"ends at the last block", drive_range(0, 0x12, 936, 999), ""},
    {"ends at the last block, at random", drive_range(0, 0x12, 990, 999) + "DAC_Test_Type = 2\n", ""},
    {"passes the last block", drive_range(0, 0x12, 936, 1000), "greater than its Maximum"},
    {"ends below its start", drive_range(0, 0x12, 11, 10), "greater than its Last"},
    {"largest", drive_range(0, 0x12, 0xFFFFFFFF, 0xFFFFFFFF), "greater than its Maximum"},
    {"second drive passes its last block",
     drive_range(0, 0x12, 0, 10) + drive_range(1, 0x00, 0, 0xFFFFFFFF) + "dac_test_drives = 2\n",
     "greater than its Maximum"},
};

class BlockRanges : public ProgramTest, public testing::WithParamInterface<RangeCase> {
protected:
    BlockRanges() : ProgramTest("raidchk") {}

    std::set<uint32_t> blocks_written(int drive) {
        std::set<uint32_t> blocks;
        for (const auto& [block, data] : controller.drives[drive].written) blocks.insert(block);
        return blocks;
    }

    sim::Dac960& controller = pc.get<sim::Dac960>();
};

TEST_P(BlockRanges, WritesOnlyTheBlocksOfARangeOnTheDrive) {
    const RangeCase& range = GetParam();
    package(
        "MYLEX_CONTROLLER_VENDOR_ID = 0x1069\nDAC960_DEVICE_ID = 1\ndac_test_drives = 1\nDAC_Test_Type = 1\n" +
        range.lines);
    const RunResult result = run("/tests 5");
    if (range.refused()) {
        EXPECT_THAT(result, Refused("0620504a", range.refused_key));
        for (const int drive : {0x00, 0x12}) EXPECT_THAT(blocks_written(drive), testing::IsEmpty());
        return;
    }
    EXPECT_THAT(result, Passes());
    const std::set<uint32_t> written = blocks_written(0x12);
    ASSERT_FALSE(written.empty());
    EXPECT_GE(*written.begin(), range.name == "ends at the last block" ? 936u : 990u);
    EXPECT_LE(*written.rbegin(), 999u);
}

INSTANTIATE_TEST_SUITE_P(Raidchk, BlockRanges, testing::ValuesIn(block_ranges),
                         [](const auto& info) { return case_name(info.param); });

// dskchk: cylinders of the BIOS's fixed disk, the first and the last included; its last cylinder is 11.

const RangeCase cylinder_ranges[] = {
    {"ends at the last cylinder", "/firstcyl 10 /lastcyl 11", ""},
    {"passes the last cylinder", "/firstcyl 10 /lastcyl 12", "0070400E"},
    {"ends below its start", "/firstcyl 7 /lastcyl 6", "0070400E"},
    {"largest first", "/firstcyl 65535", "0070400E"},
    {"largest last", "/lastcyl 65535", "0070400E"},
};

class CylinderRanges : public ProgramTest, public testing::WithParamInterface<RangeCase> {
protected:
    CylinderRanges() : ProgramTest("dskchk") {
        package("cylinders = 11\nheads = 2\nsectors = 17\nseed = 77\n");
    }
};

TEST_P(CylinderRanges, WritesOnlyTheCylindersOfARangeOnTheDisk) {
    const RangeCase& range = GetParam();
    sim::FixedDisk& disk = pc.get<sim::FixedDisk>();
    const RunResult result = run_leaving_drive("/tests 4 " + range.lines);
    if (range.refused()) {
        EXPECT_THAT(result, Refused(range.refused_key, ""));
        EXPECT_THAT(disk.written, testing::IsEmpty());
        return;
    }
    EXPECT_THAT(result, Passes());
    ASSERT_FALSE(disk.written.empty());
    EXPECT_EQ(disk.written.begin()->first, 10);
    EXPECT_EQ(disk.written.rbegin()->first, 11);
}

INSTANTIATE_TEST_SUITE_P(Dskchk, CylinderRanges, testing::ValuesIn(cylinder_ranges),
                         [](const auto& info) { return case_name(info.param); });

// cfgimg: the CMOS image covers indices 0 up to AT_cmos_size, the last one, in whole lines of 16. Index 80h
// and above would set the NMI mask and reach index 0 again.

const RangeCase cmos_sizes[] = {
    {"ends at the last index", "AT_cmos_size = 127\n", ""},
    {"passes the last index", "AT_cmos_size = 128\n", "AT_CMOS_SIZE"},
    {"short of a line", "AT_cmos_size = 14\n", "AT_CMOS_SIZE"},
    {"largest", "AT_cmos_size = 65535\n", "AT_CMOS_SIZE"},
};

class CmosSizes : public ProgramTest, public testing::WithParamInterface<RangeCase> {
protected:
    CmosSizes() : ProgramTest("cfgimg") {
        package("AT_cmos_size = 127\n");
        EXPECT_THAT(run("/tests 3 /file a.cms"), Passes());
    }
};

// The image is saved in full first; test 4 restores it with the size of the case. The clock counts on by
// itself, and a restore may write the status registers behind it.
TEST_P(CmosSizes, RestoresOnlyTheIndicesOfTheCmos) {
    const RangeCase& range = GetParam();
    package(range.lines);
    const auto cmos = pc.cmos.bytes;
    const RunResult result = run_leaving_drive("/tests 4 /file a.cms");
    if (range.refused()) {
        EXPECT_THAT(result, Refused("0010400E", range.refused_key));
    } else {
        EXPECT_THAT(result, Passes());
    }
    EXPECT_EQ(changes_outside(cmos, pc.cmos.bytes, {{0, 0x0E}}), "");
}

INSTANTIATE_TEST_SUITE_P(Cfgimg, CmosSizes, testing::ValuesIn(cmos_sizes),
                         [](const auto& info) { return case_name(info.param); });

}  // namespace
