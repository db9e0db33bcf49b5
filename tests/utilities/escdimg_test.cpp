#include <random>

#include "sim/bios/escd_service.h"
#include "tests/support/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes join(std::initializer_list<Bytes> pieces) {
    Bytes all;
    for (const Bytes& piece : pieces) std::ranges::copy(piece, std::back_inserter(all));
    return all;
}

Bytes free_form(uint8_t board_type, const Bytes& details) {
    return join({{0x40, uint8_t(16 + details.size()), 'A', 'C', 'F', 'G', 0, 2, board_type, 0, 0xAB, 0},
                 Bytes(6),
                 details});
}

class Escdimg : public ProgramTest {
protected:
    Escdimg() : ProgramTest("escdimg") {
        const Bytes memory = {0xA3, 0x09, 0x80, 0x0C, 0, 16, 0, 0x80, 0, 0, 0x0D,
                              0,    1,    0,    0,    0, 0,  0, 1,    0, 0};
        const Bytes ports = {0x87, 0xF8, 3, 0x80, 0x60, 0, 0x81, 0x70, 0, 0x80, 0x80, 0, 0x43, 0, 2};
        const Bytes initialisations = {0x85, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 1, 2, 3};
        Bytes bridge = {1, 0x1A, 0x34, 0x12, 0x57, 0x7E, 2, 3};
        for (uint8_t window = 1; window <= 8; ++window) bridge = join({bridge, {window, 0, 0, 0xA0}});
        bridge.push_back(12);
        escd.configure({
            {0,
             0x01A0D45C,
             {join({{0x3F, 1, 7}, memory, {0x6B, 0}, {0x81, 0x14, 0x45, 0}, ports, initialisations})}},
            {12,
             0x0200D45C,
             {free_form(4, {0, 0x59, 1, 0x0E, 0x57, 0x7E}), free_form(1, {}), free_form(64, bridge),
              free_form(16, {1, 2, 3, 4, 5, 6, 7, 8})}},
        });
    }

    RunResult list(int test, const std::string& paging = "n") {
        pc.console.answers = {paging};
        return run(sim::format("/tests %d", test));
    }

    sim::EscdService& escd = pc.get<sim::EscdService>();
    sim::PnpBios& pnp = pc.get<sim::PnpBios>();
};

TEST_F(Escdimg, RestoresWhatItSavedAndZeroesBehindAShortImage) {
    const Bytes saved = escd.store;
    EXPECT_THAT(run("/tests 0,1 /file a.kfg"), Passes());
    EXPECT_EQ(drive.record("BIOS_ID"), "CD0L");
    const std::string image = drive.read("a.kfg");
    escd.configure({});
    const Bytes empty = escd.store;
    EXPECT_THAT(run("/tests 2 /file a.kfg"), Passes());
    EXPECT_EQ(escd.store, saved);

    // A store larger than the ESCD in use, and images that are no whole ESCD.
    const size_t in_use = saved[0] | saved[1] << 8;
    std::string flipped = image;
    flipped[in_use / 2] ^= 0x01;
    std::string unsigned_escd = image;
    unsigned_escd[2] = 'a';
    escd.configure({});
    for (const std::string& damaged :
         {std::string(), std::string("ab"), image.substr(0, in_use - 1), flipped, unsigned_escd}) {
        drive.write("a.kfg", damaged);
        EXPECT_THAT(run("/tests 2 /file a.kfg"), FailsWith("00102003"));
        EXPECT_EQ(escd.store, empty);
    }
    EXPECT_THAT(run("/tests 2 /file clear"), FailsWith("00102001"));

    drive.write("a.kfg", image.substr(0, in_use));
    EXPECT_THAT(run("/tests 2 /file a.kfg"), Passes());
    EXPECT_EQ(escd.store, join({Bytes(saved.begin(), saved.begin() + in_use), Bytes(saved.size() - in_use)}));
}

TEST_F(Escdimg, SaysWhyTheBiosGaveNoEscd) {
    const auto fails_with = [&](const std::string& text) { return AllOf(ExitsWith(0xFF), Prints(text)); };
    pnp.failures[0x42] = 0x55;
    EXPECT_THAT(list(3), fails_with("PnP Read ESCD Function returned an error value of 55\n"));
    escd.store.resize(0x4001);
    EXPECT_THAT(list(4), fails_with("ESCD data block is 16385 bytes and is too large to store\n"));
    pnp.failures[0x41] = 0x82;
    EXPECT_THAT(list(3), fails_with("PnP Get ESCD Info Function returned an error of 82\n"));
    EXPECT_THAT(run("/tests 1 /file a.kfg"), FailsWith("00101013", "0082H"));
    ++pnp.header[8];
    EXPECT_THAT(list(3), fails_with("Could not find a valid $PnP signature in BIOS.\n"));
    EXPECT_THAT(run("/tests 1 /file a.kfg"), FailsWith("00101012"));
}

TEST_F(Escdimg, TheDumpDecodesEveryKindOfEntry) {
    const RunResult dump = list(7);
    EXPECT_THAT(dump, AllOf(ExitsWith(0), Not(Prints("ERROR"))));
    for (
        const char* text : {
            "image is validated\n Number of boards in ESCD = 2\n",
            "    Slot Number = 0\n    ID = 1A0D45C\n",
            "BOARD: 0    FUNCTION: 7  ---------------------\n\n    Type = MEM\n",
            "size = CBFFF\n     Memory address = C8000\n     shared\n     RAM\n     memory type = system\n"
            "     data size = word\n     decode size = 32\n     cached\n     write thru cache\n",
            "IRQ Number = 11\n     level triggered\n     interrupt is shareable\n",
            "DMA Number = 1\n     dma is non-shareable\n     dma transfer size = 16 bit transfer\n     dma timing type = A\n",
            "Range = 3F8-3FF\n     number of ports = 8\n     port is non-shareable\n\n     I/O Port Number = 60\n",
            "Init\n    Access Type = word\n    use mask and value on write to port\n\n"
            "    Access Type = byte\n    no mask on write to port\n\n    *****",
            "FUNCTION: 2  ---------------------\n\n    FREE FORM FUNCTION, Board Type = PCI\n"
            "    Free Form Function Disabled Word = ab\n    PCI bus number = 0\n"
            "    PCI device number = B, function number = 1\n    PCI device ID = E01\n",
            "Subordinate bus number = 3\n    32 bit I/O base = A0000001\n",
            "Prefetch limit upper address = A0000008\n    PCI Bridge Attributes = 12\n",
            "PNP ISA vendor ID = 4030201\n    PNP ISA serial number = 8070605\n",
        }) {
        EXPECT_THAT(dump, Prints(text));
    }
    ++escd.store[16];
    EXPECT_THAT(list(3), AllOf(Not(Prints("checksum")), Prints("PNP ISA serial")));
}

TEST_F(Escdimg, TheSummaryContinuesLongRowsAndFillsItsPage) {
    const std::string no_resources(37, ' ');
    EXPECT_THAT(
        list(4),
        AllOf(
            ExitsWith(0),
            Prints(
                "SLOT FUNCTION  IRQ   DMA        MEMORY         I/O PORTS\n\n"
                "Base    7      11    1,5      C8000-CBFFF       3F8-3FF     60         70-71      80       \n"
                "                              D0000-D03FF       200-203   \n"
                "                            1000000-FFFFFFFF        \n"
                "# 12    2      " +
                no_resources + "\n# 12    4      " + no_resources + "\n# 12    5      " + no_resources +
                "\n\n\n\n\n\nTest 4")));
}

TEST_F(Escdimg, StopsAfterEveryPageWhenAskedTo) {
    escd.configure({{1, 1, std::vector<Bytes>(25, {0x04, 5, 0})}});
    int pauses = 0;
    pc.console.on_key_wait = [&] {
        ++pauses;
        pc.console.type("x");
    };
    list(3);
    EXPECT_EQ(pauses, 0);
    EXPECT_THAT(list(4, "y"),
                Prints("display:\r" + std::string(46, ' ') +
                       "\rSLOT FUNCTION  IRQ   DMA        MEMORY         I/O PORTS\n\n# 1     13 "));
    EXPECT_EQ(pauses, 2);
    EXPECT_THAT(list(3, "y"),
                Prints("filename = 0\n    expansion slot\n    ID readable\n\n Press space bar"));
}

TEST_F(Escdimg, ADamagedEscdEndsTheListing) {
    const Bytes good = escd.store;
    // The board count, a record's size, a function's length, and the size code of a port initialisation.
    for (const auto& [offset, value] : {std::pair{8, 200}, {12, 0}, {13, 0x7F}, {25, 0x7F}, {73, 0x83}}) {
        escd.store = good;
        escd.store[offset] = value;
        EXPECT_THAT(list(3), FailsWith("00103003", "Error reading ESCD")) << offset;
    }
    std::mt19937 random;
    for (int round = 0; round < 30; ++round) {
        escd.store = good;
        for (int i = 0; i < 6; ++i) escd.store[26 + random() % 200] = random();
        EXPECT_LT(list(3 + round % 2).output.size(), 20000u);
    }
}

// One listing a sweep, side by side. The ESCD is small, but it has every kind of entry.
class EscdimgDamage : public Escdimg, public testing::WithParamInterface<int> {};

TEST_P(EscdimgDamage, EveryDamagedEscdListsToItsEnd) {
    const Bytes memory = {0x23, 0x09, 0x80, 0x0C, 0, 16, 0}, interrupt = {0x6B, 0}, dma = {0x01, 0x14},
                ports = {0x07, 0xF8, 3}, initialisation = {0x00, 0x60, 0, 0xAA};
    escd.configure({
        {0, 0x01A0D45C, {join({{0x3F, 1, 7}, memory, interrupt, dma, ports, initialisation})}},
        {12, 0x0200D45C, {free_form(4, {0, 0x59, 1, 0x0E, 0x57, 0x7E})}},
    });
    escd.store.resize(escd.store[0] | escd.store[1] << 8);
    drive.write("old.kfg", "old");
    sweep_table({
        .good = std::string(escd.store.begin(), escd.store.end()),
        .fit = [&](const std::string& table) { escd.store.assign(table.begin(), table.end()); },
        .tests = {GetParam()},
        .answers = {"n"},
        .errors = {sim::format("0010%d003", GetParam())},
        .untouched =
            [&] { return std::string(escd.store.begin(), escd.store.end()) + drive.read("old.kfg"); },
    });
}

INSTANTIATE_TEST_SUITE_P(Listings, EscdimgDamage, testing::Values(3, 4));

// Only the first "$PnP" header counts, and it must hold all the fields of the ESCD's calls.
TEST_F(Escdimg, EveryDamagedPnpHeaderIsPassedOverOrServes) {
    drive.write("old.kfg", "old");
    sweep_table(over_area(
        pnp.header,
        {
            .tests = {4},
            .answers = {"n"},
            .untouched =
                [&] { return std::string(escd.store.begin(), escd.store.end()) + drive.read("old.kfg"); },
        }));
}

}  // namespace
