// Every image kind restored in every damaged version of a saved image.

#include <numeric>
#include <sstream>

#include "sim/bios/eisa_bios.h"
#include "sim/bios/setup_services.h"
#include "sim/devices/banked_nvram.h"
#include "tests/support/fixture.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<uint8_t>;

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
std::string counted(const std::string& bytes) {
    // The inner parentheses join the high byte to the string first; two chars added directly would
    // give a number. 300 bytes, 12Ch, get 2C 01 in front.
    return char(bytes.size()) + (char(bytes.size() >> 8) + bytes);
}

class CfgimgDamage : public ProgramTest {
protected:
    CfgimgDamage() : ProgramTest("cfgimg") { package("AT_cmos_size = 127\n"); }

    // Test 23 with error 5 gives 00117005: both numbers are written in hexadecimal.
    static std::string code(int test, int error) { return sim::format("001%02X%03X", test, error); }

    // A store of plain bytes, found full of EEh.
    void sweep_raw(int save, const std::string& file, Bytes& store, std::vector<int> errors,
                   uint8_t* banked = nullptr, size_t part = 0, size_t parts = 1) {
        // Rising bytes differ from their neighbours, so a shifted or swapped byte shows in the
        // comparison. In a longer store the value wraps behind FFh.
        std::iota(store.begin(), store.end(), save);
        ImageSweep sweep = {save, save + 1, file};
        sweep.part = part, sweep.parts = parts;
        for (const int error : errors) sweep.refusals.push_back(code(save + 1, error));
        sweep.set_found = [&] {
            std::ranges::fill(store, 0xEE);
            if (banked) *banked = 0xEE;
        };
        // The banked byte is appended to the store, in the order in which the saved image has
        // them.
        sweep.store = [&] { return text_of(store) + (banked ? std::string(1, *banked) : ""); };
        if (banked) *banked = 'B';
        EXPECT_THAT(run(sim::format("/tests %d /file ", save) + file), Passes());
        sweep_image(sweep, "/file " + file);
    }

    sim::PnpBios& pnp = pc.get<sim::PnpBios>();
    sim::EisaBios& eisa = pc.get<sim::EisaBios>();
    sim::EscdService& escd = pc.get<sim::EscdService>();
    sim::SetupServices& setup = pc.get<sim::SetupServices>();
    std::array<uint8_t, 128>& cmos = pc.cmos.bytes;
};

TEST_F(CfgimgDamage, EcuImages) {
    // The leading 1Ah counts the 26 bytes behind it, and the function as a whole gets a count of
    // two bytes in front.
    const auto function = [](const std::string& rest) {
        return counted("\x1A"s + std::string(26, 's') + rest);
    };
    // The zero word stands where the next function's count would be and so ends the list; two
    // further bytes close the block.
    const auto block = [](const std::string& functions) { return "BOARD-ID" + functions + "\0\0ck"s; };
    const auto fit = [&](int slot, const std::string& bytes) {
        eisa.slots[slot] = sim::EisaBios::unpack({bytes.begin(), bytes.end()});
    };
    eisa.slots = {};
    fit(1, block(function("\x3F\x03NET\x80memory\x01memory\x05\0\x02\0\x07po\x81word\x06masked.32b"s)));
    fit(3, block(function("\x7E\x04"s + "free") + function("\0"s)));
    const auto saved = eisa.slots;
    ImageSweep sweep = {6, 1, "a.ecu", {code(1, 3), code(1, 5)}};
    // Slots 0 and 1 get the board of slot 3 and the rest become empty, so a full restore has to
    // clear slot 0, replace slot 1 and fill slot 3.
    sweep.set_found = [&] { eisa.slots = {saved[3], saved[3]}; };
    sweep.store = [&] {
        std::string state;
        for (const sim::EisaBios::Slot& slot : eisa.slots) {
            state += sim::format("%04X:", slot.checksum);
            for (const auto& function : slot.functions)
                state += std::string(function.begin(), function.end());
        }
        return state;
    };
    EXPECT_THAT(run("/tests 6 /file a.ecu"), Passes());
    sweep_image(sweep, "/file a.ecu");
}

// A save writes the clock's bytes up to 05h as 00, and its registers and the copies of the memory size as
// it always does; the other bytes of the image are the settings restored.
TEST_F(CfgimgDamage, CmsImages) {
    package("AT_cmos_size = 63\n");
    std::iota(&cmos[0x10], &cmos[0x2E], 0x40);
    pc.cmos.store_checksum();
    EXPECT_THAT(run("/tests 3 /file a.cms"), Passes());
    auto found = cmos;
    // The complement changes each bit, so a byte from 10h to 3Fh that a restore leaves out cannot
    // look right by chance.
    for (size_t index = 0x10; index < 0x40; ++index) found[index] = ~found[index];
    std::array<uint8_t, 0x2000>& banked = pc.get<sim::BankedNvram>().bytes;
    ImageSweep sweep = {3, 4, "a.cms", {code(4, 3)}};
    sweep.set_found = [&] {
        cmos = found;
        std::ranges::fill(banked, 0xBB);
    };
    sweep.store = [&] {
        const auto settings = pc.cmos.without_time();
        return std::string(settings.begin(), settings.end()) + std::string(banked.begin(), banked.end());
    };
    // The second bank, the divider and update flag, and the registers that cannot be written.
    sweep.untouched = [&] {
        return std::string(banked.begin(), banked.end()) + char(cmos[0x0A] & 0xF0) + char(cmos[0x0C]) +
               char(cmos[0x0D]);
    };
    // Builds the text that a save should give once this image has been restored. Fields are read
    // up to the DOS end-of-file mark 1Ah, and a field that cannot be read leaves 0.
    sweep.saved_after = [&](const std::string& image) {
        std::istringstream fields(image.substr(0, image.find('\x1A')));
        std::array<unsigned, 64> values{};
        for (unsigned& value : values) fields >> std::hex >> value;
        // Bytes 06h to 09h, the weekday and the date, come from the found state, since a restore
        // without the time switch does not write them.
        std::copy_n(&found[6], 4, &values[6]);
        std::ranges::copy(std::initializer_list<unsigned>{0, 0, 0, 0, 0, 0}, values.begin());
        std::ranges::copy(std::initializer_list<unsigned>{0x26, 0x02, 0x00, 0x80}, &values[0x0A]);
        values[0x30] = values[0x17], values[0x31] = values[0x18];
        std::string text;
        for (size_t index = 0; index < values.size(); ++index)
            text += sim::format(" %02X", values[index]) + (index % 16 == 15 ? "\r\n" : "");
        return text;
    };
    sweep_image(sweep, "/file a.cms");
}

TEST_F(CfgimgDamage, KfgImages) {
    // A store that the ESCD fills but for a few bytes, so that every byte is tried.
    const size_t in_use = escd.store[0] | escd.store[1] << 8;
    escd.store.resize(in_use + 4);
    const Bytes saved = escd.store;
    ImageSweep sweep = {13, 14, "a.kfg", {code(14, 3)}};
    sweep.set_found = [&] {
        escd.configure({});
        // The resize behind configure keeps the store at the trimmed length.
        escd.store.resize(saved.size());
    };
    sweep.store = [&] { return text_of(escd.store); };
    sweep.saved_after = [&](const std::string& image) {
        // Behind a shorter image the store is expected to hold zeros, four of them when the image
        // is just the part in use.
        return image + std::string(saved.size() - image.size(), '\0');
    };
    escd.store = saved;
    EXPECT_THAT(run("/tests 13 /file a.kfg"), Passes());
    sweep_image(sweep, "/file a.kfg");
}

TEST_F(CfgimgDamage, UddImages) { sweep_raw(8, "a.udd", setup.drive_table, {3, 5}); }
TEST_F(CfgimgDamage, SczImages) { sweep_raw(16, "a.scz", setup.areas[1], {3, 5}); }
TEST_F(CfgimgDamage, LcdImages) { sweep_raw(20, "a.lcd", setup.areas[3], {3, 5}); }
// This image is one byte longer than its area; the last byte lives at 1F80h of the banked memory.
TEST_F(CfgimgDamage, LmtImages) {
    sweep_raw(22, "a.lmt", setup.areas[4], {3, 5}, &pc.get<sim::BankedNvram>().bytes[0x1F80]);
}
// In parts, which run side by side.
class CfgimgDmsDamage : public CfgimgDamage, public testing::WithParamInterface<int> {};

TEST_P(CfgimgDmsDamage, DmsImages) {
    pnp.gpnv_buffer_size = 1804;  // no more to clear and copy than the area
    sweep_raw(24, "a.dms", pnp.gpnv_areas[2], {3, 5}, nullptr, GetParam(), 4);
}

// Range leaves out its end, so the parts are 0 to 3. Their number must match the 4 given to
// sweep_raw, or some damages would go untried.
INSTANTIATE_TEST_SUITE_P(Parts, CfgimgDmsDamage, testing::Range(0, 4));

}  // namespace
