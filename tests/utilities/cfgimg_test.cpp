/*
 * Runs the image utility on a simulated PC and checks its error codes, its screen text, the files
 * on the drive and the stores behind the BIOS services. The usual path is to fill a store, save it
 * with one test number, spoil the store, restore it with another number and compare. The fixtures
 * hold references into the simulated PC, so what a test changes through them is what the next run
 * meets, and what a run leaves lasts until the test ends. Derived fixtures add packed EISA boards
 * and a filled CMOS. The last test leaves the simulation and runs the program under DOSBox.
 */
#include <numeric>

#include "sim/bios/bios_id_service.h"
#include "sim/bios/eisa_bios.h"
#include "sim/bios/setup_services.h"
#include "sim/devices/banked_nvram.h"
#include "tests/support/dosbox.h"
#include "tests/support/fixture.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<uint8_t>;
using testing::MatchesRegex;

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
std::string counted(const std::string& bytes) {
    // The count goes low byte first: a block of 8001 bytes, 1F41h, begins with 41 1F.
    return char(bytes.size()) + (char(bytes.size() >> 8) + bytes);
}

class Cfgimg : public ProgramTest {
protected:
    // The body runs after the members are set up, so size_line is ready although it is declared
    // further down.
    Cfgimg() : ProgramTest("cfgimg") { package(size_line); }

    // The file name ends the command line, so a caller can add switches to it, as in "a.dms /v".
    RunResult test(int number, const std::string& file) {
        return run(sim::format("/tests %d /file ", number) + file);
    }
    // Number 12 with error 14 gives the code 0010C00E, as both are written in hexadecimal.
    static auto Fails(int number, int error, const std::string& text = "") {
        return FailsWith(sim::format("001%02X%03X", number, error), text);
    }

    // Calls `action` ahead of every call of that DOS function; it returns true when it has served the call.
    void before_dos_function(uint8_t function, std::function<bool(sim::Call&)> action) {
        // The action is kept and called in later runs too, so the locals it refers to must live as
        // long as runs follow.
        pc.firmware.serve_interrupt(0x21,
                                    [=](sim::Call& call) { return call.ah == function && action(call); });
    }

    const std::string size_line = "AT_cmos_size = 127\n";
    sim::PnpBios& pnp = pc.get<sim::PnpBios>();
    sim::EisaBios& eisa = pc.get<sim::EisaBios>();
    sim::EscdService& escd = pc.get<sim::EscdService>();
    sim::SetupServices& setup = pc.get<sim::SetupServices>();
    sim::BiosIdService& bios_id = pc.get<sim::BiosIdService>();
    std::array<uint8_t, 128>& cmos = pc.cmos.bytes;

    // The images that are a store's plain bytes. The restore is the test after the save.
    struct RawKind {
        int save;
        std::string file;
        Bytes& store;
        // The error numbers expected from the save and from the restore when the BIOS refuses.
        int save_error, restore_error;
    };
    // The entries bind to the stores through setup and pnp, which must therefore be declared above
    // this member.
    const std::vector<RawKind> raw_kinds = {
        {8, "a.udd", setup.drive_table, 9, 11}, {16, "a.scz", setup.areas[1], 27, 28},
        {18, "b.scz", setup.areas[2], 27, 28},  {20, "a.lcd", setup.areas[3], 29, 30},
        {22, "a.lmt", setup.areas[4], 31, 32},  {24, "a.dms", pnp.gpnv_areas[2], 37, 37},
    };
};

TEST_F(Cfgimg, RawImagesComeBackAsTheyWereSaved) {
    uint8_t& banked = pc.get<sim::BankedNvram>().bytes[0x1F80];
    const auto cmos_before = cmos;
    for (const RawKind& kind : raw_kinds) {
        SCOPED_TRACE(kind.file);
        // Each kind starts at another value, so an image restored to the wrong store would not
        // match.
        std::iota(kind.store.begin(), kind.store.end(), kind.save);
        const Bytes saved = kind.store;
        banked = 'B';
        EXPECT_THAT(test(kind.save, kind.file), Passes());
        // The image of test 22 carries the banked byte behind its area; the other kinds are the
        // area alone.
        EXPECT_EQ(drive.read(kind.file), text_of(saved) + (kind.save == 22 ? "B" : ""));

        std::ranges::fill(kind.store, 0xEE);
        banked = 0xEE;
        EXPECT_THAT(test(kind.save + 1, kind.file), Passes());
        EXPECT_EQ(kind.store, saved);
        // A restore of another kind must leave the banked byte at EEh.
        EXPECT_EQ(banked, kind.save == 22 ? 'B' : 0xEE);
    }
    EXPECT_EQ(cmos, cmos_before);
}

TEST_F(Cfgimg, AShortRawImageDoesNotReachTheBoard) {
    for (const RawKind& kind : raw_kinds) {
        const Bytes before = kind.store;
        // One byte is missing in each case. For test 22 a file as long as the area is already
        // short, because the banked byte should follow: a 32-byte area of another kind gets a file
        // of 31.
        drive.write(kind.file, std::string(before.size() - (kind.save != 22), 'x'));
        EXPECT_THAT(test(kind.save + 1, kind.file), Fails(kind.save + 1, 5));
        EXPECT_EQ(kind.store, before);
    }
}

TEST_F(Cfgimg, ARefusingBiosIsReportedAndTheOldImageKept) {
    // This image has to be saved while the BIOS still answers; it serves as the old image further
    // down.
    EXPECT_THAT(test(13, "a.kfg"), Passes());
    const std::string escd_image = drive.read("a.kfg");
    setup.refuses = true;
    // Maps a PnP function to the error it returns, here for functions 42h, 43h and 56h.
    pnp.failures = {{0x42, 0x55}, {0x43, 0x55}, {0x56, 0x92}};
    // Long enough for each raw kind, so a restore gets past the length check, error 5, and meets
    // the refusal itself.
    const std::string old_image(2048, 'x');
    for (const RawKind& kind : raw_kinds) {
        drive.write(kind.file, old_image);
        EXPECT_THAT(test(kind.save, kind.file), Fails(kind.save, kind.save_error));
        EXPECT_EQ(drive.read(kind.file), old_image);
        EXPECT_THAT(test(kind.save + 1, kind.file), Fails(kind.save + 1, kind.restore_error));
    }
    EXPECT_THAT(test(13, "a.kfg"), Fails(13, 21));
    EXPECT_EQ(drive.read("a.kfg"), escd_image);
    EXPECT_THAT(test(14, "a.kfg"), Fails(14, 20));
    // With the services answering again, the failure of the next save comes from the drive type
    // alone.
    setup.refuses = false;
    setup.drive_type = 47;
    EXPECT_THAT(test(8, "a.udd"), Fails(8, 10, "Drive=47"));
}

TEST_F(Cfgimg, AFullDiskLeavesTheOldImageAndNoPartOfTheNew) {
    // Ten bytes are too few for these images, so each save fails while it writes.
    pc.dos.files.free_bytes = 10;
    for (const auto& [number, file] :
         {std::pair{3, "a.cms"}, {6, "a.ecu"}, {8, "a.udd"}, {13, "a.kfg"}, {24, "a.dms"}}) {
        drive.write(file, "old");
        EXPECT_THAT(test(number, file), Fails(number, 4));
        EXPECT_EQ(drive.read(file), "old");
    }
    // The full list of names shows that no partly written replacement or work file is left on the
    // drive.
    EXPECT_EQ(drive.names(),
              (std::set<std::string>{"A.CMS", "A.DMS", "A.ECU", "A.KFG", "A.UDD", "CFGIMG.PKG"}));
}

TEST_F(Cfgimg, CtrlBreakWaitsUntilTheImageIsWhole) {
    const std::pair<int, std::string> saves[] = {{3, "a.cms"}, {6, "a.ecu"}, {13, "a.kfg"}};
    // Saves without a break give the images to compare with; they must be made before break
    // checking is on.
    for (const auto& [number, file] : saves) test(number, "whole" + file);
    pc.dos.break_checking = true;
    // Returning false lets DOS create the file after the key is pressed, so the break is pending
    // while the image is written.
    before_dos_function(0x5A, [&](sim::Call&) {  // the replacement's first create
        pc.console.press_ctrl_break();
        return false;
    });
    for (const auto& [number, file] : saves) {
        drive.write(file, "old");
        // The run does end with the break's exit code 2, but the file must already be the complete
        // new image and the work file must be gone.
        EXPECT_THAT(test(number, file), ExitsWith(2));
        EXPECT_EQ(drive.read(file), drive.read("whole" + file));
        EXPECT_FALSE(drive.has("nvwork"));
    }
}

TEST_F(Cfgimg, WithoutMemoryNeitherImageNorBoardChanges) {
    EXPECT_THAT(test(6, "a.ecu"), Passes());
    const std::string image = drive.read("a.ecu");
    const auto slots = eisa.slots;
    // DOS function 48h takes its size in paragraphs of 16 bytes. A request below 2000h of them,
    // 128 KB, fails with carry set, and a larger one goes on to DOS.
    before_dos_function(0x48, [](sim::Call& call) {
        constexpr uint16_t library_paragraphs = 0x2000;
        if (call.bx >= library_paragraphs) return false;
        call.set_carry(true);
        return true;
    });
    // Test 6 saves and test 1 restores; both must stop before they change the image or the slots.
    for (const int number : {6, 1}) EXPECT_THAT(test(number, "a.ecu"), Fails(number, 15));
    EXPECT_THAT(test(24, "a.dms"), Fails(24, 36, "4096 bytes"));
    EXPECT_EQ(drive.read("a.ecu"), image);
    EXPECT_EQ(eisa.slots, slots);
}

TEST_F(Cfgimg, TheSearchForTheDmsAreaEnds) {
    // The size is shown in hexadecimal: 70Ch is 1804 bytes.
    EXPECT_THAT(test(24, "a.dms /v"), Prints("current handle:2   GPNVSIZE:70c  \nWriting to file....\n"));
    // The erase also ends the life of the area that raw_kinds refers to, so this test must not use
    // that list.
    pnp.gpnv_areas.erase(2);
    EXPECT_THAT(test(24, "a.dms"), Fails(24, 34, "AH=0x83"));
    // An area of the right size behind the last 16-bit handle. The search has to stop there with
    // an error and not wrap round to handle 0.
    pnp.gpnv_areas[0xFFFF].resize(1804);
    EXPECT_THAT(test(25, "a.dms"), Fails(25, 35));
}

TEST_F(Cfgimg, DefaultAndClearEachResetOneStore) {
    const Bytes configured = escd.store;
    // Byte 40h serves as a marker: "Default" sets it to 0, while "clear" must leave it at 1 and
    // change the ESCD instead.
    cmos[0x40] = 1;
    EXPECT_THAT(test(4, "Default"), Passes());
    EXPECT_EQ(cmos[0x40], 0);
    EXPECT_EQ(escd.store, configured);
    cmos[0x40] = 1;
    EXPECT_THAT(test(14, "clear"), Passes());
    EXPECT_EQ(cmos[0x40], 1);
    EXPECT_NE(escd.store, configured);
    setup.refuses = true;
    EXPECT_THAT(test(14, "clear"), Fails(14, 33));
}

// Builds EISA boards in their packed form, places them in slots, and lets the tests damage either
// the packed image or the unpacked slots.
class CfgimgEisa : public Cfgimg {
protected:
    static std::string function(const std::string& rest) {
        // A function with one further byte is 1 + 26 + 1 = 28 bytes long and so begins with the
        // count 1C 00.
        return counted("\x1A"s + std::string(26, 's') + rest);
    }
    static std::string block(const std::string& functions) { return "BOARD-ID" + functions + "\0\0ck"s; }
    // The packed bytes are unpacked into the slot, so a save has to pack them again to the same
    // text.
    void fit(int slot, const std::string& bytes) {
        eisa.slots[slot] = sim::EisaBios::unpack({bytes.begin(), bytes.end()});
    }

    // Two memory ranges, an interrupt, a DMA channel, a port range, and port initialisations of 5 and 11
    // bytes.
    const std::string every_list =
        block(function("\x3F\x03NET\x80memory\x01memory\x05\0\x02\0\x07po\x81word\x06masked.32b"s));
    // The 04h counts the four bytes of "free"; the second function carries a single zero byte and
    // no lists.
    const std::string free_form = block(function("\x7E\x04"s + "free") + function("\0"s));
};

TEST_F(CfgimgEisa, BoardsComeBackInTheirOwnSlots) {
    eisa.slots = {};
    fit(2, every_list);
    fit(4, free_form);
    const auto saved = eisa.slots;
    EXPECT_THAT(test(6, "a.ecu"), Passes());
    // Slots 0 and 1 are empty and give a zero word each, slot 2 its board, slot 3 another zero
    // word and slot 4 its board. Nothing is written for the empty slots behind the last board.
    EXPECT_EQ(drive.read("a.ecu"), "\0\0\0\0"s + counted(every_list) + "\0\0"s + counted(free_form));
    EXPECT_FALSE(drive.has("nvwork"));

    // With a board in each slot, the restore has to empty the unused slots as well as fill two of
    // them.
    eisa.slots.fill(saved[4]);
    EXPECT_THAT(test(1, "a.ecu"), Passes());
    EXPECT_EQ(eisa.slots, saved);
    eisa.failures[0xD803] = 0x85;
    EXPECT_THAT(test(1, "a.ecu"), Fails(1, 8, "AH=0x85"));
}

TEST_F(CfgimgEisa, ADamagedImageLeavesTheMemoryAlone) {
    // A sound board stands first in several images, so a restore that wrote while it was still
    // checking would change slot 0 and be noticed.
    const std::string good = counted(every_list);
    // Error 5 is for a file that ends inside a count or a block, or holds nothing; error 3 is for
    // whole blocks that make no sense. Behind the first board, 30 zero bytes are 15 empty slots,
    // which puts the second board in slot 16, and that is refused. Trailing empty slots are
    // refused too, since a save does not write them.
    const std::pair<std::string, int> cases[] = {
        {"", 5},
        {good + "x", 5},
        {good + good.substr(0, 20), 5},
        {good + counted(std::string(8001, '\0')), 3},
        {good + counted("BOARD-ID\xFF\xFF...."), 3},
        {good + counted(block(function("\x02"))), 3},  // claims a memory list that it does not carry
        {good + counted(block(function("\x01\x03N\0T"))), 3},
        {good + counted(block(function("\x40\xFF" + std::string(255, 'f')))), 3},
        {good + counted("BOARD-ID\0\0ck"s), 3},
        {counted(every_list + "x"), 3},
        {"\0\0"s, 3},
        {good + "\0\0"s, 3},
        {good + std::string(30, '\0') + good, 3},
    };
    const auto before = eisa.slots;
    for (const auto& [image, error] : cases) {
        drive.write("a.ecu", image);
        EXPECT_THAT(test(1, "a.ecu"), Fails(1, error));
        EXPECT_EQ(eisa.slots, before);
    }
}

TEST_F(CfgimgEisa, ASaveThatCannotBePackedKeepsTheOldImage) {
    drive.write("a.ecu", "old");
    fit(1, every_list);
    eisa.slots[1].functions[0][0x104] = 0x03;
    // The failed save must end the run: test 10, though listed behind it, may not start.
    EXPECT_THAT(run("/tests 6,10 /file a.ecu"), AllOf(Fails(6, 23), ExitsWith(0xFF), Not(Prints("Test 10"))));
    // Fitting the board again undoes the first change, so the next error comes from the second one
    // alone.
    fit(1, every_list);
    std::fill_n(&eisa.slots[1].functions[0][0xB2], 14, 0x80);
    EXPECT_THAT(test(6, "a.ecu"), Fails(6, 3));
    eisa.failures[0xD800] = 0x86;
    EXPECT_THAT(test(6, "a.ecu"), Fails(6, 3));
    EXPECT_EQ(drive.read("a.ecu"), "old");
    EXPECT_FALSE(drive.has("nvwork"));
}

TEST_F(CfgimgEisa, ADamagedWorkFileEndsTheRun) {
    // A record of the work file is one leading byte and these 322.
    const std::string rest_of_record(322, '\0');
    std::string work;
    before_dos_function(0x3D, [&](sim::Call&) {
        // Swaps the contents just before the program opens a file. The hook refers to work, so it
        // writes what the current case has put there.
        if (drive.has("nvwork")) drive.write("nvwork", work);
        return false;
    });
    drive.write("a.ecu", "old");
    pc.dos.break_checking = true;
    // The first tail makes a whole second record whose leading byte, 1, is lower than the 2 before
    // it. The second tail is one byte short of a record.
    for (const auto& [tail, error] : {std::pair{"\1" + rest_of_record, 22}, {rest_of_record, 25}}) {
        work = "\2" + rest_of_record + tail;
        EXPECT_THAT(run("/tests 6,10 /file a.ecu"), AllOf(Fails(6, error), Not(Prints("Test 10"))));
    }
    EXPECT_EQ(drive.read("a.ecu"), "old");
}

TEST_F(CfgimgEisa, TheEthernetAddressGoesBehindTheControllersSignature) {
    // The text has 20 characters and 20 zeros follow, 40 bytes or 28h in all. With six more for
    // the address the length byte is 2Eh.
    const std::string signature = ",K7491,SCSI,NCRC700@" + std::string(20, '\0');
    drive.write("a.ecu", counted(block(function("\x40\x2E" + signature + std::string(6, '\0')))));
    EXPECT_THAT(test(7, "a.ecu"), Passes());
    const auto restored = eisa.slots;
    // Skips the 40 bytes of the signature to reach the six that test 7 fills in.
    const uint8_t* address = &restored[0].functions.at(0)[0x74 + 40];
    EXPECT_EQ(Bytes(address, address + 6), setup.ethernet_address);

    // The data ends with the signature, so there is no room for an address and the image is
    // refused.
    drive.write("end.ecu", counted(block(function("\x40\x28" + signature))));
    EXPECT_THAT(test(7, "end.ecu"), Fails(7, 3));
    EXPECT_THAT(test(7, "missing.ecu"), Fails(7, 3));
    setup.ethernet_address[1] = 0x77;
    EXPECT_THAT(test(7, "a.ecu"), Fails(7, 6, "Received:  0A773Ennnnnn"));
    setup.refuses = true;
    EXPECT_THAT(test(7, "a.ecu"), Fails(7, 7));
    // None of the failed runs may have changed the boards that the first run restored.
    EXPECT_EQ(eisa.slots, restored);
}

class CfgimgCmos : public Cfgimg {
protected:
    CfgimgCmos() {
        // Index 00h holds 1 and index 09h holds 0Ah; from 10h on a byte equals its own index,
        // which makes a misplaced byte easy to see.
        std::iota(&cmos[0], &cmos[0x0A], 1);
        std::iota(cmos.begin() + 0x10, cmos.end(), 0x10);
        // The bytes from 10h to 2Dh add up to 915, 393h, stored at 2Eh with the high byte first.
        // 30h and 31h repeat 17h and 18h.
        cmos[0x2E] = 0x03, cmos[0x2F] = 0x93, cmos[0x30] = 0x17, cmos[0x31] = 0x18;
        // Bit 7 of register 0Dh tells that the CMOS contents are valid.
        cmos[0x0D] = 0x80;
    }
};

TEST_F(CfgimgCmos, SavesACanonicalText) {
    package("AT_cmos_size = 63\n");
    // Spoils the stored sum and one copy of the memory size. Test 2 shows the bytes as they are,
    // while a save computes both anew.
    cmos[0x2E] = cmos[0x30] = 0xEE;
    EXPECT_THAT(run("/tests 2"), Prints(" 2D EE 93\n EE 18 32"));
    EXPECT_THAT(test(3, "a.cms"), AllOf(Passes(), Prints(" 2D 03 93\n")));
    EXPECT_EQ(drive.read("a.cms"),
              " 00 00 00 00 00 00 07 08 09 0A 26 02 00 80 00 00\r\n"
              " 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F\r\n"
              " 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 03 93\r\n"
              " 17 18 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F\r\n");
    package("");
    EXPECT_THAT(run("/tests 2"), Fails(2, 14, "AT_CMOS_SIZE"));
}

TEST_F(CfgimgCmos, RestoresTheIndicesOfTheImageAndTheTimeOnlyOnRequest) {
    // The setting is the highest index, and an image has whole lines of 16: 100 covers 96 bytes
    // and 127 covers 128.
    for (const auto& [size, covered] : {std::pair{100, 96}, {127, 128}}) {
        package(sim::format("AT_cmos_size = %d\n", size));
        auto expected = cmos;
        EXPECT_THAT(test(3, "a.cms"), Passes());
        std::fill(cmos.begin() + 0x10, cmos.end(), 0xEE);
        // Bytes that the image does not cover must keep the EEh just written.
        std::fill(expected.begin() + covered, expected.end(), 0xEE);
        EXPECT_THAT(run("/tests 4,5 /file a.cms"), Passes());
        EXPECT_EQ(cmos, expected);
    }
    EXPECT_THAT(test(4, "a.cms /ktime"), Passes());
    // Seconds, minutes and hours at 0, 2 and 4 take the image's zeros. The alarm bytes between
    // them keep their 2, 4 and 6.
    EXPECT_EQ(Bytes(&cmos[0], &cmos[6]), (Bytes{0, 2, 0, 4, 0, 6}));
}

TEST_F(CfgimgCmos, FindsChangedBytesStuckBytesAndDamagedImages) {
    test(3, "a.cms");
    cmos[0x33] ^= 0x10;
    cmos[0x41] = 0x99;
    EXPECT_THAT(test(5, "a.cms"), Fails(5, 13, "Address: 41H  Expected: 41H  Received: 99H"));
    package(size_line + "cmos_mask_00 = 0x4000\ncmos_mask_01 = 0x41\n");
    // The same two changed bytes now pass, because the package masks them.
    EXPECT_THAT(test(5, "a.cms"), Passes());

    const std::string good = drive.read("a.cms");
    // The first damage cuts the last field to one digit. The second hits the first field of the
    // seventh line: a line has 50 characters, so 6 x 50 + 1 = 301.
    for (const std::string& damaged :
         {good.substr(0, good.size() - 3), std::string(good).replace(301, 2, "ZZ")}) {
        drive.write("bad.cms", damaged);
        EXPECT_THAT(run("/tests 4,5 /file bad.cms"), AllOf(Fails(4, 3), Fails(5, 3)));
        // The 99h from above is still there, so a refused image has not been written in part.
        EXPECT_EQ(cmos[0x41], 0x99);
    }
    // The byte now reads as FFh whatever is written, which the restore finds when it reads back.
    pc.cmos.read_hooks[0x20] = [] { return 0xFF; };
    EXPECT_THAT(test(4, "a.cms"), Fails(4, 12, "Expected: 20h   Received: FFh"));
}

TEST_F(CfgimgCmos, RestoresOnlyTheClockBitsThatAnImageCarries) {
    // The harness checks the clock's state after each run, and this test changes the rate and mode
    // bits on purpose.
    allow_change("clock modes");
    EXPECT_THAT(test(3, "a.cms"), Passes());
    std::string image = drive.read("a.cms");
    // A field is a blank and two digits, so the digits of field 0Ah begin at character 31.
    const auto set_field = [&](size_t index, const char* digits) { image.replace(index * 3 + 1, 2, digits); };
    set_field(0x0A, "37");  // the divider's bank-select bit, and another rate
    set_field(0x0B, "93");  // SET, and further modes
    set_field(0x0C, "FF");
    set_field(0x0D, "00");
    drive.write("bank.cms", image);
    std::array<uint8_t, 0x2000>& banked = pc.get<sim::BankedNvram>().bytes;
    const auto banked_before = banked;
    const auto saved = cmos;

    // SET and the interrupt enables stay as found too: whoever held the clock or lives on its interrupt.
    for (const auto& [found_a, found_b] : {std::pair{0x26, 0x02}, {0x36, 0x02}, {0x26, 0x82}, {0x36, 0x42}}) {
        SCOPED_TRACE(testing::Message() << std::hex << found_a << " " << found_b);
        // These bytes must come back even when the found divider has the second bank selected, as
        // 36h does.
        std::fill(cmos.begin() + 0x40, cmos.end(), 0xEE);
        cmos[0x0A] = found_a;
        cmos[0x0B] = found_b;
        cmos[0x0C] = 0x55;
        EXPECT_THAT(test(4, "bank.cms"), Passes());
        // The upper four bits stay as found and the lower four come from the image: 26h found and
        // 37h in the image give 27h.
        EXPECT_EQ(cmos[0x0A], (found_a & 0xF0) | 0x07);
        // 82h found and 93h in the image give 83h: SET stays on, and the image's 10h is not taken
        // over.
        EXPECT_EQ(cmos[0x0B], (found_b & 0xF0) | 0x03);
        EXPECT_EQ(cmos[0x0C], 0x55);
        EXPECT_EQ(cmos[0x0D], 0x80);
        EXPECT_TRUE(std::equal(cmos.begin() + 0x40, cmos.end(), saved.begin() + 0x40));
        // A restore that wrote through the selected bank would show up here.
        EXPECT_EQ(banked, banked_before);
    }

    // A changed setting without its sum would have the BIOS put in its defaults.
    set_field(0x20, "21");
    drive.write("bank.cms", image);
    cmos[0x20] = 0xEE;
    EXPECT_THAT(test(4, "bank.cms"), Fails(4, 3));
    EXPECT_EQ(cmos[0x20], 0xEE);
}

// The sample package and the restores leave the clock's divider, its bank select and the bank's address,
// SET and the interrupt enables as they found them: the harness checks each run.
TEST_F(Cfgimg, LeavesTheClockAsFound) {
    sample_package();
    run("/tests 0");
    for (const auto& [found_a, found_b] : {std::pair{0x36, 0x02}, {0x26, 0x82}, {0x36, 0xC2}}) {
        SCOPED_TRACE(testing::Message() << std::hex << found_a << " " << found_b);
        cmos[0x0A] = found_a;
        cmos[0x0B] = found_b;
        // Index 50h goes to port 70h and its value to port 71h, as a program would do it, so the
        // simulated bank select decides where the byte lands.
        pc.ports.write(0x70, 1, 0x50);
        pc.ports.write(0x71, 1, 0x34);  // lands in the second bank's address where it is selected
        EXPECT_THAT(run(), Passes());
        EXPECT_THAT(run("/tests 4,23"), Passes());
    }
}

TEST_F(Cfgimg, ARestoreTakesItsNameFromSwitchKeyOrBiosKeyAlongThePath) {
    pc.dos.set_variable("PATH", "C:\\;C:\\IMAGES");
    // Each image is filled with the letter of its own name, so the first byte of the restored area
    // tells which file was taken.
    for (const char letter : "skb"s) drive.write("images/"s + letter + ".lcd", std::string(32, letter));
    const auto restored = [&](const std::string& arguments) {
        EXPECT_THAT(run("/tests 21 " + arguments), Passes());
        return setup.areas[3][0];
    };
    EXPECT_THAT(run("/tests 21 /nomenu"), AllOf(Passes(), Prints("LCD image not required\n")));
    package("CD0_lcd_config_file = b.lcd\n");
    // With no switch and no general key, the key with the BIOS prefix is used.
    EXPECT_EQ(restored("/nomenu"), 'b');
    package("CD0_lcd_config_file = b.lcd\nlcd_config_file = k.lcd\n");
    // The general key outranks the prefixed one, and the switch in the next line outranks both.
    EXPECT_EQ(restored(""), 'k');
    EXPECT_EQ(restored("/file s.lcd"), 's');
    EXPECT_THAT(test(21, "s.lcd /v"), Prints("lcd_data_file=C:\\IMAGES\\S.LCD\n"));
    // A name with a path of its own is not looked for along PATH, and the root has no such file.
    EXPECT_THAT(test(21, "\\s.lcd"), Fails(21, 2));
    EXPECT_THAT(test(21, "s.cms"), Fails(21, 1, "postfix of .LCD"));
}

TEST_F(Cfgimg, TheMenuAsksUntilItGetsOneOfItsNumbers) {
    EXPECT_THAT(run("/tests 21"), Fails(21, 1, "No .LCD files found in the current path\n"));
    // The search has to pass over an empty entry and a drive that is not there, and accept an
    // entry with a closing backslash.
    pc.dos.set_variable("PATH", "C:\\;;Q:\\GONE;C:\\IMAGES\\");
    drive.write("a.lcd", std::string(32, 'a'));
    drive.write("images/b.lcd", std::string(32, 'b'));
    // 256 would be 0 if it were cut to a byte, 2 is one past the last entry, and then come a
    // letter and an empty line. The menu asks again until it gets 1.
    pc.console.answers = {"256", "2", "x", "", "1"};
    EXPECT_THAT(run("/tests 21"), AllOf(Passes(), Prints("(0) C:\\A.LCD\n(1) C:\\IMAGES\\B.LCD\nWarning")));
    EXPECT_EQ(setup.areas[3][0], 'b');
}

TEST_F(Cfgimg, TheOperatorNamesOrDeclinesASave) {
    pc.console.answers = {"n"};
    // Declining is no failure, but it ends the run, so test 10 does not start.
    EXPECT_THAT(run("/tests 20,10"), AllOf(Passes(), Not(Prints("Test 10"))));
    pc.console.answers = {"n"};
    // Test 26 fails first; the declined save passes behind it, and the exit code still tells of
    // the failure.
    EXPECT_THAT(run("/tests 26,20"), AllOf(Fails(26, 0), Prints("Test 20: PASSED"), ExitsWith(0xFF)));
    // "mine" has no extension and is asked for again. The record then holds the bare name, without
    // drive or folder.
    pc.console.answers = {"y", "mine", "c:\\mine.lcd"};
    EXPECT_THAT(run("/tests 20"), AllOf(Passes(), Prints("Remember to use .LCD extension.")));
    EXPECT_TRUE(drive.has("mine.lcd"));
    EXPECT_EQ(drive.record("lcd_config_file"), "MINE.LCD");
}

TEST_F(Cfgimg, GeneratedNamesShareOneSoundBase) {
    // A usable RANDNAME is kept as the base. A digit behind it tells the images apart, here 0 for
    // .CMS and 2 for the second .SCZ.
    pc.dos.set_variable("RANDNAME", "LOT-7");
    EXPECT_THAT(run("/tests 3,18 /file Gen"), Passes());
    EXPECT_TRUE(drive.has("lot-70.cms") && drive.has("lot-72.scz"));
    EXPECT_EQ(drive.record("scsi2_config_file"), "LOT-72.SCZ");

    // Each run finds the clock at 12:00:00 on 14 March 1997, second 858,340,800, and the earlier runs' files.
    for (const auto& [unsound, base] :
         {std::pair{"..\\X", "SXYHGUC"}, {"EIGHTCHR", "TXYHGUC"}, {"", "UXYHGUC"}}) {
        // The base is the second written in base 26, lowest digit first, with A as 0: 858,340,800
        // leaves 18, an S, then 23, an X, and ends with C. The second pass finds SXYHGUC0.LCD in
        // use and takes the following second, which starts with T.
        pc.cmos.set_time({1997, 3, 14, 12, 0, 0});
        // The next second comes half a second from now, so the program can see the clock advance.
        pc.cmos.schedule_update(pc.clock.now() + sim::second / 2);
        // A path, a name of eight characters that leaves no room for the digit, and an empty value
        // are each replaced.
        pc.dos.set_variable("RANDNAME", unsound);
        EXPECT_THAT(test(20, "gen"), Passes());
        EXPECT_EQ(pc.dos.variable("RANDNAME"), base);
        EXPECT_TRUE(drive.has(base + "0.lcd"s));
    }

    // A clock that SET holds shows the same second for ever: the wait for the next one ends by its count.
    pc.cmos.bytes[0x0B] = 0x82;
    pc.dos.set_variable("RANDNAME", "");
    EXPECT_THAT(test(20, "gen"), Passes());
    // Its base is in use now; the next save takes a later second's instead of trying the same one for ever.
    const std::string held = pc.dos.variable("RANDNAME").value_or("");
    pc.dos.set_variable("RANDNAME", "");
    EXPECT_THAT(test(20, "gen"), Passes());
    const std::string next = pc.dos.variable("RANDNAME").value_or("");
    EXPECT_NE(next, held);
    EXPECT_TRUE(drive.has(held + "0.lcd") && drive.has(next + "0.lcd"));
}

TEST_F(Cfgimg, ShowsRecordsAndChecksTheIdentificationInEveryFormat) {
    const struct {
        std::string newer;
        uint8_t layout;
        std::string shown, id;
    } cases[] = {
        {"1.00.05.CD0L beta", 0, "version 1 format\nBIOS ID = \"CD0L\"", "CD0L"},
        {"1.00.05.C1XY", 0, "BIOS ID = \"C1X\"", "C1X"},
        {"", 0, "DA05 BIOS ID format\nBIOS ID = \"AB1 \"", "AB1 "},
        {"BRD440.86A.0012.P03 9701", 2, "Pheonix BIOS ID format\nBIOS ID = \"BRD440.86A.0012.P03\"",
         "BRD440.86A"},
    };
    // Used when the newer service gives an empty answer, as in the third case.
    bios_id.older_answer = "1.2.AB1 x";
    package("BIOS_ID = ZZ9Z\n");
    for (const auto& example : cases) {
        bios_id.newer_answer = example.newer;
        bios_id.newer_layout = example.layout;
        // The comparison fails first because the record is still ZZ9Z or the ID of the case
        // before, so neighbouring cases need different IDs. Test 10 then records the shown ID, and
        // the same comparison passes.
        EXPECT_THAT(run("/tests 11"), Fails(11, 17, "Received \"" + example.id + "\"."));
        EXPECT_THAT(run("/tests 0,10"), AllOf(Passes(), Prints(example.shown)));
        EXPECT_EQ(drive.record("BIOS_ID"), example.id);
        EXPECT_THAT(run("/tests 11"), Passes());
    }
    // With neither service answering there is no ID to show, compare or decide by.
    bios_id.newer_answer = bios_id.older_answer = std::nullopt;
    EXPECT_THAT(run("/tests 10-12"), AllOf(Fails(10, 16), Fails(11, 16), Fails(12, 16)));
}

TEST_F(Cfgimg, DecidesWhichImageToFlash) {
    constexpr uint8_t old_service = 1;
    const std::string latest = "LATEST_STANDARD = yes\nCD0_BIOS_VERSION = 1.00.09\n";
    // A board that has the wanted ID and version gets NONE, and the same ID with another version
    // takes BIO_BIOS_IMAGE. When the IDs differ, a key named after the board's present ID is used
    // if there is one: a CD0L board that should become CD0 takes the CD0L line. A dot in the ID is
    // an underscore in that key, as in BRD440_10A. With LATEST_STANDARD the CD0_ keys count
    // instead: a board at 1.00.09 gets NONE although BIOS_VERSION is 1.00.05.
    const struct {
        uint8_t layout;
        std::string answer, id, version, further, image;
    } cases[] = {
        {0, "1.00.05.CD0L", "None", "", "", "NONE"},
        {0, "1.00.05.CD0L", "CD0L", "1.00.05", "", "NONE"},
        {0, "1.00.05.CD0 ", "CD0", "1.00.05", "", "NONE"},
        {0, "1.00.05.CD0L", "CD0L", "1.00.06", "CD0L = own\n", "plain"},
        {0, "1.00.05.CD0L", "CD0M", "1.00.05", "", "plain"},
        {0, "1.00.05.CD0L", "CD0", "1.00.05", "CD0L = own\n", "own"},
        {0, "1.00.05.CD0 ", "CD0M", "1.00.05", "", "convert"},
        {0, "1.00.05.CD0L", "CD0L", "1.00.05", latest + "CD0_BIO_BIOS_IMAGE = newest\n", "newest"},
        {0, "1.00.09.CD0 ", "CD0L", "1.00.05", latest, "NONE"},
        {old_service, "1.2.AB1C", "AB1C", "2.00.01", "", "NONE"},
        {old_service, "1.2.AB1C", "AB1C", "2.00.02", "", "plain"},
        {2, "BRD440.86A.0012.p03 9701", "BRD440.86A", "brd440.86a.0012.P03", "", "NONE"},
        {2, "BRD440.86A.0012.P03", "BRD440.10A", "1", "", "convert"},
        {2, "BRD440.10A.0012.P03", "BRD440.86A", "1", "BRD440_10A = own\n", "own"},
        {2, "CD0.10A.0012.P03", "CD0.10A", "1", latest + "CD0_BIO_BIOS_IMAGE = newest\n", "newest"},
    };
    // The older service's answer has no version to compare in these cases, so 2.00.01 is read from
    // this place in the ROM.
    std::ranges::copy("2.00.01 and more"s, &pc.memory.cells()[0xFE05E]);
    for (const auto& example : cases) {
        SCOPED_TRACE(example.answer + " to " + example.id);
        // An empty newer answer sends the program to the older service, whose answer is set in
        // each case.
        bios_id.newer_answer = example.layout == old_service ? "" : example.answer;
        bios_id.older_answer = example.answer;
        bios_id.newer_layout = example.layout;
        // A stale value shows whether the run has really left its decision; NONE must be written
        // too.
        pc.dos.set_variable("FLASH_CMD", "stale");
        package("BIO_BIOS_IMAGE = plain\nCVT_BIOS_IMAGE = convert\nBIOS_ID = " + example.id +
                "\nBIOS_VERSION = " + example.version + "\n" + example.further);
        EXPECT_THAT(run("/tests 12"), Passes());
        EXPECT_EQ(pc.dos.variable("FLASH_CMD"), example.image);
    }
}

TEST_F(Cfgimg, AFlashDecisionThatCannotBeLeftFails) {
    const std::string outdated = "BIOS_ID = CD0L\nBIOS_VERSION = 9\n";
    pc.dos.set_variable("FLASH_CMD", "stale");
    package(outdated);
    EXPECT_THAT(run("/tests 12"), Fails(12, 14, "BIO_BIOS_IMAGE"));
    // The filler leaves too little room in the environment for a value of 70 characters. The old
    // value must then stay whole.
    pc.dos.set_variable("FILLER", std::string(420, 'x'));
    package(outdated + "BIO_BIOS_IMAGE = " + std::string(70, 'i') + "\n");
    EXPECT_THAT(run("/tests 12"), Fails(12, 4, "Error writing FLASH_CMD"));
    EXPECT_EQ(pc.dos.variable("FLASH_CMD"), "stale");
}

TEST_F(Cfgimg, AdvancesTheClockOverMidnight) {
    using namespace std::chrono;
    package("HOURS = 13\n");
    // From noon, 13 hours lead to 1 o'clock on the next day. The dates add a leap day and a change
    // of year and century digits.
    for (const auto& [today, shown] :
         {std::pair{2000y / 2 / 28, "02/29/00 01:00:0"}, {1999y / 12 / 31, "01/01/00 01:00:0"}}) {
        pc.dos.boot_date = today;
        pc.memory.write32(sim::SystemBios::tick_count, sim::SystemBios::ticks_per_day / 2);
        EXPECT_THAT(run("/tests 15"), AllOf(Passes(), Prints(shown)));
        EXPECT_EQ(pc.dos.boot_date, sys_days(today) + days(1));
        // Ticks times 24 over the ticks of a day give the hour, here 1.
        EXPECT_EQ(pc.memory.read32(sim::SystemBios::tick_count) * 24 / sim::SystemBios::ticks_per_day, 1u);
    }
    package("HOURS = 24\n");
    // A full day is already out of range.
    EXPECT_THAT(run("/tests 15"), Fails(15, 26));
}

TEST_F(Cfgimg, UnderDosboxTheGeneratedNameReachesTheBatchFile) {
    // Answers the menu of the last command, which reads its input from this file.
    drive.write("answer.txt", "0\r\n");
    // The later checks read files that these commands write, so a failed run ends the test here.
    ASSERT_TRUE(run_in_dosbox(drive, {"cfgimg"},
                              {"cfgimg /tests 3 /file gen", "echo %RANDNAME%>base.txt", "del selfsens.cfg",
                               "set PATH=C:\\", "cfgimg /tests 5 <answer.txt >menu.txt"}));
    // The base has seven letters; cutting there drops the line end that echo adds.
    const std::string name = drive.read("base.txt").substr(0, 7) + "0.CMS";
    // Eight lines of 16 fields are the 128 bytes that the package's size of 127 asks for.
    EXPECT_THAT(drive.read(name), MatchesRegex("(( [0-9A-F]{2}){16}\r\n){8}"));
    EXPECT_THAT(drive.read("menu.txt"), HasSubstr("(0) C:\\" + name));
}

}  // namespace
