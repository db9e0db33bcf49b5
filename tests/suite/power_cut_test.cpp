// A power cut at any disk call of a run that writes records, an image, a partition backup or a carry-over
// file loses nothing of the programs' or the user's, and the runs on the next machine find no part of it.

#include <numeric>

#include "sim/bios/eisa_bios.h"
#include "sim/bios/fixed_disk.h"
#include "sim/bios/pnp_bios.h"
#include "sim/bios/setup_services.h"
#include "sim/devices/banked_nvram.h"
#include "tests/support/fixture.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<uint8_t>;

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

std::string upper_case(std::string text) {
    std::ranges::transform(text, text.begin(), toupper);
    return text;
}

// Every program whose self-sense writes records on its healthy board, and the parts that its sweep is run in.
// Those of ledcheck, lcdcheck, ecccheck, dmiset and tvcheck write none there.
struct SelfSense {
    std::string program;
    size_t part = 0, parts = 1;
};

std::vector<SelfSense> self_sensing() {
    const std::pair<std::string, size_t> programs[] = {
        {"hsccheck", 2}, {"bpcheck", 2}, {"fpcheck", 1}, {"fpccheck", 1}, {"raidchk", 3},  {"lptcheck", 1},
        {"memcheck", 1}, {"mccheck", 1}, {"cfgimg", 1},  {"escdimg", 1},  {"dskchk", 1},   {"pbccheck", 2},
        {"psccheck", 2}, {"smbmon", 1},  {"asicmon", 1}, {"iopcheck", 4}, {"hbcheck", 1},  {"hbcheck2", 1},
        {"brgcheck", 1}, {"brgregs", 1}, {"dramchk", 1}, {"aic78chk", 1}, {"aic62chk", 1}, {"siocheck", 1},
        {"mhzcheck", 1}, {"mpcheck", 1},
    };
    std::vector<SelfSense> runs;
    for (const auto& [program, parts] : programs) {
        for (size_t part = 0; part < parts; ++part) runs.push_back({program, part, parts});
    }
    return runs;
}

void PrintTo(const SelfSense& run, std::ostream* out) { *out << run.program << ", part " << run.part; }

class SelfSensePowerCut : public ProgramTest, public testing::WithParamInterface<SelfSense> {
protected:
    SelfSensePowerCut() : ProgramTest(GetParam().program) {
        sample_package();
        if (GetParam().program == "mpcheck") allow_change("vector 60h");  // the halt loop
    }
};

TEST_P(SelfSensePowerCut, LosesNoRecordAndLeavesNothing) {
    cut_power_at_every_disk_call(
        {.arguments = "/tests 0", .part = GetParam().part, .parts = GetParam().parts});
}

INSTANTIATE_TEST_SUITE_P(Programs, SelfSensePowerCut, testing::ValuesIn(self_sensing()),
                         [](const testing::TestParamInfo<SelfSense>& info) {
                             const SelfSense& run = info.param;
                             return run.parts == 1 ? run.program
                                                   : sim::format("%s_%zu", run.program.c_str(), run.part);
                         });

// An image kind: the store that a save reads and a restore writes, in three states that differ.
struct ImageKind {
    std::string name;
    std::string program;
    int save, restore;
    std::string file;
    std::function<void(sim::Pc&)> set_old, set_new, set_found;
    std::function<std::string(sim::Pc&)> store;
    std::string package = "";
    std::function<void(sim::Pc&)> fit = nullptr;  // what every board of the kind has besides
    std::vector<std::string> own_files = {};
};

// A store of plain bytes: counting up from two starts, and found full of EEh.
ImageKind raw(const std::string& name, int save, const std::string& file,
              std::function<Bytes&(sim::Pc&)> bytes) {
    return {name,
            "cfgimg",
            save,
            save + 1,
            file,
            [=](sim::Pc& pc) { std::iota(bytes(pc).begin(), bytes(pc).end(), 0x10); },
            [=](sim::Pc& pc) { std::iota(bytes(pc).begin(), bytes(pc).end(), 0x90); },
            [=](sim::Pc& pc) { std::ranges::fill(bytes(pc), 0xEE); },
            [=](sim::Pc& pc) { return text_of(bytes(pc)); }};
}

sim::SetupServices& setup(sim::Pc& pc) { return pc.get<sim::SetupServices>(); }

std::string counted(const std::string& bytes) {
    return char(bytes.size()) + (char(bytes.size() >> 8) + bytes);
}

std::string function_block(const std::string& rest) { return counted("\x1A"s + std::string(26, 's') + rest); }

void fit_eisa_board(sim::Pc& pc, int slot, const std::string& functions) {
    const std::string block = "BOARD-ID" + functions + "\0\0ck"s;
    pc.get<sim::EisaBios>().slots[slot] = sim::EisaBios::unpack({block.begin(), block.end()});
}

std::string eisa_store(sim::Pc& pc) {
    std::string state;
    for (const sim::EisaBios::Slot& slot : pc.get<sim::EisaBios>().slots) {
        state += sim::format("%04X:", slot.checksum);
        for (const auto& function : slot.functions) state += std::string(function.begin(), function.end());
    }
    return state;
}

// The ESCD with no board, or with one, in a store of the size that the board's BIOS gives.
void configure_escd(sim::Pc& pc, bool with_board) {
    sim::EscdService& escd = pc.get<sim::EscdService>();
    const size_t size = escd.store.size();
    escd.configure(with_board ? std::vector<sim::EscdService::BoardRecord>{{3, 0x12345678, {{0x01, 0x02}}}}
                              : std::vector<sim::EscdService::BoardRecord>{});
    escd.store.resize(size);
}

ImageKind escd_kind(const std::string& name, const std::string& program, int save) {
    return {name,
            program,
            save,
            save + 1,
            "a.kfg",
            [](sim::Pc& pc) { configure_escd(pc, false); },
            [](sim::Pc& pc) { configure_escd(pc, true); },
            [](sim::Pc& pc) { std::ranges::fill(pc.get<sim::EscdService>().store, 0xEE); },
            [](sim::Pc& pc) { return text_of(pc.get<sim::EscdService>().store); }};
}

// The settings from 0Eh on, with the bank behind them; the clock goes on between runs.
std::string cmos_store(sim::Pc& pc) {
    const auto& banked = pc.get<sim::BankedNvram>().bytes;
    return std::string(pc.cmos.bytes.begin() + 0x0E, pc.cmos.bytes.end()) +
           std::string(banked.begin(), banked.end());
}

void count_cmos_settings(sim::Pc& pc, uint8_t first) {
    std::iota(&pc.cmos.bytes[0x10], &pc.cmos.bytes[0x2E], first);
    pc.cmos.store_checksum();
}

const ImageKind image_kinds[] = {
    raw("Udd", 8, "a.udd", [](sim::Pc& pc) -> Bytes& { return setup(pc).drive_table; }),
    raw("Scz", 16, "a.scz", [](sim::Pc& pc) -> Bytes& { return setup(pc).areas[1]; }),
    raw("Lcd", 20, "a.lcd", [](sim::Pc& pc) -> Bytes& { return setup(pc).areas[3]; }),
    raw("Lmt", 22, "a.lmt", [](sim::Pc& pc) -> Bytes& { return setup(pc).areas[4]; }),
    [] {
        ImageKind kind = raw("Dms", 24, "a.dms",
                             [](sim::Pc& pc) -> Bytes& { return pc.get<sim::PnpBios>().gpnv_areas[2]; });
        kind.fit = [](sim::Pc& pc) { pc.get<sim::PnpBios>().gpnv_buffer_size = 1804; };
        return kind;
    }(),
    {"Cms", "cfgimg", 3, 4, "a.cms", [](sim::Pc& pc) { count_cmos_settings(pc, 0x40); },
     [](sim::Pc& pc) { count_cmos_settings(pc, 0x60); },
     [](sim::Pc& pc) {
         for (size_t index = 0x10; index < 0x40; ++index) pc.cmos.bytes[index] = ~pc.cmos.bytes[index];
     },
     cmos_store, "AT_cmos_size = 63\n"},
    {"Ecu",
     "cfgimg",
     6,
     1,
     "a.ecu",
     [](sim::Pc& pc) { fit_eisa_board(pc, 3, function_block("\x7E\x04"s + "free") + function_block("\0"s)); },
     [](sim::Pc& pc) {
         fit_eisa_board(
             pc, 1,
             function_block("\x3F\x03NET\x80memory\x01memory\x05\0\x02\0\x07po\x81word\x06masked.32b"s));
     },
     [](sim::Pc& pc) { pc.get<sim::EisaBios>().slots = {}; },
     eisa_store,
     "",
     nullptr,
     {"NVWORK"}},
    escd_kind("Kfg", "cfgimg", 13),
    escd_kind("EscdimgKfg", "escdimg", 1),
};

void PrintTo(const ImageKind& kind, std::ostream* out) { *out << kind.program << " " << kind.file; }

class ImagePowerCut : public ProgramTest, public testing::WithParamInterface<ImageKind> {
protected:
    ImagePowerCut() : ProgramTest(GetParam().program) {
        package(GetParam().package);
        allow_change("clock control");
        if (GetParam().fit) GetParam().fit(pc);
    }
};

// The old image is saved from another state of the store than the one that the cut save finds.
TEST_P(ImagePowerCut, LeavesTheOldImageOrTheWholeNewOne) {
    const ImageKind& kind = GetParam();
    const std::string file = " /file " + kind.file;
    kind.set_old(pc);
    ASSERT_THAT(run(sim::format("/tests %d", kind.save) + file), Passes());
    kind.set_new(pc);
    PowerCutSweep sweep = {.arguments = sim::format("/tests %d", kind.save) + file};
    sweep.restore = {upper_case(kind.file), sim::format("/tests %d", kind.restore) + file, kind.set_found,
                     kind.store};
    sweep.next_runs = {{kind.program, sweep.arguments}, {"siocheck", "/tests 0"}};
    sweep.fit = kind.fit;
    sweep.own_files = kind.own_files;
    cut_power_at_every_disk_call(sweep);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImagePowerCut, testing::ValuesIn(image_kinds),
                         [](const testing::TestParamInfo<ImageKind>& info) { return info.param.name; });

class DskchkPowerCut : public ProgramTest {
protected:
    DskchkPowerCut() : ProgramTest("dskchk") {
        package("cylinders = 11\nheads = 2\nsectors = 17\nseed = 77\nzip_drive = secondary_slave");
    }

    sim::FixedDisk& disk = pc.get<sim::FixedDisk>();
};

// The backup of the partition sectors, over an older one; then a restore from what is there.
TEST_F(DskchkPowerCut, LeavesTheOldPartitionBackupOrTheWholeNewOne) {
    disk.data[{0, 0, 1}].fill('o');
    ASSERT_THAT(run("/tests 10 /file c:\\a.pt"), Passes());
    disk.data[{0, 0, 1}].fill('a');
    disk.data[{0, 0, 2}].fill('b');
    PowerCutSweep sweep = {.arguments = "/tests 10 /file c:\\a.pt"};
    sweep.restore = {
        "A.PT", "/tests 11 /file c:\\a.pt", [](sim::Pc& pc) { pc.get<sim::FixedDisk>().data.clear(); },
        [](sim::Pc& pc) {
            std::string state;
            for (const auto& [address, sector] : pc.get<sim::FixedDisk>().data) {
                state += sim::format("%d/%d/%d:", address.cylinder, address.head, address.sector) +
                         std::string(sector.begin(), sector.end());
            }
            return state;
        }};
    sweep.next_runs = {{"dskchk", "/tests 10 /file c:\\a.pt"}, {"siocheck", "/tests 0"}};
    cut_power_at_every_disk_call(sweep);
}

class IopcheckPowerCut : public ProgramTest {
protected:
    IopcheckPowerCut() : ProgramTest("iopcheck") {
        package(
            "QDM_DRAM_SIZE = 4\nQDM_DRAM_START_ADDR = 0x800\nQDM_DRAM_END_ADDR = 0x3000\n"
            "QDM_SRAM_SIZE = 8\nQDM_SRAM_START_ADDR = 0x3F0\nQDM_SRAM_END_ADDR = 0x408\n");
    }
};

// A first run cut anywhere: the next one verifies what was written and described whole, or writes anew, or
// finds a carry-over file it cannot take; it never judges memory that the cut run did not write.
TEST_F(IopcheckPowerCut, TheNextRunJudgesOnlyMemoryThatWasWritten) {
    PowerCutSweep sweep = {.arguments = "/tests 11,10"};
    sweep.next_run_errors = {"08E0A010", "08E0B010"};
    cut_power_at_every_disk_call(sweep);
}

}  // namespace

class ProbePowerCut : public ProgramTest {
protected:
    ProbePowerCut() : ProgramTest("probe") {}
};

// The power goes in the middle of a write of a record's scratch file: the file has the first half of those
// bytes, nothing runs after it (no verdict, no exit handler), and a new board keeps the CMOS.
TEST_F(ProbePowerCut, AWriteCutMovesHalfItsBytesAndNothingRunsAfterIt) {
    constexpr uint8_t dos_write = 0x40;
    int disk_calls = 0, file_writes = 0, cut_call = 0, cut_write = 0;
    uint16_t bytes = 0;
    const auto is_file_write = [&](const sim::Call& call) {
        return call.ah == dos_write && pc.dos.files.path_of(call.bx).has_value();
    };
    pc.dos.on_call = [&](const sim::Call& call) { file_writes += is_file_write(call); };
    pc.dos.on_file_call = [&](const sim::Call& call) {
        ++disk_calls;
        if (cut_call == 0 && is_file_write(call) && call.cx >= 2) {
            cut_call = disk_calls;
            cut_write = file_writes;
            bytes = call.cx;
        }
    };
    const auto found = drive.files();
    ASSERT_THAT(run("/tests 0"), Passes());
    ASSERT_NE(cut_call, 0);
    drive.put_back(found);

    std::filesystem::path file;
    uintmax_t size_before = 0;
    file_writes = 0;
    pc.dos.on_file_call = nullptr;
    pc.dos.on_call = [&](const sim::Call& call) {
        if (!is_file_write(call) || ++file_writes != cut_write) return;
        file = *pc.dos.files.path_of(call.bx);
        size_before = std::filesystem::file_size(file);
    };
    pc.dos.power_cut = sim::Dos::PowerCut{cut_call, true};
    pc.cmos.bytes[0x40] = 0x5A;
    pc.run(program_file("probe"), "/tests 0");
    EXPECT_TRUE(pc.dos.power_went());
    EXPECT_THAT(pc.console.output, Not(HasSubstr("Test 0")));
    EXPECT_EQ(std::filesystem::file_size(file), size_before + bytes / 2);

    sim::Pc next(drive.folder());
    next.take_nonvolatile(pc);
    EXPECT_EQ(next.cmos.bytes, pc.cmos.bytes);
    next.add<sim::BankedNvram>();
    EXPECT_THROW(next.take_nonvolatile(pc), sim::RunError);
}
